#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_heap.h"
#include "platform/afx.h"
#include "platform/id_table.h"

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

// Ids that share a bucket (16 apart in 16 buckets) and ids past the growth: every id keeps its
// value whichever neighbour goes, and the removed one is gone.
TEST(CIdTableTest, RemovalAndGrowthKeepEveryOtherEntry) {
  struct Case {
    const char* pszName;
    uint32_t dwStep;
    int nIds;
  };
  const Case kCases[] = {
      {"one bucket", 16, 6}, {"consecutive, grown", 1, 100}, {"wide ids", 0x10000001u, 40}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    CIdTable<int> table;
    for (int i = 0; i < c.nIds; ++i) table.Add(static_cast<uint32_t>(i) * c.dwStep) = i;
    EXPECT_TRUE(table.Remove(2 * c.dwStep));
    EXPECT_FALSE(table.Remove(2 * c.dwStep));
    EXPECT_EQ(c.nIds - 1, table.GetCount());
    for (int i = 0; i < c.nIds; ++i) {
      const int* pValue = table.Find(static_cast<uint32_t>(i) * c.dwStep);
      if (i == 2) {
        EXPECT_EQ(nullptr, pValue);
      } else {
        ASSERT_NE(nullptr, pValue) << i;
        EXPECT_EQ(i, *pValue);
      }
    }
  }
}

// A table filled and emptied again and again allocates nothing once it has grown, unlike CMap.
TEST(CIdTableTest, EmptyingKeepsStorageForTheNextFill) {
  NL_REQUIRE_TEST_HEAP();
  CIdTable<CString> table(64);
  auto fill = [&] {
    for (uint32_t id = 1; id <= 50; ++id) table.Add(id);
    for (uint32_t id = 1; id <= 50; ++id) table.Remove(id);
  };
  fill();
  const long nKept = LiveAllocations();
  fill();
  EXPECT_EQ(nKept, LiveAllocations());
  EXPECT_EQ(0, table.GetCount());
}

// The first bucket array, a growth and a new entry each run out of memory in turn: the table
// holds what it held, and takes the id afterwards.
TEST(CIdTableTest, AddOutOfMemoryThrowsAndChangesNothing) {
  NL_REQUIRE_TEST_HEAP();
  struct Case {
    const char* pszName;
    int nBefore;  // entries added before the failing one
  };
  const Case kCases[] = {{"first buckets", 0}, {"growth", 16}, {"entry", 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    CIdTable<int> table;
    for (int i = 0; i < c.nBefore; ++i) table.Add(static_cast<uint32_t>(i)) = i;
    bool bThrown = false;
    {
      CTestHeap failing(FailEvery());
      try {
        table.Add(1000);
      } catch (CMemoryException* e) {
        bThrown = true;
        e->Delete();
      }
    }
    EXPECT_TRUE(bThrown);
    EXPECT_EQ(c.nBefore, table.GetCount());
    EXPECT_EQ(nullptr, table.Find(1000));
    for (int i = 0; i < c.nBefore; ++i) EXPECT_EQ(i, *table.Find(static_cast<uint32_t>(i)));
    table.Add(1000) = 7;
    EXPECT_EQ(7, *table.Find(1000));
  }
}

}  // namespace
