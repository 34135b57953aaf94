// The counters that QZMGetStats reports. One set per module, reset by QZMInit. Every counter is
// a relaxed atomic: counting adds neither a lock nor an allocation to the notification path.
// What a ring counts under its lock (records and records lost) goes to a block of that ring
// (CCounterBlock), added up without a read-modify-write and without a cache line shared with
// another ring; the snapshot adds every block in. A post is counted here, once, by the sink that
// made it, when PostMessageA has returned.
//
// This layer sits right above the platform layer, so that every other layer may count.
#ifndef NORLEN_COUNTERS_COUNTERS_H_
#define NORLEN_COUNTERS_COUNTERS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "norlen.h"

// Every counter but the per-kind array, in the order of their fields in NorlenStats:
// X(name, reset). Counter m_n<name> is reported as NorlenStats::<name>; reset says whether
// QZMInit sets it to 0. ResultsStored is a level, not a count (up when the store creates a
// result, down when it deletes one), so it follows the store and is never reset.
#define NORLEN_COUNTERS(X)     \
  X(KeepAlives, true)          \
  X(Posted, true)              \
  X(PostsFailed, true)         \
  X(OverwrittenUnread, true)   \
  X(PullsRefused, true)        \
  X(TextsStored, true)         \
  X(TextsTaken, true)          \
  X(TextsEvicted, true)        \
  X(QueriesSent, true)         \
  X(CompletionsAccepted, true) \
  X(CompletionsIgnored, true)  \
  X(CompletionsFailed, true)   \
  X(ResultsStored, false)      \
  X(ResultsPurged, true)       \
  X(SinkRegistrations, true)

// Counts of one ring: records per kind and records overwritten unread.
// It lives beside the ring's lock, in no cache line that another ring writes.
// One writer at a time, under the ring's lock, adds with a plain load and store (AddOne); any
// thread may read. Registered with the module's counters while the ring has storage.
struct CCounterBlock {
  static constexpr std::size_t kKinds = std::extent<decltype(NorlenStats::Recorded)>::value;
  std::atomic<uint64_t> m_nRecorded[kKinds];
  std::atomic<uint64_t> m_nOverwrittenUnread;
};

// One more, for the one writer that holds the block's lock.
inline void AddOne(std::atomic<uint64_t>& counter) noexcept {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

struct CNorlenCounters {
  // One per notification kind 0..10; kind 10 counts texts stored.
  static constexpr std::size_t kKinds = std::extent<decltype(NorlenStats::Recorded)>::value;

  std::atomic<uint64_t> m_nRecorded[kKinds];
#define NORLEN_COUNTER_MEMBER(name, reset) std::atomic<uint64_t> m_n##name;
  NORLEN_COUNTERS(NORLEN_COUNTER_MEMBER)
#undef NORLEN_COUNTER_MEMBER

  // Sets every counter to 0 except those that are not reset (m_nResultsStored), in the
  // registered blocks too.
  void Reset() noexcept;
  // Copies the counters, with every registered block added in, into *pStats (cbSize and
  // Reserved left to the caller).
  void Snapshot(NorlenStats* pStats) noexcept;

  // Adds a zeroed block to those the snapshot reads. False when all kMaxBlocks places are
  // taken: the owner then counts here directly. Any thread.
  bool Register(CCounterBlock* pBlock) noexcept;
  // Takes the block out again and adds its counts here, so that nothing counted is lost; its
  // writer must be done with it. Any thread.
  void Unregister(CCounterBlock* pBlock) noexcept;

  static constexpr int kMaxBlocks = 64;
  // The registered blocks (null: a free place), under m_bBlocksBusy, a spin flag: registering
  // and reading them are rare, and the flag keeps these counters constant-initialised.
  CCounterBlock* m_pBlocks[kMaxBlocks];
  std::atomic<bool> m_bBlocksBusy;
};

static_assert(CNorlenCounters::kKinds == NORLEN_KIND_TEXT + 1, "one counter per kind 0..10");

// The module's counters; constant-initialised, so usable at any time from any thread.
CNorlenCounters& NorlenCounters() noexcept;

inline void CountOne(std::atomic<uint64_t>& counter) noexcept {
  counter.fetch_add(1, std::memory_order_relaxed);
}

#endif  // NORLEN_COUNTERS_COUNTERS_H_
