// Queries: send, cancel, read the answer, hand it back.
#include <cstring>

#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "counters/counters.h"
#include "norlen.h"
#include "platform/guarded.h"
#include "platform/vendor_call.h"
#include "query/request_text.h"
#include "result/query_result.h"

namespace {

// A text field of the query record, read only within its own bytes: a field without its NUL
// ends at the field's end.
CString FieldText(const char* pField, std::size_t nWidth) {
  const void* pZero = std::memchr(pField, 0, nWidth);
  const std::size_t nLength =
      pZero == nullptr ? nWidth
                       : static_cast<std::size_t>(static_cast<const char*>(pZero) - pField);
  return CString(pField, static_cast<int>(nLength));
}

CString Decimal(int32_t nValue) {
  CString text;
  text.Format("%d", static_cast<int>(nValue));
  return text;
}

int LogCookie(unsigned long cookie) noexcept { return static_cast<int>(cookie); }

}  // namespace

extern "C" {

NORLEN_API int NORLEN_CALL QZMQuery(MSGParamQuery* param, unsigned long* cookie) {
  if (param == nullptr || cookie == nullptr) return 0;
  return Guarded(0, [&] {
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    const CString bid = FieldText(param->BID, sizeof(param->BID));
    const CString key = FieldText(param->Key, sizeof(param->Key));
    CStringArray params;
    params.Add(bid);
    params.Add(key);
    params.Add(Decimal(param->TradeDate));
    params.Add(Decimal(param->ResetSeed));
    params.Add(Decimal(param->RecCount));
    const CString request = BuildRequest(0, params);
    const unsigned long nCookie = pClient->NewCookie();
    *cookie = nCookie;
    // Registered before the library sees the request, so an answer that arrives while
    // ExecReq still runs is accepted.
    theApp.m_cookieList.Add(nCookie);
    VendorCall([&] {
      theLog(CRKLog::LvlTrace)
          .Write("QZMQuery: cookie=%d BID=%s Key=%s TradeDate=%d ResetSeed=%d RecCount=%d",
                 LogCookie(*cookie), bid.GetString(), key.GetString(),
                 static_cast<int>(param->TradeDate), static_cast<int>(param->ResetSeed),
                 static_cast<int>(param->RecCount));
    });
    CountOne(NorlenCounters().m_nQueriesSent);
    return pClient->ExecReq(nCookie, request);
  });
}

NORLEN_API int NORLEN_CALL QZMCancel(unsigned long cookie) {
  return Guarded(0, [&] {
    if (!theApp.m_cookieList.Remove(cookie)) return 0;
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    VendorCall([&] { theLog(CRKLog::LvlTrace).Write("QZMCancel: cookie=%d", LogCookie(cookie)); });
    return pClient->CancelReq(cookie);
  });
}

NORLEN_API int NORLEN_CALL QZMGetInterfaceQuery(unsigned long cookie, IMSGData** ppData) {
  if (ppData == nullptr) return 0;
  return Guarded(0, [&] {
    CQueryResult* pResult = theApp.m_queryStore.Find(cookie);
    if (pResult == nullptr) return 0;
    IMSGData* pData = pResult;
    *ppData = pData;
    const int nCount = pData->GetCount();
    const int nRecCount = pData->GetRecCount();
    const char chRebuild = pData->GetRebuild();
    VendorCall([&] {
      theLog(CRKLog::LvlTrace)
          .Write("QZMGetInterfaceQuery: cookie=%d Rebuild=%c RecCount=%d Count=%d",
                 LogCookie(cookie), static_cast<int>(chRebuild), nRecCount, nCount);
    });
    return 1;
  });
}

NORLEN_API int NORLEN_CALL QZMRelease(unsigned long cookie) {
  return Guarded(0, [&] {
    if (!theApp.m_queryStore.MarkReleased(cookie)) return 0;
    if (!theApp.m_cookieList.Remove(cookie)) return 0;
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    VendorCall([&] { theLog(CRKLog::LvlTrace).Write("QZMRelease: cookie=%d", LogCookie(cookie)); });
    return pClient->ReleaseReq(cookie);
  });
}

}  // extern "C"
