// The completion of a request: the answer to a query becomes a stored result. The sink forwards
// it here and announces a stored result with WM_QZREQNOTIFY; it never uses the ring and never
// counts as activity.
#include "counters/counters.h"
#include "platform/guarded.h"
#include "platform/vendor_call.h"
#include "query/cookie_list.h"
#include "query/query_store.h"
#include "result/query_result.h"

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
