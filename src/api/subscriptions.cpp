// The six subscription calls: thin pass-throughs on the caller's thread.
#include <cstdint>

#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "norlen.h"
#include "platform/guarded.h"
#include "platform/status.h"
#include "platform/vendor_call.h"

namespace {

// The library's application object, or null before a successful start.
CCApplication* App() noexcept {
  CMsgClient* pClient = theApp.m_pMsgClient;
  return pClient == nullptr ? nullptr : pClient->m_pApp;
}

// Only the low 16 bits of the client's mode reach the library.
short LibraryMode(int nMode) noexcept {
  return static_cast<short>(static_cast<uint16_t>(static_cast<unsigned>(nMode) & 0xFFFFu));
}

// A status in lower-case hexadecimal as its 32-bit form: -1 is ffffffff.
unsigned StatusBits(long nStatus) noexcept {
  return static_cast<unsigned>(static_cast<uint32_t>(nStatus));
}

void LogError(const CString& message) {
  VendorCall([&] { theLog(CRKLog::LvlError).Write("%s", message.GetString()); });
}

// One of the library's void operations on a symbol, its status unread. The texts are made
// before the call, so nothing of ours is left to clean up if the library throws.
void CallForSymbol(long (CCApplication::*pfnOp)(const CString&, const CString&), const char* pszID,
                   const char* pszKey) noexcept {
  GuardedVoid([&] {
    CCApplication* pApp = App();
    if (pApp == nullptr) return;
    const CString id(pszID);
    const CString key(pszKey);
    VendorCall([&] { (pApp->*pfnOp)(id, key); });
  });
}

}  // namespace

extern "C" {

NORLEN_API int NORLEN_CALL QZMsgConnect(const char* pszID, int nMode) {
  return Guarded(0, [&] {
    CCApplication* pApp = App();
    if (pApp == nullptr) return 0;
    const CString id(pszID);
    const long nStatus = VendorCall([&] { return pApp->MsgConnect(id, LibraryMode(nMode)); });
    if (StatusOk(nStatus)) return 1;
    CString message;
    message.Format("QZMsgConnect Error:%x ID=%s Mode=%d", StatusBits(nStatus), id.GetString(),
                   nMode);
    LogError(message);
    return 0;
  });
}

NORLEN_API void NORLEN_CALL QZMsgDisconnect(const char* pszID) {
  GuardedVoid([&] {
    CCApplication* pApp = App();
    if (pApp == nullptr) return;
    const CString id(pszID);
    VendorCall([&] { pApp->MsgDisconnect(id); });
  });
}

NORLEN_API int NORLEN_CALL QZAddMsg(const char* pszID, const char* pszKey, int nMode) {
  return Guarded(0, [&] {
    CCApplication* pApp = App();
    if (pApp == nullptr) return 0;
    const CString id(pszID);
    const CString key(pszKey);
    const long nStatus = VendorCall([&] { return pApp->AddMsg(id, key, LibraryMode(nMode)); });
    if (StatusOk(nStatus)) return 1;
    CString message;
    message.Format("QZAddMsg Error:%x ID=%s Key=%s Mode=%d", StatusBits(nStatus), id.GetString(),
                   key.GetString(), nMode);
    LogError(message);
    return 0;
  });
}

NORLEN_API void NORLEN_CALL QZRemoveMsg(const char* pszID, const char* pszKey) {
  CallForSymbol(&CCApplication::RemoveMsg, pszID, pszKey);
}

NORLEN_API void NORLEN_CALL QZMsgClearBuffer(const char* pszID, const char* pszKey) {
  CallForSymbol(&CCApplication::ClearBuffer, pszID, pszKey);
}

NORLEN_API void NORLEN_CALL QZMsgUpdateData(const char* pszID, const char* pszKey) {
  CallForSymbol(&CCApplication::UpdateData, pszID, pszKey);
}

}  // extern "C"
