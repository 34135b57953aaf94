#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_heap.h"
#include "platform/afx.h"

namespace {

typedef CMap<int, int, CString, const CString&> CTextMap;

std::vector<std::string> Contents(const CStringArray& array) {
  std::vector<std::string> contents;
  for (int i = 0; i < array.GetSize(); ++i) contents.emplace_back(array[i].GetString());
  return contents;
}

std::string Find(const CTextMap& map, int nKey) {
  CString value;
  return map.Lookup(nKey, value) ? std::string(value.GetString()) : std::string("<none>");
}

TEST(CMapTest, SetAtReplacesTheValueOfAKey) {
  CTextMap map;
  map.SetAt(7, CString("first"));
  map.SetAt(7, CString("second"));
  EXPECT_EQ(1, map.GetCount());
  EXPECT_EQ("second", Find(map, 7));
  ASSERT_NE(nullptr, map.PLookup(7));
  EXPECT_EQ(nullptr, map.PLookup(8));
}

// Keys 0 to 15 share one bucket, so removals unlink entries from the middle of one chain.
TEST(CMapTest, RemoveKeyTakesOnlyThatKey) {
  CTextMap map;
  for (int nKey = 0; nKey < 6; ++nKey) map.SetAt(nKey, CString(std::to_string(nKey).c_str()));
  EXPECT_TRUE(map.RemoveKey(2));
  EXPECT_FALSE(map.RemoveKey(2));
  EXPECT_FALSE(map.RemoveKey(99));
  EXPECT_EQ(5, map.GetCount());
  for (int nKey : {0, 1, 3, 4, 5}) EXPECT_EQ(std::to_string(nKey), Find(map, nKey));
  EXPECT_EQ("<none>", Find(map, 2));
}

TEST(CMapTest, BecomingEmptyFreesAllStorage) {
  NL_REQUIRE_TEST_HEAP();
  CTextMap map;
  const long nBefore = LiveAllocations();
  for (int nKey = 0; nKey < 25; ++nKey) map.SetAt(nKey * 16, CString("a value long enough"));
  EXPECT_GT(LiveAllocations(), nBefore);
  for (int nKey = 0; nKey < 25; ++nKey) map.RemoveKey(nKey * 16);
  EXPECT_EQ(nBefore, LiveAllocations());
  EXPECT_TRUE(map.IsEmpty());

  map.SetAt(3, CString("again"));  // storage is made anew
  EXPECT_EQ("again", Find(map, 3));
}

// Two ways a new key runs out of memory: copying its value into a free entry, and making a
// new block of entries.
TEST(CMapTest, SetAtOutOfMemoryThrowsAndChangesNothing) {
  NL_REQUIRE_TEST_HEAP();
  struct Case {
    const char* pszName;
    int nBlockSize;
    const char* pszValue;
  };
  const Case cases[] = {{"value copy", 10, "a value to copy"}, {"entry block", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CTextMap map(c.nBlockSize);
    map.SetAt(1, CString("one"));
    const CString value(c.pszValue);
    bool bThrown = false;
    {
      CTestHeap failing(FailEvery());
      try {
        map.SetAt(2, value);
      } catch (CMemoryException* e) {
        bThrown = true;
        e->Delete();
      }
    }
    EXPECT_TRUE(bThrown);
    EXPECT_EQ(1, map.GetCount());
    EXPECT_EQ(nullptr, map.PLookup(2));
    map.SetAt(2, value);  // the failed entry is usable again
    EXPECT_EQ(c.pszValue, Find(map, 2));
    EXPECT_EQ("one", Find(map, 1));
  }
}

TEST(CTypedArrayTest, RemoveAtKeepsTheOrderOfTheRest) {
  CStringArray array;
  for (const char* psz : {"a", "b", "c", "d", "e", "f", "g"}) array.Add(CString(psz));
  array.RemoveAt(2, 2);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "e", "f", "g"}), Contents(array));
  array.RemoveAt(0);
  array.RemoveAt(array.GetSize() - 1);
  EXPECT_EQ((std::vector<std::string>{"b", "e", "f"}), Contents(array));
}

TEST(CTypedArrayTest, GrowthKeepsElementsAndFailureChangesNothing) {
  NL_REQUIRE_TEST_HEAP();
  CStringArray array;
  for (int i = 0; i < 4; ++i) array.Add(CString(std::to_string(i).c_str()));
  bool bThrown = false;
  {
    CTestHeap failing(FailEvery());
    try {
      array.Add(CString());  // the fifth element needs larger storage
    } catch (CMemoryException* e) {
      bThrown = true;
      e->Delete();
    }
  }
  EXPECT_TRUE(bThrown);
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3"}), Contents(array));

  for (int i = 4; i < 40; ++i) array.Add(CString(std::to_string(i).c_str()));
  ASSERT_EQ(40, array.GetSize());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(std::to_string(i), array[i].GetString());
}

}  // namespace
