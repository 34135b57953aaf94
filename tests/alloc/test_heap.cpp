/*
 * Puts malloc and free behind the global allocation operators and lets a test count or refuse
 * requests on one thread. Every operator new form ends in Allocate or AllocateAligned, and both
 * ask NextFails before they touch malloc. NextFails works on the thread's own t_heap, which
 * CArmedHeap resets and arms and Disarm switches off. The throwing forms turn a null result into
 * std::bad_alloc, the nothrow forms hand it on.
 */
#include "test_heap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The calling thread's stretch. Plain thread_local data: reading it allocates nothing.
struct ThreadHeap {
  bool bArmed = false;
  long nFailAt = 0;
  FailMode mode = FailMode::kOnce;
  HeapTally tally;
};
thread_local ThreadHeap t_heap;

// Counts the allocation and decides whether it fails.
bool NextFails() noexcept {
  ThreadHeap& heap = t_heap;
  if (!heap.bArmed) return false;
  // Incremented before the comparison, so the first request after arming is number 1.
  const long nNumber = ++heap.tally.nAllocations;
  // With nFailAt = 2 and four requests, kOnce refuses only number 2 (nFailed 1), while kFromNOn
  // refuses 2, 3 and 4 (nFailed 3).
  const bool bFails = heap.nFailAt > 0 && (heap.mode == FailMode::kOnce ? nNumber == heap.nFailAt
                                                                        : nNumber >= heap.nFailAt);
  if (bFails) ++heap.tally.nFailed;
  return bFails;
}

void* Allocate(std::size_t nBytes) noexcept {
  if (NextFails()) return nullptr;
  // malloc(0) may return null, which the callers would take for exhausted memory; operator new
  // owes a non-null pointer even for zero bytes.
  return std::malloc(nBytes == 0 ? 1 : nBytes);
}

// Over-aligned blocks keep the address that malloc returned just below themselves.
void* AllocateAligned(std::size_t nBytes, std::align_val_t alignment) noexcept {
  if (NextFails()) return nullptr;
  const auto nAlign = static_cast<std::size_t>(alignment);
  // Room for the stored pointer and for the padding, at most nAlign - 1 bytes, that rounding up
  // can add.
  void* pRaw = std::malloc(nBytes + nAlign + sizeof(void*));
  if (pRaw == nullptr) return nullptr;
  const std::uintptr_t nStart = reinterpret_cast<std::uintptr_t>(pRaw) + sizeof(void*);
  // Rounds up to a multiple of nAlign. With 8-byte pointers, pRaw = 1008 and nAlign = 64: nStart
  // is 1016, the block starts at 1024, and the slot below it, at 1016, is still inside the malloc
  // block.
  void** pBlock = reinterpret_cast<void**>((nStart + nAlign - 1) / nAlign * nAlign);
  pBlock[-1] = pRaw;
  return pBlock;
}

void FreeAligned(void* p) noexcept {
  // Deleting null must do nothing, and there is no slot below null to read.
  if (p != nullptr) std::free(static_cast<void**>(p)[-1]);
}

void* AllocateOrThrow(std::size_t nBytes) {
  void* p = Allocate(nBytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAlignedOrThrow(std::size_t nBytes, std::align_val_t alignment) {
  void* p = AllocateAligned(nBytes, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

CArmedHeap::CArmedHeap(long nFailAt, FailMode mode) noexcept {
  ThreadHeap& heap = t_heap;
  // t_heap outlives each CArmedHeap, so counts of an earlier stretch would otherwise carry over.
  heap.tally = HeapTally();
  heap.nFailAt = nFailAt;
  heap.mode = mode;
  heap.bArmed = true;
}

CArmedHeap::~CArmedHeap() { Disarm(); }

HeapTally CArmedHeap::Disarm() noexcept {
  // Only the flag changes; the tally stays until the next arming, so the destructor may call this
  // after a test already has.
  t_heap.bArmed = false;
  return t_heap.tally;
}

// Every form, so that allocation and release always meet in this file.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAlignedOrThrow(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAlignedOrThrow(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// The aligned forms need FreeAligned, because the pointer handed out is not the one malloc
// returned and free would not accept it.
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
