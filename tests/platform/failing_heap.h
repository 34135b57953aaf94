// A test heap for the calling thread: the test binary replaces the global operator new so that
// allocations can be counted and made to fail on purpose, as when memory runs out.
#ifndef NORLEN_TESTS_PLATFORM_FAILING_HEAP_H_
#define NORLEN_TESTS_PLATFORM_FAILING_HEAP_H_

#include <gtest/gtest.h>

// While one exists, every operator new on the creating thread throws std::bad_alloc.
class CFailingHeap {
 public:
  // False in builds whose sanitizer run time keeps its own operator new; the heap then neither
  // counts nor fails, and tests that need it skip.
  static bool IsAvailable();

  CFailingHeap();
  CFailingHeap(const CFailingHeap&) = delete;
  CFailingHeap& operator=(const CFailingHeap&) = delete;
  ~CFailingHeap();
};

// Blocks allocated and not yet freed by the calling thread since it started.
long LiveAllocations();

// Skips the current test when the test heap is not available.
#define NL_REQUIRE_TEST_HEAP() \
  if (!CFailingHeap::IsAvailable()) GTEST_SKIP() << "this build's sanitizer keeps its own heap"

#endif  // NORLEN_TESTS_PLATFORM_FAILING_HEAP_H_
