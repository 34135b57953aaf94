/*
 * Checks that the cookie list acts as a set of 32-bit values: Add gives 1 for a new cookie and for
 * one already held, while Remove and Contains give 1 or 0 by whether it is there.
 */
#include <gtest/gtest.h>

#include "query/cookie_list.h"

namespace {

TEST(CookieList, AddingADuplicateKeepsOneEntry) {
  CCookieList list;
  EXPECT_EQ(list.Add(7), 1);
  EXPECT_EQ(list.Add(7), 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Remove(7), 1);
  EXPECT_EQ(list.Contains(7), 0);
}

TEST(CookieList, RemovingFromTheMiddleKeepsTheOthers) {
  CCookieList list;
  for (unsigned long cookie : {1ul, 2ul, 3ul, 0xFFFFFFFFul}) list.Add(cookie);
  EXPECT_EQ(list.Remove(2), 1);
  EXPECT_EQ(list.Remove(2), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Contains(1), 1);
  EXPECT_EQ(list.Contains(2), 0);
  EXPECT_EQ(list.Contains(3), 1);
  EXPECT_EQ(list.Contains(0xFFFFFFFFul), 1);
}

TEST(CookieList, AbsentCookies) {
  CCookieList list;
  EXPECT_EQ(list.Contains(1), 0);
  EXPECT_EQ(list.Remove(1), 0);
  list.Add(1);
  EXPECT_EQ(list.Contains(0), 0);
}

TEST(CookieList, WideValuesNeverMatchTheir32BitPart) {
  if (sizeof(unsigned long) <= 4) GTEST_SKIP() << "unsigned long is 32-bit here";
  // The sum is 0x100000001 in a 64-bit unsigned long, so a list that cut its argument to 32 bits
  // would take it for the held 1.
  const unsigned long kWide = static_cast<unsigned long>(0xFFFFFFFFul) + 2;  // 1 in its low bits
  CCookieList list;
  list.Add(1);
  EXPECT_EQ(list.Contains(kWide), 0);
  EXPECT_EQ(list.Remove(kWide), 0);
  list.Add(kWide);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
