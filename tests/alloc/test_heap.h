// The allocator of the sweep binary: it replaces the global operator new and delete (every
// form) so that a test can count the allocations one call makes and make a chosen one fail, as
// when memory runs out. Arming is per thread: the messaging library's threads and the purge
// worker never disturb a count, so the code under test is called on the armed thread.
//
// Reach: on Linux the shared stand-ins bind to this operator new too, so their allocations on
// the armed thread are counted and failed as well. On Windows every module has its own run
// time, and only code linked into the test binary is affected.
#ifndef NORLEN_TESTS_ALLOC_TEST_HEAP_H_
#define NORLEN_TESTS_ALLOC_TEST_HEAP_H_

enum class FailMode {
  kOnce,     // only the chosen allocation fails
  kFromNOn,  // the chosen allocation and every later one fail
};

// What an armed stretch saw: allocations asked for (failed ones included), and how many of
// them failed.
struct HeapTally {
  long nAllocations = 0;
  long nFailed = 0;
};

// Arms the calling thread for its lifetime. The thread that made it must also end it; one at a
// time per thread.
class CArmedHeap {
 public:
  // Counts every allocation; nFailAt > 0 also makes allocation number nFailAt (from 1) fail,
  // and with kFromNOn every one after it. A failing operator new throws std::bad_alloc, the
  // nothrow forms return null.
  explicit CArmedHeap(long nFailAt = 0, FailMode mode = FailMode::kOnce) noexcept;
  CArmedHeap(const CArmedHeap&) = delete;
  CArmedHeap& operator=(const CArmedHeap&) = delete;
  ~CArmedHeap();

  // Ends the stretch early (later allocations of the thread are neither counted nor failed)
  // and returns its tally. Calling it again returns the same tally.
  HeapTally Disarm() noexcept;
};

#endif  // NORLEN_TESTS_ALLOC_TEST_HEAP_H_
