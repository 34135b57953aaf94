// The answers that have arrived, kept until the client releases them and a purge tick deletes
// them; the completion of a request that turns an answer into a stored result; and the reads by
// which the client's exports copy a stored result out.
#ifndef NORLEN_QUERY_QUERY_STORE_H_
#define NORLEN_QUERY_QUERY_STORE_H_

#include <cstddef>
#include <cstdint>

#include "norlen.h"
#include "platform/afx.h"
#include "platform/id_table.h"
#include "platform/thread_annotations.h"
#include "vurer.h"
#include "result/periodic_task.h"

class CCookieList;
class CPeriodicWorker;
class CQueryResult;
class CQueryResultBase;

// Owns its results, in the order they were created; several may carry one cookie, and every
// lookup takes the first one that is not released. Besides the destructor only a purge tick
// deletes results, and it takes a result only once it is both released and marked parsed, so
// that no result is deleted while its answer is still being parsed into it. Every operation that
// touches the results takes m_csResults, holds it for a few steps whatever the store holds
// (results are indexed by cookie, and a result that is both released and parsed moves at once
// to the list that the next tick takes whole), and calls nothing outside the store while holding
// it. Results are deleted on the purge worker's thread after the lock is let go.
class CQueryStore : public IPeriodicTask {
 public:
  // What Complete did with an answer, so that the sink knows what to tell the library and
  // whether to announce it.
  enum class Completion {
    kIgnored,  // the cookie is not outstanding: nothing happened; the library gets 1
    kDropped,  // a failed status, no memory, or released before it was filled; the library gets 0
    kStored,   // stored, parsed and logged: to be announced with WM_QZREQNOTIFY; 0
  };

  // pCookies is the list of outstanding cookies that Complete consults, pLog the log that it
  // writes to. Both are borrowed and must outlive every completion (the module object owns
  // all three; completions end when the last sink is unregistered).
  CQueryStore(CCookieList* pCookies, CRKLog* pLog) noexcept;
  CQueryStore(const CQueryStore&) = delete;
  CQueryStore& operator=(const CQueryStore&) = delete;

  // Results taken out of the store by a purge tick, owned: deleted by DeleteAll or with the
  // object, on whichever thread has it, with no lock held.
  class CPurged {
   public:
    CPurged(CQueryResultBase* pFirst, int nCount) noexcept : m_pFirst(pFirst), m_nCount(nCount) {}
    CPurged(CPurged&& other) noexcept : m_pFirst(other.m_pFirst), m_nCount(other.m_nCount) {
      other.m_pFirst = nullptr;
      other.m_nCount = 0;
    }
    CPurged(const CPurged&) = delete;
    CPurged& operator=(const CPurged&) = delete;
    ~CPurged() { DeleteAll(); }
    int Count() const noexcept { return m_nCount; }
    // Deletes the results in the order in which they became purgeable, and counts them purged.
    void DeleteAll() noexcept;

   private:
    CQueryResultBase* m_pFirst;  // chained through m_pStoreNext
    int m_nCount;
  };

  // The locked half of a purge tick: takes every result that was released and marked parsed
  // before it took the lock out of the store, in a few steps whatever their number. OnTick
  // deletes them after the lock is let go. Any thread (the purge worker's; the benchmarks time
  // it).
  CPurged TakePurged() noexcept;

  // IPeriodicTask, on the purge worker's thread. OnTick deletes every result that was released
  // and marked parsed before it took the lock; each returns 0.
  int OnStart() override;
  int OnTick() override;
  int OnStop() override;

  // Stops the purge worker, then deletes every result, released or not. The thread that owns
  // the store (the module's unload), with no other call running.
  virtual ~CQueryStore();

