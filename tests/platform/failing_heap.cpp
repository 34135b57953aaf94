/*
 * Replaces the global operator new and delete with versions over malloc and free that keep two
 * counters for the calling thread. Plain and aligned forms both end in Allocate and Free, so
 * requests are refused and live blocks counted in one place. A CFailingHeap raises the refusal
 * counter while it exists; freeing still works meanwhile. The throwing forms turn a null into
 * std::bad_alloc, the nothrow forms return it.
 */
#include "failing_heap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Per thread, so that threads left over from other tests cannot disturb a count.
thread_local int t_nFailing = 0;
// A block freed on another thread lowers that thread's count, not its maker's, so a count can go
// below zero.
thread_local long t_nLive = 0;

void* Allocate(std::size_t nBytes) noexcept {
  if (t_nFailing > 0) return nullptr;
  // malloc(0) may return null, which callers here would take for exhausted memory.
  void* p = std::malloc(nBytes == 0 ? 1 : nBytes);
  if (p != nullptr) ++t_nLive;
  return p;
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  --t_nLive;
  std::free(p);
}

// Over-aligned blocks keep the address that Allocate returned just below themselves.
void* AllocateAligned(std::size_t nBytes, std::align_val_t alignment) noexcept {
  const auto nAlign = static_cast<std::size_t>(alignment);
  // Room for the saved pointer plus the most that rounding up can skip.
  void* pRaw = Allocate(nBytes + nAlign + sizeof(void*));
  if (pRaw == nullptr) return nullptr;
  const std::uintptr_t nStart = reinterpret_cast<std::uintptr_t>(pRaw) + sizeof(void*);
  // With 8-byte pointers, alignment 32 and pRaw at 0x1010, nStart is 0x1018 and the block starts
  // at 0x1020, leaving 0x1018 for the saved pointer.
  void** pBlock = reinterpret_cast<void**>((nStart + nAlign - 1) / nAlign * nAlign);
  pBlock[-1] = pRaw;
  return pBlock;
}

void FreeAligned(void* p) noexcept {
  // Null has no saved pointer below it, so it must be tested before the read.
  if (p != nullptr) Free(static_cast<void**>(p)[-1]);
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

bool CFailingHeap::IsAvailable() { return true; }
// A count rather than a flag, so nested objects keep failing until the outermost is gone.
CFailingHeap::CFailingHeap() { ++t_nFailing; }
CFailingHeap::~CFailingHeap() { --t_nFailing; }

long LiveAllocations() { return t_nLive; }

// Every form, so that no sanitizer's run time brings its own and allocation and release always
// meet in this file.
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
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
