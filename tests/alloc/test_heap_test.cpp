// The sweep is only as good as its allocator: these show that the test heap fails exactly what
// its rule picks, on the armed thread only, and that the framework's allocator gives way through
// it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "platform/afx.h"
#include "support/test_heap.h"

namespace {

// Allocates once through the throwing form; true when it failed. The allocation functions are
// called directly: an optimiser may drop a new-expression paired with its delete.
bool NewFails() {
  try {
    ::operator delete(::operator new(sizeof(int)));
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

bool NothrowNewFails() {
  void* p = ::operator new(sizeof(int), std::nothrow);
  ::operator delete(p);
  return p == nullptr;
}

TEST(TestHeap, FailsTheChosenAllocationOnceOrFromThereOn) {
  struct Row {
    FailMode mode;
    bool bExpected[4];
  };
  const Row kRows[] = {
      {FailMode::kOnce, {false, true, false, false}},
      {FailMode::kFromNOn, {false, true, true, true}},
  };
  for (const Row& row : kRows) {
    CTestHeap heap(FailAt(2, row.mode));
    const bool bFailed[4] = {NewFails(), NothrowNewFails(), NewFails(), NothrowNewFails()};
    const HeapTally tally = heap.Disarm();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row.bExpected[i], bFailed[i]) << "allocation " << i + 1;
    EXPECT_EQ(4, tally.nAllocations);
    EXPECT_EQ(row.mode == FailMode::kOnce ? 1 : 3, tally.nFailed);
    EXPECT_FALSE(NewFails()) << "disarmed";
  }
}

TEST(TestHeap, TheRuleSeesEachAllocationsNumberAndSize) {
  long nSeen[3] = {};
  std::size_t nSizes[3] = {};
  CTestHeap heap([&](long nNumber, std::size_t nBytes) {
    if (nNumber <= 3) {
      nSeen[nNumber - 1] = nNumber;
      nSizes[nNumber - 1] = nBytes;
    }
    return nBytes == 24;
  });
  void* pSmall = ::operator new(16, std::nothrow);
  void* pPicked = ::operator new(24, std::nothrow);
  void* pAgain = ::operator new(32, std::nothrow);
  const HeapTally tally = heap.Disarm();
  ::operator delete(pSmall);
  ::operator delete(pAgain);
  EXPECT_NE(nullptr, pSmall);
  EXPECT_EQ(nullptr, pPicked);
  EXPECT_NE(nullptr, pAgain);
  EXPECT_EQ(3, tally.nAllocations);
  EXPECT_EQ(1, tally.nFailed);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i + 1, nSeen[i]);
  EXPECT_EQ(16u, nSizes[0]);
  EXPECT_EQ(24u, nSizes[1]);
  EXPECT_EQ(32u, nSizes[2]);
}

TEST(TestHeap, FrameworkAllocatorThrowsItsMemoryException) {
  CTestHeap heap(FailAt(1, FailMode::kOnce));
  bool bCaught = false;
  try {
    AfxFree(AfxAlloc(16));
  } catch (CMemoryException* e) {
    bCaught = true;
    e->Delete();
  }
  heap.Disarm();
  EXPECT_TRUE(bCaught);
}

TEST(TestHeap, OtherThreadsAreNeitherCountedNorFailed) {
  std::atomic<int> nStage{0};
  bool bOtherFailed = true;
  std::thread other([&] {
    while (nStage.load() != 1) std::this_thread::yield();
    bOtherFailed = NewFails();
    nStage.store(2);
  });
  {
    CTestHeap heap(FailAt(1, FailMode::kFromNOn));
    nStage.store(1);
    while (nStage.load() != 2) std::this_thread::yield();
    EXPECT_EQ(0, heap.Disarm().nAllocations);
  }
  other.join();
  EXPECT_FALSE(bOtherFailed);
}

}  // namespace