  // The answer to the query with this cookie, on the messaging library's thread (the sink
  // forwards it). A cookie that is not outstanding is ignored; a nonzero status is dropped. For
  // status 0 a result is created and parsed from the length bytes at data (outside every
  // lock), marked parsed, and "Req Notify: cookie=%d" is logged. Counts what became of the
  // answer. No exception leaves it (one becomes kDropped). Any thread, several at once.
  Completion Complete(long status, unsigned long cookie, long value, unsigned char* data,
                      unsigned long length) noexcept;
  // For a status of 0, appends a new empty result with the cookie and returns it; the store
  // keeps ownership. Null for another status or when memory runs out (nothing is stored then).
  // Any thread.
  CQueryResult* CreateResult(unsigned long cookie, long status) noexcept;
  // Tells the store that the completion handler is done with pResult (parsed, or given up on
  // before parsing): from now on the purge may delete it once it is released. pResult must be
  // a result that this store returned and that no purge could have deleted yet. Any thread.
  void MarkParsed(CQueryResult* pResult) noexcept;
  // Marks the first result with the cookie that is not yet released (when all are, the first
  // one again). 1 when there was one, else 0. So each release of a cookie that was completed
  // twice lets go of one more of its results. Any thread.
  int MarkReleased(unsigned long cookie) noexcept;
  // What QZMGetInterfaceQuery hands out and logs, read from one result under m_csResults.
  struct CServed {
    IMSGData* pData;  // the client may use it until it releases the cookie
    int nCount;
    int nRecCount;
    char chRebuild;
  };
  // The three reads below serve the first result with the cookie that is not released, once
  // its answer is parsed. Each copies what its caller asks for under m_csResults, so that a
  // release on another thread and the purge behind it cannot delete the result during the
  // copy, and returns 0 without such a result, or while it is still being parsed, leaving the
  // caller's memory alone. A released result is never served: the purge may delete it at any
  // time. Under the lock they only read the result and write the caller's memory. Any thread.
  //
  // Find: the result's IMSGData and, read through it in this order, GetCount, GetRecCount and
  // GetRebuild into *pServed; returns 1.
  int Find(unsigned long cookie, CServed* pServed) noexcept;
  // CopyInfo: the result's header fields into the first nFill bytes of *pInfo (nFill at most
  // sizeof(NorlenQueryInfo)), cbSize set to nFill and the reserved bytes to zero; returns 1.
  int CopyInfo(unsigned long cookie, NorlenQueryInfo* pInfo, std::size_t nFill) noexcept;
  // CopyRecords: the result's GetRecords(pBuffer, nSize), one copy of every record or none;
  // returns what it returns.
  int CopyRecords(unsigned long cookie, unsigned char* pBuffer, unsigned long nSize) noexcept;
  // True when any result, released or not, carries the cookie. Any thread.
  bool HoldsCookie(unsigned long cookie) noexcept;
  // The first cookie from dwFrom on (dwFrom, dwFrom + 1, ... 0xFFFFFFFF, 1, 2, ...) that no
  // result carries, found under one hold of the lock; never 0. dwFrom must not be 0. Any thread.
  uint32_t FirstFreeCookie(uint32_t dwFrom) noexcept;

  // Starts the purge worker at below-normal priority, ticking every m_nPurgeInterval ms; a
  // worker left from an earlier StartPurge is stopped and deleted first. Returns 1, also when
  // the thread itself could not be started (no purge runs then), 0 when the worker could not
  // be made. The thread that starts the library, while no other export runs.
  int StartPurge() noexcept;
  // Stops and deletes the purge worker, if any. Same thread rules as StartPurge.
  void StopPurge() noexcept;
  // The purge worker, or null while none runs. Same thread rules as StartPurge.
  const CPeriodicWorker* GetPurgeWorker() const noexcept { return m_pWorker; }

  // Pause between purge ticks in ms, used by the next StartPurge; 30000 at construction.
  uint32_t m_nPurgeInterval;

 private:
  // What the store keeps per cookie: its results that are not waiting for the purge, oldest
  // first, linked through their m_pStorePrev/m_pStoreNext; the first of them not released
  // (released ones come first, since each release takes the first one still held); and the
  // tick for which a result of the cookie last went to the purge list. A cookie whose results
  // are all gone stays here until the entry retires (RetireStale), so that HoldsCookie keeps
  // telling the truth until the tick has taken them.
  struct CCookieResults {
    CQueryResultBase* pFirst;
    CQueryResultBase* pLast;
    CQueryResultBase* pFirstHeld;
    uint64_t nPurgeTick;            // m_nTick when the last one went; 0: none went
    CCookieResults* pNextRetiring;  // behind it in m_pRetiringFirst's queue
    uint32_t dwCookie;
    bool bRetiring;  // in that queue
  };

  // The first result of the cookie not released, when it is parsed; else null.
  CQueryResult* FirstServed(unsigned long cookie) noexcept NL_REQUIRES(m_csResults);
  // The entry of the cookie, or null (a value wider than 32 bits has none).
  CCookieResults* EntryOf(unsigned long cookie) noexcept NL_REQUIRES(m_csResults);
  // True when a result of the entry is held or waits for the next tick.
  bool Holds(const CCookieResults& entry) const noexcept NL_REQUIRES(m_csResults);
  // Moves pResult, released and parsed, from its cookie's results to the purge list.
  void MoveToPurge(CCookieResults* pEntry, CQueryResultBase* pResult) noexcept
      NL_REQUIRES(m_csResults);
  // Removes at most nMost entries whose results are all deleted, oldest first, so that the
  // index holds only cookies that still name a result.
  void RetireStale(int nMost) noexcept NL_REQUIRES(m_csResults);

  CIdTable<CCookieResults> m_index NL_GUARDED_BY(m_csResults);
  // Results released and parsed, in the order in which they became both, for the next tick:
  // chained through m_pStoreNext.
  CQueryResultBase* m_pPurgeFirst NL_GUARDED_BY(m_csResults);
  CQueryResultBase* m_pPurgeLast NL_GUARDED_BY(m_csResults);
  int m_nPurge NL_GUARDED_BY(m_csResults);
  // Ticks taken so far, from 1.
  uint64_t m_nTick NL_GUARDED_BY(m_csResults);
  // Entries whose results all went to the purge list, in that order.
  CCookieResults* m_pRetiringFirst NL_GUARDED_BY(m_csResults);
  CCookieResults* m_pRetiringLast NL_GUARDED_BY(m_csResults);
  CCriticalSection m_csResults;
  CPeriodicWorker* m_pWorker;     // owned; null without a purge worker
  CCookieList* const m_pCookies;  // borrowed
  CRKLog* const m_pLog;           // borrowed
};

#endif  // NORLEN_QUERY_QUERY_STORE_H_
