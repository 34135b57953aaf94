// The sweep is only as good as its allocator: these show that it fails exactly what it is told
// to, on the armed thread only, and that the framework's allocator gives way through it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "platform/afx.h"
#include "test_heap.h"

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
    CArmedHeap heap(2, row.mode);
    const bool bFailed[4] = {NewFails(), NothrowNewFails(), NewFails(), NothrowNewFails()};
    const HeapTally tally = heap.Disarm();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row.bExpected[i], bFailed[i]) << "allocation " << i + 1;
    EXPECT_EQ(4, tally.nAllocations);
    EXPECT_EQ(row.mode == FailMode::kOnce ? 1 : 3, tally.nFailed);
    EXPECT_FALSE(NewFails()) << "disarmed";
  }
}

TEST(TestHeap, FrameworkAllocatorThrowsItsMemoryException) {
  CArmedHeap heap(1, FailMode::kOnce);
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
    CArmedHeap heap(1, FailMode::kFromNOn);
    nStage.store(1);
    while (nStage.load() != 2) std::this_thread::yield();
    EXPECT_EQ(0, heap.Disarm().nAllocations);
  }
  other.join();
  EXPECT_FALSE(bOtherFailed);
}

}  // namespace
