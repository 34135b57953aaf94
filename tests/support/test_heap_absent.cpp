// The test heap of the builds whose sanitizer keeps its own operator new: nothing is replaced.
#include "support/test_heap.h"

#include <utility>

FailRule FailAt(long, FailMode) { return nullptr; }
FailRule FailEvery() { return nullptr; }

bool CTestHeap::Available() noexcept { return false; }
CTestHeap::CTestHeap(FailRule rule) noexcept : m_rule(std::move(rule)) {}
CTestHeap::~CTestHeap() = default;
HeapTally CTestHeap::Disarm() noexcept { return HeapTally(); }
long LiveAllocations() noexcept { return 0; }
