// The sink's seventh operation: the answer to a query becomes a stored result, announced with
// WM_QZREQNOTIFY. It never uses the ring and never counts as activity.
#include <cstdint>

#include "counters/counters.h"
#include "core/norlen_app.h"
#include "notify/msg_notify_sink.h"
#include "result/query_result.h"

long CMsgNotifySink::OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                                 unsigned long length) {
  try {
    if (!theApp.m_cookieList.Contains(cookie)) {
      CountOne(NorlenCounters().m_nCompletionsIgnored);
      return 1;
    }
    if (status != 0) {
      CountOne(NorlenCounters().m_nCompletionsFailed);
      return 0;
    }
    CQueryResult* pResult = theApp.m_queryStore.CreateResult(cookie, status);
    if (pResult == nullptr) return 0;
    if (pResult->IsReleased()) {
      // Released on another thread before it was filled: let the purge have it.
      theApp.m_queryStore.MarkParsed(pResult);
      return 0;
    }
    pResult->Parse(value, data, length);
    // From here on the result is complete; the purge may take it once it is released.
    theApp.m_queryStore.MarkParsed(pResult);
    theLog(CRKLog::LvlTrace).Write("Req Notify: cookie=%d", static_cast<int>(cookie));
    CountOne(NorlenCounters().m_nCompletionsAccepted);
    Post(WM_QZREQNOTIFY, static_cast<WPARAM>(value), static_cast<LPARAM>(cookie));
    return 0;
  } catch (CException* e) {
    e->Delete();
    return 0;
  } catch (...) {
    return 0;
  }
}
