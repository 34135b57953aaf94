// Queries: send, cancel, read the answer, hand it back. Each export checks its arguments, then
// takes the steps of its call in order; the cookie list and the store are reached through
// theApp.Queries(), and every read of a stored result is one copy that the store makes under its
// own lock.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "counters/counters.h"
#include "norlen.h"
#include "platform/guarded.h"
#include "platform/vendor_call.h"
#include "query/request_text.h"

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

// The request's parameters, in their order: BID, Key, TradeDate, ResetSeed, RecCount.
void AddQueryParams(const MSGParamQuery& param, CStringArray* pParams) {
  pParams->Add(FieldText(param.BID, sizeof(param.BID)));
  pParams->Add(FieldText(param.Key, sizeof(param.Key)));
  pParams->Add(Decimal(param.TradeDate));
  pParams->Add(Decimal(param.ResetSeed));
  pParams->Add(Decimal(param.RecCount));
}

int LogCookie(unsigned long cookie) noexcept { return static_cast<int>(cookie); }

}  // namespace

extern "C" {

NORLEN_API int NORLEN_CALL QZMQuery(MSGParamQuery* param, unsigned long* cookie) {
  if (param == nullptr || cookie == nullptr) return 0;
  return Guarded(0, [&] {
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    CStringArray params;
    AddQueryParams(*param, &params);
    const CString request = BuildRequest(0, params);
    const unsigned long nCookie = pClient->NewCookie();
    *cookie = nCookie;
    // Registered before the library sees the request, so an answer that arrives while
    // ExecReq still runs is accepted.
    theApp.Queries().cookies.Add(nCookie);
    VendorCall([&] {
      theLog(CRKLog::LvlTrace)
          .Write("QZMQuery: cookie=%d BID=%s Key=%s TradeDate=%d ResetSeed=%d RecCount=%d",
                 LogCookie(*cookie), params[0].GetString(), params[1].GetString(),
                 static_cast<int>(param->TradeDate), static_cast<int>(param->ResetSeed),
                 static_cast<int>(param->RecCount));
    });
    CountOne(NorlenCounters().m_nQueriesSent);
    return pClient->ExecReq(nCookie, request);
  });
}

NORLEN_API int NORLEN_CALL QZMCancel(unsigned long cookie) {
  return Guarded(0, [&] {
    if (!theApp.Queries().cookies.Remove(cookie)) return 0;
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    VendorCall([&] { theLog(CRKLog::LvlTrace).Write("QZMCancel: cookie=%d", LogCookie(cookie)); });
    return pClient->CancelReq(cookie);
  });
}

NORLEN_API int NORLEN_CALL QZMGetInterfaceQuery(unsigned long cookie, IMSGData** ppData) {
  if (ppData == nullptr) return 0;
  return Guarded(0, [&] {
    CQueryStore::CServed served;
    if (!theApp.Queries().store.Find(cookie, &served)) return 0;
    *ppData = served.pData;
    VendorCall([&] {
      theLog(CRKLog::LvlTrace)
          .Write("QZMGetInterfaceQuery: cookie=%d Rebuild=%c RecCount=%d Count=%d",
                 LogCookie(cookie), static_cast<int>(served.chRebuild), served.nRecCount,
                 served.nCount);
    });
    return 1;
  });
}

NORLEN_API int NORLEN_CALL QZMRelease(unsigned long cookie) {
  return Guarded(0, [&] {
    if (!theApp.Queries().store.MarkReleased(cookie)) return 0;
    if (!theApp.Queries().cookies.Remove(cookie)) return 0;
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr) return 0;
    VendorCall([&] { theLog(CRKLog::LvlTrace).Write("QZMRelease: cookie=%d", LogCookie(cookie)); });
    return pClient->ReleaseReq(cookie);
  });
}

// Our addition: a query's answer by cookie without IMSGData, for clients whose language cannot
// make the method calls of a C++ interface (on 32-bit Windows they are __thiscall). The store's
// copies neither throw nor allocate, so these two need no Guarded.
NORLEN_API int NORLEN_CALL QZMGetQueryInfo(unsigned long cookie, NorlenQueryInfo* pInfo,
                                           int nSize) {
  if (pInfo == nullptr || nSize <= 0) return 0;
  const std::size_t nFill = static_cast<std::size_t>(nSize) < sizeof(NorlenQueryInfo)
                                ? static_cast<std::size_t>(nSize)
                                : sizeof(NorlenQueryInfo);
  return theApp.Queries().store.CopyInfo(cookie, pInfo, nFill);
}

NORLEN_API int NORLEN_CALL QZMGetQueryRecords(unsigned long cookie, unsigned char* pBuffer,
                                              int nSize) {
  if (nSize < 0) return 0;
  return theApp.Queries().store.CopyRecords(cookie, pBuffer, static_cast<unsigned long>(nSize));
}

}  // extern "C"
