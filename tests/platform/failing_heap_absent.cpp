/*
 * Gives inert versions of the heap controls, reporting the heap unavailable.
 */
#include "failing_heap.h"

bool CFailingHeap::IsAvailable() { return false; }
CFailingHeap::CFailingHeap() = default;
CFailingHeap::~CFailingHeap() = default;
long LiveAllocations() { return 0; }
