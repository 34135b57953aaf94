// The test heap: a program that links it replaces the global operator new and delete (every
// form), so that a test can count the allocations one call makes and make chosen ones fail, as
// when memory runs out. Which allocations fail is the rule a stretch is armed with. Arming is
// per thread: the messaging library's threads and the purge worker never disturb a count, so
// the code under test is called on the armed thread.
//
// Reach: on Linux the shared stand-ins bind to this operator new too, so their allocations on
// the armed thread are counted and failed as well. On Windows every module has its own run
// time, and only code linked into the test binary is affected.
//
// Builds whose sanitizer run time keeps an operator new of its own (the thread sanitizer) link
// a stand-in that neither counts nor fails; Available() says which one a program has.
#ifndef NORLEN_TESTS_SUPPORT_TEST_HEAP_H_
#define NORLEN_TESTS_SUPPORT_TEST_HEAP_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

// Whether allocation nNumber (counted from 1 in the armed stretch, failed ones included) of
// nBytes fails. Called inside operator new on the armed thread: it must not allocate.
using FailRule = std::function<bool(long nNumber, std::size_t nBytes)>;

enum class FailMode {
  kOnce,     // only the chosen allocation fails
  kFromNOn,  // the chosen allocation and every later one fail
};
// Allocation nFailAt fails (with kFromNOn every later one too); nFailAt 0: none fails.
FailRule FailAt(long nFailAt, FailMode mode);
// Every allocation fails.
FailRule FailEvery();

// What an armed stretch saw: allocations asked for (failed ones included), and how many of
// them failed.
struct HeapTally {
  long nAllocations = 0;
  long nFailed = 0;
};

// Arms the calling thread for its lifetime. The thread that made it must also end it; one at a
// time per thread.
class CTestHeap {
 public:
  // False in the builds whose sanitizer keeps its own heap: CTestHeap then neither counts nor
  // fails, and LiveAllocations stays 0.
  static bool Available() noexcept;

  // Counts every allocation; those the rule picks fail (a null rule fails none). A failing
  // operator new throws std::bad_alloc, the nothrow forms return null.
  explicit CTestHeap(FailRule rule = nullptr) noexcept;
  CTestHeap(const CTestHeap&) = delete;
  CTestHeap& operator=(const CTestHeap&) = delete;
  ~CTestHeap();

  // Ends the stretch early (later allocations of the thread are neither counted nor failed)
  // and returns its tally. Calling it again returns the same tally.
  HeapTally Disarm() noexcept;

 private:
  FailRule m_rule;
};

// Blocks allocated and not yet freed by the calling thread since it started, armed or not.
long LiveAllocations() noexcept;

// Skips the current test when the test heap is not available.
#define NL_REQUIRE_TEST_HEAP() \
  if (!CTestHeap::Available()) GTEST_SKIP() << "this build's sanitizer keeps its own heap"

#endif  // NORLEN_TESTS_SUPPORT_TEST_HEAP_H_
