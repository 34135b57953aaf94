#include "core/msg_client.h"

#include "counters/counters.h"
#include "core/norlen_app.h"
#include "platform/ansi.h"

CMsgClient::CMsgClient() noexcept
    : m_pApp(nullptr),
      m_pSink(nullptr),
      m_nNotifyId(0),
      m_nInitParam(0),
      m_hWnd(nullptr),
      m_dwCookie(0) {}

CMsgClient::~CMsgClient() {
  if (m_pSink != nullptr) {
    if (m_pApp != nullptr) m_pApp->RemoveNotifyInProc(m_nNotifyId);
    m_pSink->ReleaseRing();
    delete m_pSink;
  }
  m_pSink = nullptr;
  delete m_pApp;
  m_pApp = nullptr;
}

int CMsgClient::Init(HWND hWnd, int nInitParam, const char* pszInitText,
                     const char* /*pszInitText2*/) noexcept {
  m_nInitParam = nInitParam;
  m_hWnd = hWnd;
  try {
    m_strInitText = pszInitText;
    m_pApp = new CCApplication;
    if (m_pApp->Load() < 0) {
      delete m_pApp;
      m_pApp = nullptr;
      return 0;
    }
    m_pSink = new CMsgNotifySink(&theApp.m_textIds);
    m_pSink->Init(m_hWnd);
    m_pApp->AddNotifyInProc(m_pSink, &m_nNotifyId);
    return 1;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // Only the allocations above can throw, and nothing was registered before them.
  delete m_pApp;
  m_pApp = nullptr;
  DestroySink();
  return 0;
}

void CMsgClient::DestroySink() noexcept {
  if (m_pSink != nullptr) {
    m_pSink->ReleaseRing();
    delete m_pSink;
  }
  m_pSink = nullptr;
  m_nNotifyId = 0;
}

bool CMsgClient::RegisterNewSink() noexcept {
  try {
    m_pSink = new CMsgNotifySink(&theApp.m_textIds);
  } catch (CException* e) {
    e->Delete();
    return false;
  } catch (...) {
    return false;
  }
  m_pSink->Init(m_hWnd);
  m_pApp->AddNotifyInProc(m_pSink, &m_nNotifyId);
  CountOne(NorlenCounters().m_nSinkRegistrations);
  return true;
}

void CMsgClient::CheckConnect() noexcept {
  if (m_pApp == nullptr) return;
  // The replacement could not be made last time (memory ran out): without this the client
  // would never hear from the library again.
  if (m_pSink == nullptr) {
    RegisterNewSink();
    return;
  }
  if (m_pSink->TestAndClearAlive()) return;
  m_pApp->RemoveNotifyInProc(m_nNotifyId);
  DestroySink();
  RegisterNewSink();
}

CCMsgSymbol* CMsgClient::GetSymbol(const CString& id, const CString& key, long* pStatus) {
  CCMsgSymbol* pSymbol = nullptr;
  const long nStatus = m_pApp->GetSymbol(id, key, &pSymbol);
  if (pStatus != nullptr) *pStatus = nStatus;
  return nStatus < 0 ? nullptr : pSymbol;
}

void CMsgClient::GetNotify(int nSlot, unsigned char* pBuffer, int* pKind) noexcept {
  if (m_pSink != nullptr) {
    m_pSink->GetNotify(nSlot, pBuffer, pKind);
  } else {
    CountOne(NorlenCounters().m_nPullsRefused);
  }
}

int CMsgClient::TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept {
  return m_pSink == nullptr ? 0 : m_pSink->TakeText(nId, pBuffer, nBufferSize);
}

int CMsgClient::GetTextLength(int nId) noexcept {
  return m_pSink == nullptr ? 0 : m_pSink->GetTextLength(nId);
}

unsigned long CMsgClient::NewCookie() noexcept {
  for (;;) {
    uint32_t dwCookie;
    {
      CSingleLock lock(&m_csCookie);
      m_dwCookie = m_dwCookie < 0xFFFFFFFFu ? m_dwCookie + 1 : 1;
      dwCookie = m_dwCookie;
    }
    // Checked outside the counter's lock: no two locks are ever held together.
    if (!theApp.m_cookieList.Contains(dwCookie) && !theApp.m_queryStore.HoldsCookie(dwCookie)) {
      return dwCookie;
    }
  }
}

int CMsgClient::ExecReq(unsigned long cookie, const CString& request) {
  if (m_pApp == nullptr) return 0;
  const CString text = AnsiRoundTrip(request);
  return m_pApp->ExecReq(text, cookie) >= 0 ? 1 : 0;
}

int CMsgClient::CancelReq(unsigned long cookie) {
  if (m_pApp == nullptr) return 0;
  return m_pApp->CancelReq(cookie) >= 0 ? 1 : 0;
}

int CMsgClient::ReleaseReq(unsigned long cookie) {
  if (m_pApp == nullptr) return 0;
  return m_pApp->ReleaseReq(cookie) >= 0 ? 1 : 0;
}
