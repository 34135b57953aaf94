#include "query/query_store.h"

#include <cstring>
#include <new>

#include "counters/counters.h"
#include "platform/guarded.h"
#include "platform/vendor_call.h"
#include "query/cookie_list.h"
#include "result/periodic_worker.h"
#include "result/query_result.h"

namespace {

void CountStoredDown() noexcept {
  NorlenCounters().m_nResultsStored.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

namespace {

// How many retired entries a tick and a new result remove at most: few enough that neither holds
// the lock long, enough that the index shrinks faster than a steady stream of answers fills it.
constexpr int kRetiredPerTick = 256;
constexpr int kRetiredPerResult = 2;

CQueryResult* AsResult(CQueryResultBase* pResult) noexcept {
  // The store holds only the results it made.
  return static_cast<CQueryResult*>(pResult);
}

}  // namespace

CQueryStore::CQueryStore(CCookieList* pCookies, CRKLog* pLog) noexcept
    : m_nPurgeInterval(30000),
      m_pPurgeFirst(nullptr),
      m_pPurgeLast(nullptr),
      m_nPurge(0),
      m_nTick(1),
      m_pRetiringFirst(nullptr),
      m_pRetiringLast(nullptr),
      m_pWorker(nullptr),
      m_pCookies(pCookies),
      m_pLog(pLog) {}

CQueryStore::~CQueryStore() {
  StopPurge();
  // A purge tick that overran the worker's grace period may still be running. Such a tick
  // touches the store only while it holds m_csResults, so once this thread has held the lock
  // the tick is done with the store and whatever it still deletes is its own.
  { CSingleLock lock(&m_csResults); }
  m_index.ForEach([](uint32_t, CCookieResults& entry) {
    for (CQueryResultBase* pResult = entry.pFirst; pResult != nullptr;) {
      CQueryResultBase* pNext = pResult->m_pStoreNext;
      delete pResult;
      CountStoredDown();
      pResult = pNext;
    }
  });
  for (CQueryResultBase* pResult = m_pPurgeFirst; pResult != nullptr;) {
    CQueryResultBase* pNext = pResult->m_pStoreNext;
    delete pResult;
    CountStoredDown();
    pResult = pNext;
  }
}

void CQueryStore::CPurged::DeleteAll() noexcept {
  while (m_pFirst != nullptr) {
    CQueryResultBase* pNext = m_pFirst->m_pStoreNext;
    delete m_pFirst;
    CountStoredDown();
    CountOne(NorlenCounters().m_nResultsPurged);
    m_pFirst = pNext;
  }
  m_nCount = 0;
}

int CQueryStore::OnStart() { return 0; }

int CQueryStore::OnStop() { return 0; }

int CQueryStore::OnTick() {
  // Deleted when it goes, after the lock is let go. From here on this tick touches no member
  // of the store; the destructor relies on it.
  TakePurged();
  return 0;
}

CQueryStore::CPurged CQueryStore::TakePurged() noexcept {
  CSingleLock lock(&m_csResults);
  CPurged purged(m_pPurgeFirst, m_nPurge);
  m_pPurgeFirst = nullptr;
  m_pPurgeLast = nullptr;
  m_nPurge = 0;
  // Whatever went to the list before this moment is taken: those cookies are free now.
  ++m_nTick;
  RetireStale(kRetiredPerTick);
  return purged;
}

CQueryStore::CCookieResults* CQueryStore::EntryOf(unsigned long cookie) noexcept {
  if (cookie > 0xFFFFFFFFul) return nullptr;
  return m_index.Find(static_cast<uint32_t>(cookie));
}

bool CQueryStore::Holds(const CCookieResults& entry) const noexcept {
  return entry.pFirst != nullptr || entry.nPurgeTick == m_nTick;
}

void CQueryStore::MoveToPurge(CCookieResults* pEntry, CQueryResultBase* pResult) noexcept {
  CQueryResultBase* pPrev = pResult->m_pStorePrev;
  CQueryResultBase* pNext = pResult->m_pStoreNext;
  (pPrev != nullptr ? pPrev->m_pStoreNext : pEntry->pFirst) = pNext;
  (pNext != nullptr ? pNext->m_pStorePrev : pEntry->pLast) = pPrev;
  if (pEntry->pFirstHeld == pResult) pEntry->pFirstHeld = pNext;
  pResult->m_pStorePrev = nullptr;
  pResult->m_pStoreNext = nullptr;
  (m_pPurgeLast != nullptr ? m_pPurgeLast->m_pStoreNext : m_pPurgeFirst) = pResult;
  m_pPurgeLast = pResult;
  ++m_nPurge;
  pEntry->nPurgeTick = m_nTick;
  if (pEntry->pFirst != nullptr || pEntry->bRetiring) return;
  pEntry->bRetiring = true;
  pEntry->pNextRetiring = nullptr;
  (m_pRetiringLast != nullptr ? m_pRetiringLast->pNextRetiring : m_pRetiringFirst) = pEntry;
  m_pRetiringLast = pEntry;
}

void CQueryStore::RetireStale(int nMost) noexcept {
  for (; nMost > 0 && m_pRetiringFirst != nullptr; --nMost) {
    CCookieResults* pEntry = m_pRetiringFirst;
    // Its last result still waits for a tick: so do the entries queued behind it.
    if (pEntry->pFirst == nullptr && pEntry->nPurgeTick == m_nTick) return;
    m_pRetiringFirst = pEntry->pNextRetiring;
    if (m_pRetiringFirst == nullptr) m_pRetiringLast = nullptr;
    if (pEntry->pFirst != nullptr) {
      pEntry->bRetiring = false;  // a new result came for the cookie: the entry stays
      continue;
    }
    m_index.Remove(pEntry->dwCookie);
  }
}

// The completion of a request: the answer to a query becomes a stored result. The sink forwards
// it here and announces a stored result with WM_QZREQNOTIFY; it never uses the ring and never
// counts as activity.
CQueryStore::Completion CQueryStore::Complete(long status, unsigned long cookie, long value,
                                              unsigned char* data, unsigned long length) noexcept {
  return Guarded(Completion::kDropped, [&] {
    if (!m_pCookies->Contains(cookie)) {
      CountOne(NorlenCounters().m_nCompletionsIgnored);
      return Completion::kIgnored;
    }
    if (status != 0) {
      CountOne(NorlenCounters().m_nCompletionsFailed);
      return Completion::kDropped;
    }
    CQueryResult* pResult = CreateResult(cookie, status);
    if (pResult == nullptr) return Completion::kDropped;
    if (pResult->IsReleased()) {
      // Released on another thread before it was filled: let the purge have it.
      MarkParsed(pResult);
      return Completion::kDropped;
    }
    pResult->Parse(value, data, length);
    // From here on the result is complete; the purge may take it once it is released.
    MarkParsed(pResult);
    // A line the logger fails to write loses nothing: the answer is stored and announced.
    GuardedVoid([&] {
      VendorCall([&] {
        (*m_pLog)(CRKLog::LvlTrace).Write("Req Notify: cookie=%d", static_cast<int>(cookie));
      });
    });
    CountOne(NorlenCounters().m_nCompletionsAccepted);
    return Completion::kStored;
  });
}

CQueryResult* CQueryStore::CreateResult(unsigned long cookie, long status) noexcept {
  if (status != 0) return nullptr;
  auto* pResult = new (std::nothrow) CQueryResult;
  if (pResult == nullptr) return nullptr;
  pResult->SetCookie(cookie);
  const uint32_t dwKey = pResult->GetCookie();
  CSingleLock lock(&m_csResults);
  CCookieResults* pEntry = m_index.Find(dwKey);
  if (pEntry == nullptr) {
    // The lambda is analysed as a function of its own, which cannot see that the lock is held
    // here: it is given the index instead of reaching the guarded member.
    CIdTable<CCookieResults>* pIndex = &m_index;
    pEntry = Guarded<CCookieResults*>(nullptr, [&] { return &pIndex->Add(dwKey); });
    if (pEntry == nullptr) {
      delete pResult;
      return nullptr;
    }
    pEntry->dwCookie = dwKey;
  }
  pResult->m_pStorePrev = pEntry->pLast;
  (pEntry->pLast != nullptr ? pEntry->pLast->m_pStoreNext : pEntry->pFirst) = pResult;
  pEntry->pLast = pResult;
  if (pEntry->pFirstHeld == nullptr) pEntry->pFirstHeld = pResult;
  // Counted under the lock, so that no purge can count it down first.
  CountOne(NorlenCounters().m_nResultsStored);
  RetireStale(kRetiredPerResult);
  return pResult;
}

void CQueryStore::MarkParsed(CQueryResult* pResult) noexcept {
  if (pResult == nullptr) return;
  CSingleLock lock(&m_csResults);
  if (pResult->IsParsed()) return;
  pResult->SetParsed();
  if (pResult->IsReleased()) MoveToPurge(m_index.Find(pResult->GetCookie()), pResult);
}

int CQueryStore::MarkReleased(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csResults);
  CCookieResults* pEntry = EntryOf(cookie);
  if (pEntry == nullptr) return 0;
  CQueryResultBase* pResult = pEntry->pFirstHeld;
  // All released already: the first one is marked again, which changes nothing.
  if (pResult == nullptr) return Holds(*pEntry) ? 1 : 0;
  pResult->SetReleased();
  // The released ones come first: the next one is the first still held.
  pEntry->pFirstHeld = pResult->m_pStoreNext;
  if (pResult->IsParsed()) MoveToPurge(pEntry, pResult);
  return 1;
}

CQueryResult* CQueryStore::FirstServed(unsigned long cookie) noexcept {
  // A released result may be deleted by the next purge tick: it is never handed out again.
  const CCookieResults* pEntry = EntryOf(cookie);
  if (pEntry == nullptr || pEntry->pFirstHeld == nullptr) return nullptr;
  // An answer still being parsed has not arrived yet for the client: reading it now would
  // race with the parse. The parsed mark is set under this lock, which also orders the parse's
  // writes before the caller's reads.
  return pEntry->pFirstHeld->IsParsed() ? AsResult(pEntry->pFirstHeld) : nullptr;
}

int CQueryStore::Find(unsigned long cookie, CServed* pServed) noexcept {
  CSingleLock lock(&m_csResults);
  CQueryResult* pResult = FirstServed(cookie);
  if (pResult == nullptr) return 0;
  IMSGData& data = *pResult;
  pServed->pData = &data;
  pServed->nCount = data.GetCount();
  pServed->nRecCount = data.GetRecCount();
  pServed->chRebuild = data.GetRebuild();
  return 1;
}

int CQueryStore::CopyInfo(unsigned long cookie, NorlenQueryInfo* pInfo,
                          std::size_t nFill) noexcept {
  CSingleLock lock(&m_csResults);
  CQueryResult* pResult = FirstServed(cookie);
  if (pResult == nullptr) return 0;
  IMSGData& data = *pResult;
  NorlenQueryInfo info;
  std::memset(&info, 0, sizeof(info));
  info.cbSize = static_cast<uint32_t>(nFill);
  info.Value = data.GetValue();
  info.RecCount = data.GetRecCount();
  info.Count = data.GetCount();
  info.RecSize = data.GetRecSize();
  info.Rebuild = data.GetRebuild();
  std::memcpy(info.Head, data.GetHead(), sizeof(info.Head));
  std::memcpy(pInfo, &info, nFill);
  return 1;
}

int CQueryStore::CopyRecords(unsigned long cookie, unsigned char* pBuffer,
                             unsigned long nSize) noexcept {
  CSingleLock lock(&m_csResults);
  CQueryResult* pResult = FirstServed(cookie);
  if (pResult == nullptr) return 0;
  IMSGData& data = *pResult;
  return data.GetRecords(pBuffer, nSize);
}

bool CQueryStore::HoldsCookie(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csResults);
  const CCookieResults* pEntry = EntryOf(cookie);
  return pEntry != nullptr && Holds(*pEntry);
}

uint32_t CQueryStore::FirstFreeCookie(uint32_t dwFrom) noexcept {
  CSingleLock lock(&m_csResults);
  uint32_t dwCookie = dwFrom;
  // Each entry names one cookie, so one more step than there are entries finds a free one.
  for (int n = m_index.GetCount(); n >= 0; --n) {
    const CCookieResults* pEntry = m_index.Find(dwCookie);
    if (pEntry == nullptr || !Holds(*pEntry)) break;
    dwCookie = dwCookie < 0xFFFFFFFFu ? dwCookie + 1 : 1;
  }
  return dwCookie;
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
