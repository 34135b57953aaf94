#include "core/norlen_app.h"

#include "core/msg_client.h"
#include "platform/guarded.h"
#include "platform/module.h"
#include "result/record_buffers.h"

// Built in this order and destroyed in the reverse one: theApp, theLog, then the unload guard
// (which makes the record buffer keeper while it is built).
CNorlenApp theApp;
CRKLog theLog;

namespace {

// Ends a messaging client that the program left running when the module is unloaded, and stops
// the purge worker. It is destroyed first, while theLog still exists, so that no notification
// (and no log line of one) reaches the module's code once it is gone. What those threads use
// must outlast it: theApp and theLog are built before it, and the keeper of large record
// buffers, which a thread parsing a large answer or a purge tick touches, is made while it is
// built, so every one of them is destroyed after it. At process exit on Windows the library's
// threads are already gone: nothing may be waited for, and the process takes everything with it.
class CUnloadGuard {
 public:
  CUnloadGuard() noexcept { OpenRecordBuffers(); }
  CUnloadGuard(const CUnloadGuard&) = delete;
  CUnloadGuard& operator=(const CUnloadGuard&) = delete;
  ~CUnloadGuard() {
    if (ModuleIsProcessExiting()) return;
    theApp.Shutdown();
  }
};

CUnloadGuard theUnloadGuard;

}  // namespace

// The store keeps the addresses of the cookie list and the log only; both are built before the
// first completion can arrive.
CNorlenApp::CNorlenApp() noexcept
    : CWinApp(nullptr), m_pMsgClient(nullptr), m_queryStore(&m_cookieList, &theLog) {}

CNorlenApp::~CNorlenApp() = default;

int CNorlenApp::Startup() noexcept {
  CMsgClient* pClient = Guarded<CMsgClient*>(
      nullptr, [&] { return new CMsgClient(&m_cookieList, &m_queryStore, &m_textIds); });
  if (pClient == nullptr) return 0;
  m_pMsgClient = pClient;
  return m_queryStore.StartPurge();
}

void CNorlenApp::Shutdown() noexcept {
  if (m_pMsgClient != nullptr) {
    delete m_pMsgClient;
    m_pMsgClient = nullptr;
  }
  m_queryStore.StopPurge();
}
