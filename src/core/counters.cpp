/*
 * Keeps the module's one set of counters, which callers reach through NorlenCounters. Reset and
 * Snapshot visit the members one at a time with relaxed stores and loads. No lock is taken, so
 * counting may go on meanwhile, and a snapshot need not show all counters at one single moment.
 */
#include "core/counters.h"

#include <initializer_list>

namespace {
CNorlenCounters g_counters{};

void Clear(std::atomic<uint64_t>& counter) noexcept { counter.store(0, std::memory_order_relaxed); }
uint64_t Read(const std::atomic<uint64_t>& counter) noexcept {
  return counter.load(std::memory_order_relaxed);
}
}  // namespace

CNorlenCounters& NorlenCounters() noexcept { return g_counters; }

void CNorlenCounters::Reset() noexcept {
  for (auto& counter : m_nRecorded) Clear(counter);
  // A member added to the struct is zeroed only if it is also named in this list.
  for (auto* counter :
       {&m_nKeepAlives, &m_nPosted, &m_nPostsFailed, &m_nOverwrittenUnread, &m_nPullsRefused,
        &m_nTextsStored, &m_nTextsTaken, &m_nTextsEvicted, &m_nQueriesSent, &m_nCompletionsAccepted,
        &m_nCompletionsIgnored, &m_nCompletionsFailed, &m_nResultsPurged, &m_nSinkRegistrations}) {
    Clear(*counter);
  }
}

void CNorlenCounters::Snapshot(NorlenStats* pStats) const noexcept {
  // The bound 11 is the length of m_nRecorded, kinds 0 to 10, and has to change with it.
  for (int kind = 0; kind < 11; ++kind) pStats->Recorded[kind] = Read(m_nRecorded[kind]);
  pStats->KeepAlives = Read(m_nKeepAlives);
  pStats->Posted = Read(m_nPosted);
  pStats->PostsFailed = Read(m_nPostsFailed);
  pStats->OverwrittenUnread = Read(m_nOverwrittenUnread);
  pStats->PullsRefused = Read(m_nPullsRefused);
  pStats->TextsStored = Read(m_nTextsStored);
  pStats->TextsTaken = Read(m_nTextsTaken);
  pStats->TextsEvicted = Read(m_nTextsEvicted);
  pStats->QueriesSent = Read(m_nQueriesSent);
  pStats->CompletionsAccepted = Read(m_nCompletionsAccepted);
  pStats->CompletionsIgnored = Read(m_nCompletionsIgnored);
  pStats->CompletionsFailed = Read(m_nCompletionsFailed);
  pStats->ResultsStored = Read(m_nResultsStored);
  pStats->ResultsPurged = Read(m_nResultsPurged);
  pStats->SinkRegistrations = Read(m_nSinkRegistrations);
}
