#include "query/query_store.h"

#include <new>

#include "counters/counters.h"
#include "platform/guarded.h"
#include "result/periodic_worker.h"
#include "result/query_result.h"

namespace {

void CountStoredDown() noexcept {
  NorlenCounters().m_nResultsStored.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

CQueryStore::CQueryStore(CCookieList* pCookies, CRKLog* pLog) noexcept
    : m_nPurgeInterval(30000), m_pWorker(nullptr), m_pCookies(pCookies), m_pLog(pLog) {}

CQueryStore::~CQueryStore() {
  StopPurge();
  // A purge tick that overran the worker's grace period may still be running. Such a tick
  // touches the store only while it holds m_csResults, so once this thread has held the lock
  // the tick is done with the store and whatever it still deletes is its own.
  { CSingleLock lock(&m_csResults); }
  for (int i = 0; i < m_arResults.GetSize(); ++i) {
    auto* pResult = static_cast<CQueryResult*>(m_arResults[i]);
    if (pResult == nullptr) continue;
    delete pResult;
    CountStoredDown();
  }
  m_arResults.RemoveAll();
}

int CQueryStore::OnStart() { return 0; }

int CQueryStore::OnStop() { return 0; }

int CQueryStore::OnTick() {
  CQueryResult** ppDoomed = nullptr;
  int nDoomed = 0;
  {
    CSingleLock lock(&m_csResults);
    int nPurgeable = 0;
    for (int i = 0; i < m_arResults.GetSize(); ++i) {
      const auto* pResult = static_cast<const CQueryResult*>(m_arResults[i]);
      if (pResult != nullptr && pResult->IsReleased() && pResult->IsParsed()) ++nPurgeable;
    }
    if (nPurgeable == 0) return 0;
    ppDoomed = new (std::nothrow) CQueryResult*[nPurgeable];
    if (ppDoomed == nullptr) return 0;  // the next tick tries again
    // One pass that keeps the others in order, so a tick costs the same for any number.
    int nKept = 0;
    for (int i = 0; i < m_arResults.GetSize(); ++i) {
      auto* pResult = static_cast<CQueryResult*>(m_arResults[i]);
      if (pResult == nullptr) continue;
      if (pResult->IsReleased() && pResult->IsParsed()) {
        ppDoomed[nDoomed++] = pResult;
      } else {
        m_arResults[nKept++] = pResult;
      }
    }
    m_arResults.RemoveAt(nKept, m_arResults.GetSize() - nKept);
  }
  // From here on this tick touches no member of the store; the destructor relies on it.
  for (int i = 0; i < nDoomed; ++i) {
    delete ppDoomed[i];
    CountStoredDown();
    CountOne(NorlenCounters().m_nResultsPurged);
  }
  delete[] ppDoomed;
  return 0;
}

CQueryResult* CQueryStore::CreateResult(unsigned long cookie, long status) noexcept {
  if (status != 0) return nullptr;
  auto* pResult = new (std::nothrow) CQueryResult;
  if (pResult == nullptr) return nullptr;
  pResult->SetCookie(cookie);
  const bool bStored = Guarded(false, [&] {
    CSingleLock lock(&m_csResults);
    m_arResults.Add(pResult);
    // Counted under the lock, so that no purge can count it down first.
    CountOne(NorlenCounters().m_nResultsStored);
    return true;
  });
  if (!bStored) {
    delete pResult;
    return nullptr;
  }
  return pResult;
}

void CQueryStore::MarkParsed(CQueryResult* pResult) noexcept {
  if (pResult == nullptr) return;
  CSingleLock lock(&m_csResults);
  pResult->SetParsed();
}

int CQueryStore::IndexOf(unsigned long cookie, bool bHeldOnly) const noexcept {
  for (int i = 0; i < m_arResults.GetSize(); ++i) {
    const auto* pResult = static_cast<const CQueryResult*>(m_arResults[i]);
    if (pResult != nullptr && pResult->HasCookie(cookie) && !(bHeldOnly && pResult->IsReleased())) {
      return i;
    }
  }
  return -1;
}

int CQueryStore::MarkReleased(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csResults);
  int nIndex = IndexOf(cookie, true);
  if (nIndex < 0) nIndex = IndexOf(cookie, false);
  if (nIndex < 0) return 0;
  static_cast<CQueryResult*>(m_arResults[nIndex])->SetReleased();
  return 1;
}

CQueryResult* CQueryStore::Find(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csResults);
  // A released result may be deleted by the next purge tick: it is never handed out again.
  const int nIndex = IndexOf(cookie, true);
  if (nIndex < 0) return nullptr;
  auto* pResult = static_cast<CQueryResult*>(m_arResults[nIndex]);
  // An answer still being parsed has not arrived yet for the client: reading it now would
  // race with the parse. The parsed mark is set under this lock, which also orders the parse's
  // writes before the caller's reads.
  return pResult->IsParsed() ? pResult : nullptr;
}

int CQueryStore::ReadServed(unsigned long cookie, int (*pRead)(CQueryResult&, void*) noexcept,
                            void* pContext) noexcept {
  CSingleLock lock(&m_csResults);
  const int nIndex = IndexOf(cookie, true);
  if (nIndex < 0) return 0;
  auto* pResult = static_cast<CQueryResult*>(m_arResults[nIndex]);
  return pResult->IsParsed() ? pRead(*pResult, pContext) : 0;
}

bool CQueryStore::HoldsCookie(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csResults);
  return IndexOf(cookie, false) >= 0;
}

int CQueryStore::StartPurge() noexcept {
  // A second start without a stop in between must not leave the first worker running.
  StopPurge();
  m_pWorker = new (std::nothrow) CPeriodicWorker(this, kThreadPriorityBelowNormal);
  if (m_pWorker == nullptr) return 0;
  m_pWorker->m_nInterval = m_nPurgeInterval;
  // Without a thread no purge runs and released results stay until the store goes.
  m_pWorker->Start();
  return 1;
}

void CQueryStore::StopPurge() noexcept {
  delete m_pWorker;
  m_pWorker = nullptr;
}
