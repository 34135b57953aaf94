// The counters that QZMGetStats reports. One set per module, reset by QZMInit. Every counter is
// a relaxed atomic: counting adds neither a lock nor an allocation to the notification path.
#ifndef NORLEN_CORE_COUNTERS_H_
#define NORLEN_CORE_COUNTERS_H_

#include <atomic>
#include <cstdint>

#include "norlen.h"

struct CNorlenCounters {
  std::atomic<uint64_t> m_nRecorded[11];  // per kind; kind 10 counts texts stored
  std::atomic<uint64_t> m_nKeepAlives;
  std::atomic<uint64_t> m_nPosted;
  std::atomic<uint64_t> m_nPostsFailed;
  std::atomic<uint64_t> m_nOverwrittenUnread;
  std::atomic<uint64_t> m_nPullsRefused;
  std::atomic<uint64_t> m_nTextsStored;
  std::atomic<uint64_t> m_nTextsTaken;
  std::atomic<uint64_t> m_nTextsEvicted;
  std::atomic<uint64_t> m_nQueriesSent;
  std::atomic<uint64_t> m_nCompletionsAccepted;
  std::atomic<uint64_t> m_nCompletionsIgnored;
  std::atomic<uint64_t> m_nCompletionsFailed;
  std::atomic<uint64_t> m_nResultsStored;  // a level, not a count: up on create, down on delete
  std::atomic<uint64_t> m_nResultsPurged;
  std::atomic<uint64_t> m_nSinkRegistrations;

  // Sets every counter to 0 except m_nResultsStored, which follows the store's contents.
  void Reset() noexcept;
  // Copies the counters into *pStats (cbSize left to the caller).
  void Snapshot(NorlenStats* pStats) const noexcept;
};

// The module's counters; constant-initialised, so usable at any time from any thread.
CNorlenCounters& NorlenCounters() noexcept;

inline void CountOne(std::atomic<uint64_t>& counter) noexcept {
  counter.fetch_add(1, std::memory_order_relaxed);
}

#endif  // NORLEN_CORE_COUNTERS_H_
