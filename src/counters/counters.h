// The counters that QZMGetStats reports. One set per module, reset by QZMInit. Every counter is
// a relaxed atomic: counting adds neither a lock nor an allocation to the notification path.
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

struct CNorlenCounters {
  // One per notification kind 0..10; kind 10 counts texts stored.
  static constexpr std::size_t kKinds = std::extent<decltype(NorlenStats::Recorded)>::value;

  std::atomic<uint64_t> m_nRecorded[kKinds];
#define NORLEN_COUNTER_MEMBER(name, reset) std::atomic<uint64_t> m_n##name;
  NORLEN_COUNTERS(NORLEN_COUNTER_MEMBER)
#undef NORLEN_COUNTER_MEMBER

  // Sets every counter to 0 except those that are not reset (m_nResultsStored).
  void Reset() noexcept;
  // Copies the counters into *pStats (cbSize and Reserved left to the caller).
  void Snapshot(NorlenStats* pStats) const noexcept;
};

static_assert(CNorlenCounters::kKinds == NORLEN_KIND_TEXT + 1, "one counter per kind 0..10");

// The module's counters; constant-initialised, so usable at any time from any thread.
CNorlenCounters& NorlenCounters() noexcept;

inline void CountOne(std::atomic<uint64_t>& counter) noexcept {
  counter.fetch_add(1, std::memory_order_relaxed);
}

#endif  // NORLEN_COUNTERS_COUNTERS_H_
