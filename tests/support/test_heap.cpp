/*
 * Every operator new ends in Allocate or AllocateAligned, which ask NextFails first and take
 * memory through Raw only if the allocation may succeed. The deletes end in FreeRaw or
 * FreeAligned, which undo the matching layout. CTestHeap touches nothing but the calling thread's
 * t_heap: the constructor clears the tally, sets the rule and arms, and Disarm drops the rule but
 * leaves the tally readable. The live count moves only in Raw and FreeRaw, so arming has no effect
 * on it.
 */
#include "support/test_heap.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// The calling thread's state. Plain thread_local data without a destructor: reading it
// allocates nothing, also on the thread's first allocation.
struct ThreadHeap {
  // Separate from pRule, because an armed thread without a rule still counts.
  bool bArmed = false;
  const FailRule* pRule = nullptr;  // the armed CTestHeap's rule; null fails nothing
  HeapTally tally;
  // Can fall below zero: a block freed on another thread lowers that thread's count, not the
  // allocating one's.
  long nLive = 0;
};
thread_local ThreadHeap t_heap;

// Counts the allocation and decides whether it fails.
bool NextFails(std::size_t nBytes) noexcept {
  ThreadHeap& heap = t_heap;
  if (!heap.bArmed) return false;
  const long nNumber = ++heap.tally.nAllocations;
  // A rule that allocated would come back here through operator new and call itself again.
  const bool bFails = heap.pRule != nullptr && (*heap.pRule)(nNumber, nBytes);
  if (bFails) ++heap.tally.nFailed;
  return bFails;
}

void* Raw(std::size_t nBytes) noexcept {
  // malloc(0) may return null, which the callers would take for exhausted memory, so an empty
  // request asks for one byte.
  void* p = std::malloc(nBytes == 0 ? 1 : nBytes);
  if (p != nullptr) ++t_heap.nLive;
  return p;
}

void FreeRaw(void* p) noexcept {
  // Deleting null is legal and must not lower the live count.
  if (p == nullptr) return;
  --t_heap.nLive;
  std::free(p);
}

void* Allocate(std::size_t nBytes) noexcept {
  if (NextFails(nBytes)) return nullptr;
  return Raw(nBytes);
}

// Over-aligned blocks keep the address that malloc returned just below themselves.
void* AllocateAligned(std::size_t nBytes, std::align_val_t alignment) noexcept {
  if (NextFails(nBytes)) return nullptr;
  const auto nAlign = static_cast<std::size_t>(alignment);
  // Room for the saved pointer and for the worst case of rounding up.
  void* pRaw = Raw(nBytes + nAlign + sizeof(void*));
  if (pRaw == nullptr) return nullptr;
  const std::uintptr_t nStart = reinterpret_cast<std::uintptr_t>(pRaw) + sizeof(void*);
  // Rounds up to a multiple of the alignment. With 8-byte pointers, alignment 64 and pRaw at 1008,
  // nStart is 1016 and the block starts at 1024; pRaw is then saved at 1016, still inside the raw
  // block.
  void** pBlock = reinterpret_cast<void**>((nStart + nAlign - 1) / nAlign * nAlign);
  pBlock[-1] = pRaw;
  return pBlock;
}

void FreeAligned(void* p) noexcept {
  if (p != nullptr) FreeRaw(static_cast<void**>(p)[-1]);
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

FailRule FailAt(long nFailAt, FailMode mode) {
  return [nFailAt, mode](long nNumber, std::size_t) {
    // With nFailAt 3, kOnce fails number 3 alone and kFromNOn fails 3, 4, 5 and so on. Without the
    // test for 0, kFromNOn would fail everything at 0.
    return nFailAt > 0 && (mode == FailMode::kOnce ? nNumber == nFailAt : nNumber >= nFailAt);
  };
}

FailRule FailEvery() {
  return [](long, std::size_t) { return true; };
}

bool CTestHeap::Available() noexcept { return true; }

CTestHeap::CTestHeap(FailRule rule) noexcept : m_rule(std::move(rule)) {
  ThreadHeap& heap = t_heap;
  heap.tally = HeapTally();
  // Points at the member rather than copying it, since copying a std::function may allocate. An
  // empty one becomes null, because calling it would throw.
  heap.pRule = m_rule ? &m_rule : nullptr;
  heap.bArmed = true;
}

// Without this, t_heap would keep a pointer to the destroyed m_rule.
CTestHeap::~CTestHeap() { Disarm(); }

HeapTally CTestHeap::Disarm() noexcept {
  t_heap.bArmed = false;
  t_heap.pRule = nullptr;
  return t_heap.tally;
}

long LiveAllocations() noexcept { return t_heap.nLive; }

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
void operator delete(void* p) noexcept { FreeRaw(p); }
void operator delete[](void* p) noexcept { FreeRaw(p); }
void operator delete(void* p, std::size_t) noexcept { FreeRaw(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeRaw(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { FreeRaw(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { FreeRaw(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
