#include "core/msg_client.h"

#include "counters/counters.h"
#include "platform/ansi.h"
#include "platform/guarded.h"
#include "platform/status.h"
#include "platform/vendor_call.h"

CMsgClient::CMsgClient(CCookieList* pCookies, CQueryStore* pQueries, CTextIds* pTextIds) noexcept
    : m_pApp(nullptr),
      m_pSink(nullptr),
      m_nNotifyId(0),
      m_nInitParam(0),
      m_hWnd(nullptr),
      m_dwCookie(0),
      m_pCookies(pCookies),
      m_pQueries(pQueries),
      m_pTextIds(pTextIds) {}

CMsgClient::~CMsgClient() {
  DestroySink();
  DestroyApp();
}

void CMsgClient::DestroyApp() noexcept {
  GuardedVoid([&] { DeleteVendorObject(m_pApp); });
  m_pApp = nullptr;
}

int CMsgClient::Init(HWND hWnd, int nInitParam, const char* pszInitText,
                     const char* /*pszInitText2*/) noexcept {
  m_nInitParam = nInitParam;
  m_hWnd = hWnd;
  const bool bLoaded = Guarded(false, [&] {
    m_strInitText = pszInitText;
    m_pApp = NewVendorObject<CCApplication>();
    return StatusOk(VendorCall([&] { return m_pApp->Load(); }));
  });
  // Nothing is registered unless the sink was made, so the application object goes alone.
  if (!bLoaded || !RegisterNewSink()) {
    DestroyApp();
    return 0;
  }
  return 1;
}

void CMsgClient::DestroySink() noexcept {
  if (m_pSink == nullptr) return;
  if (m_pApp != nullptr) {
    const bool bRemoved = Guarded(false, [&] {
      VendorCall([&] { m_pApp->RemoveNotifyInProc(m_nNotifyId); });
      return true;
    });
    if (!bRemoved) {
      // The library threw instead of returning, so it may still call the sink: it is left to
      // the library, ring and all, rather than freed under a call.
      m_pSink = nullptr;
      m_nNotifyId = 0;
      return;
    }
  }
  m_pSink->ReleaseRing();
  delete m_pSink;
  m_pSink = nullptr;
  m_nNotifyId = 0;
}

bool CMsgClient::RegisterNewSink() noexcept {
  m_pSink =
      Guarded<CMsgNotifySink*>(nullptr, [&] { return new CMsgNotifySink(m_pQueries, m_pTextIds); });
  if (m_pSink == nullptr) return false;
  m_pSink->Init(m_hWnd);
  m_nNotifyId = 0;
  const bool bAdded = Guarded(false, [&] {
    VendorCall([&] { m_pApp->AddNotifyInProc(m_pSink, &m_nNotifyId); });
    return true;
  });
  if (!bAdded) {
    // The library threw: a number it wrote is unregistered before the sink goes, so it calls
    // no sink that is gone.
    DestroySink();
    return false;
  }
  return true;
}

void CMsgClient::CheckConnect() noexcept {
  if (m_pApp == nullptr) return;
  // Without a sink (the replacement could not be made last time: memory ran out) one is made
  // at once; otherwise the client would never hear from the library again.
  if (m_pSink != nullptr) {
    if (m_pSink->TestAndClearAlive()) return;
    DestroySink();
  }
  if (RegisterNewSink()) CountOne(NorlenCounters().m_nSinkRegistrations);
}

CCMsgSymbol* CMsgClient::GetSymbol(const CString& id, const CString& key, long* pStatus) {
  CCMsgSymbol* pSymbol = nullptr;
  const long nStatus = VendorCall([&] { return m_pApp->GetSymbol(id, key, &pSymbol); });
  if (pStatus != nullptr) *pStatus = nStatus;
  return StatusOk(nStatus) ? pSymbol : nullptr;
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
    uint32_t dwSeen;
    {
      CSingleLock lock(&m_csCookie);
      dwSeen = m_dwCookie;
    }
    // The first cookie after the counter that neither the list nor the store holds: each is
    // asked for its first free cookie from where the other one stopped, until they agree. Asked
    // outside the counter's lock: no two locks are ever held together.
    uint32_t dwCookie = dwSeen < 0xFFFFFFFFu ? dwSeen + 1 : 1;
    for (;;) {
      const uint32_t dwNotListed = m_pCookies->FirstFreeCookie(dwCookie);
      dwCookie = m_pQueries->FirstFreeCookie(dwNotListed);
      if (dwCookie == dwNotListed) break;
    }
    CSingleLock lock(&m_csCookie);
    // Another thread took a cookie meanwhile: the search starts again from its one, so no two
    // threads are ever handed the same cookie.
    if (m_dwCookie != dwSeen) continue;
    m_dwCookie = dwCookie;
    return dwCookie;
  }
}

int CMsgClient::ExecReq(unsigned long cookie, const CString& request) {
  if (m_pApp == nullptr) return 0;
  const CString text = AnsiRoundTrip(request);
  return StatusOk(VendorCall([&] { return m_pApp->ExecReq(text, cookie); })) ? 1 : 0;
}

int CMsgClient::CancelReq(unsigned long cookie) {
  if (m_pApp == nullptr) return 0;
  return StatusOk(VendorCall([&] { return m_pApp->CancelReq(cookie); })) ? 1 : 0;
}

int CMsgClient::ReleaseReq(unsigned long cookie) {
  if (m_pApp == nullptr) return 0;
  return StatusOk(VendorCall([&] { return m_pApp->ReleaseReq(cookie); })) ? 1 : 0;
}
