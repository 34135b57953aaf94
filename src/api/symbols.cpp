// The six symbol-snapshot calls. The handle is the messaging library's snapshot object, which
// the client owns until QZReleaseMsgSymbol.
#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "norlen.h"
#include "platform/guarded.h"
#include "platform/status.h"
#include "platform/vendor_call.h"

namespace {
CCMsgSymbol* Symbol(void* hSymbol) noexcept { return static_cast<CCMsgSymbol*>(hSymbol); }
}  // namespace

extern "C" {

NORLEN_API void* NORLEN_CALL QZGetMsgSymbol(const char* pszID, const char* pszKey) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    CMsgClient* pClient = theApp.m_pMsgClient;
    if (pClient == nullptr || pClient->m_pApp == nullptr) return nullptr;
    return pClient->GetSymbol(CString(pszID), CString(pszKey), nullptr);
  });
}

// Each call on the handle is guarded as every call into the library is: what the library
// throws ends as the call's failure value.
NORLEN_API void NORLEN_CALL QZReleaseMsgSymbol(void* hSymbol) {
  // The library allocates the snapshot on the run time's heap, which is ours too: its destructor
  // runs in the library and the storage is freed here.
  GuardedVoid([&] { DeleteVendorObject(Symbol(hSymbol)); });
}

NORLEN_API long NORLEN_CALL QZGetMsgSymbolCount(void* hSymbol) {
  if (hSymbol == nullptr) return 0;
  long nCount = 0;
  return Guarded(0L, [&] {
    return StatusOk(VendorCall([&] { return Symbol(hSymbol)->GetCount(&nCount); })) ? nCount : 0;
  });
}

NORLEN_API long NORLEN_CALL QZGetMsgSymbolResetSeed(void* hSymbol) {
  if (hSymbol == nullptr) return 0;
  long nSeed = 0;
  return Guarded(0L, [&] {
    return StatusOk(VendorCall([&] { return Symbol(hSymbol)->GetResetSeed(&nSeed); })) ? nSeed : 0;
  });
}

NORLEN_API int NORLEN_CALL QZGetMsgSymbolHeader(void* hSymbol, MsgHeader* pHeader) {
  if (hSymbol == nullptr) return 0;
  return Guarded(0, [&] {
    return StatusOk(VendorCall([&] { return Symbol(hSymbol)->GetHeader(pHeader); })) ? 1 : 0;
  });
}

NORLEN_API long NORLEN_CALL QZGetMsgSymbolData(void* hSymbol, unsigned char** ppData, long* plOut,
                                               long lArg1, long lArg2) {
  if (hSymbol == nullptr) return 0;
  long nFirst = 0;
  long nSecond = 0;
  const long nStatus = Guarded(-1L, [&] {
    return VendorCall(
        [&] { return Symbol(hSymbol)->GetData(lArg1, lArg2, &nFirst, &nSecond, ppData); });
  });
  if (!StatusOk(nStatus)) return 0;
  if (nFirst == 0 || nSecond == 0) return 0;
  if (plOut != nullptr) *plOut = nFirst;
  return nSecond;
}

}  // extern "C"
