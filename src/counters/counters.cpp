/*
 * Holds the module's counters and adds up the blocks that rings register with them. A registered
 * block is written by its ring and read here until Unregister folds its counts into the module's
 * own, so a total is the module's counter plus the blocks still listed. The list of blocks is
 * guarded by a spin flag, while the counts themselves are relaxed atomics. Checks at compile time
 * tie the counter list to the layout of NorlenStats.
 */
#include "counters/counters.h"

namespace {

// NorlenStats must hold exactly the counters of the list, 64 bits each and in its order, right
// behind the per-kind array: a field added, dropped or moved on one side only fails here.
constexpr std::size_t kNamedStart = offsetof(NorlenStats, Recorded) + sizeof(NorlenStats::Recorded);
constexpr std::size_t kNamedOffsets[] = {
#define NORLEN_COUNTER_OFFSET(name, reset) offsetof(NorlenStats, name),
    NORLEN_COUNTERS(NORLEN_COUNTER_OFFSET)
#undef NORLEN_COUNTER_OFFSET
};
constexpr std::size_t kNamed = sizeof(kNamedOffsets) / sizeof(kNamedOffsets[0]);

// Entry i must lie i * 8 bytes behind the per-kind array: the first counter at kNamedStart, the
// second at kNamedStart + 8. Swapping two fields in the struct alone breaks the sequence.
constexpr bool NamedInListOrder() {
  for (std::size_t i = 0; i < kNamed; ++i) {
    if (kNamedOffsets[i] != kNamedStart + i * sizeof(uint64_t)) return false;
  }
  return true;
}

#define NORLEN_COUNTER_TYPE(name, reset)                                    \
  static_assert(std::is_same<decltype(NorlenStats::name), uint64_t>::value, \
                "NorlenStats::" #name " is 64 bits");
NORLEN_COUNTERS(NORLEN_COUNTER_TYPE)
#undef NORLEN_COUNTER_TYPE
static_assert(
    std::is_same<std::remove_extent<decltype(NorlenStats::Recorded)>::type, uint64_t>::value,
    "NorlenStats::Recorded holds 64-bit counts");
static_assert(NamedInListOrder(), "NorlenStats lists the counters in the order of the list");
static_assert(sizeof(NorlenStats) == kNamedStart + kNamed * sizeof(uint64_t),
              "NorlenStats has no field behind the counters that the list does not name");

CNorlenCounters g_counters{};

void Clear(std::atomic<uint64_t>& counter) noexcept { counter.store(0, std::memory_order_relaxed); }
uint64_t Read(const std::atomic<uint64_t>& counter) noexcept {
  return counter.load(std::memory_order_relaxed);
}

void ClearBlock(CCounterBlock* pBlock) noexcept {
  for (auto& counter : pBlock->m_nRecorded) Clear(counter);
  Clear(pBlock->m_nOverwrittenUnread);
}

// Holds the spin flag of the block list for its scope.
class CBlocksHeld {
 public:
  // The exchange returns the old value, so the loop ends for the one thread that found false.
  // Acquire here pairs with release in the destructor, which makes the previous holder's list
  // changes visible. A thread that already holds the flag would spin forever if it took it again.
  explicit CBlocksHeld(std::atomic<bool>* pBusy) noexcept : m_pBusy(pBusy) {
    while (m_pBusy->exchange(true, std::memory_order_acquire)) {
    }
  }
  CBlocksHeld(const CBlocksHeld&) = delete;
  CBlocksHeld& operator=(const CBlocksHeld&) = delete;
  ~CBlocksHeld() { m_pBusy->store(false, std::memory_order_release); }

 private:
  std::atomic<bool>* m_pBusy;
};

}  // namespace

CNorlenCounters& NorlenCounters() noexcept { return g_counters; }

bool CNorlenCounters::Register(CCounterBlock* pBlock) noexcept {
  // Zeroed before it is listed, so a snapshot can't pick up old contents of the block.
  ClearBlock(pBlock);
  CBlocksHeld held(&m_bBlocksBusy);
  for (CCounterBlock*& pPlace : m_pBlocks) {
    if (pPlace != nullptr) continue;
    pPlace = pBlock;
    return true;
  }
  return false;
}

void CNorlenCounters::Unregister(CCounterBlock* pBlock) noexcept {
  CBlocksHeld held(&m_bBlocksBusy);
  for (CCounterBlock*& pPlace : m_pBlocks) {
    // A block that isn't listed, such as one Register turned down, matches no place, and nothing
    // is added.
    if (pPlace != pBlock) continue;
    pPlace = nullptr;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
      m_nRecorded[kind].fetch_add(Read(pBlock->m_nRecorded[kind]), std::memory_order_relaxed);
    }
    m_nOverwrittenUnread.fetch_add(Read(pBlock->m_nOverwrittenUnread), std::memory_order_relaxed);
    return;
  }
}

void CNorlenCounters::Reset() noexcept {
  {
    CBlocksHeld held(&m_bBlocksBusy);
    for (CCounterBlock* pBlock : m_pBlocks) {
      if (pBlock != nullptr) ClearBlock(pBlock);
    }
  }
  for (auto& counter : m_nRecorded) Clear(counter);
// The list's second argument decides: Posted gives if (true) Clear(m_nPosted), while ResultsStored
// gives if (false) and keeps its level.
#define NORLEN_COUNTER_RESET(name, reset) \
  if (reset) Clear(m_n##name);
  NORLEN_COUNTERS(NORLEN_COUNTER_RESET)
#undef NORLEN_COUNTER_RESET
}

void CNorlenCounters::Snapshot(NorlenStats* pStats) noexcept {
  for (std::size_t kind = 0; kind < kKinds; ++kind)
    pStats->Recorded[kind] = Read(m_nRecorded[kind]);
#define NORLEN_COUNTER_READ(name, reset) pStats->name = Read(m_n##name);
  NORLEN_COUNTERS(NORLEN_COUNTER_READ)
#undef NORLEN_COUNTER_READ
  CBlocksHeld held(&m_bBlocksBusy);
  // Adds to the values assigned above: 5 in the module's counter and blocks holding 3 and 2 report
  // 10.
  for (const CCounterBlock* pBlock : m_pBlocks) {
    if (pBlock == nullptr) continue;
    for (std::size_t kind = 0; kind < kKinds; ++kind)
      pStats->Recorded[kind] += Read(pBlock->m_nRecorded[kind]);
    pStats->OverwrittenUnread += Read(pBlock->m_nOverwrittenUnread);
  }
}
