// The one object that talks to the messaging library's application object: loads it, keeps a
// notification sink registered, issues query cookies and passes queries on.
#ifndef NORLEN_CORE_MSG_CLIENT_H_
#define NORLEN_CORE_MSG_CLIENT_H_

#include <cstdint>

#include "notify/msg_notify_sink.h"
#include "notify/text_ids.h"
#include "platform/afx.h"
#include "plexom.h"
#include "platform/win.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

class CMsgClient {
 public:
  // pCookies and pQueries are the module's outstanding cookies and query store, pTextIds its
  // text id counter, all borrowed: the new cookies are checked against the first two, and every
  // sink completes its requests through the store and draws its text ids from the counter. All
  // three must outlive the client (the module object owns them and the client).
  CMsgClient(CCookieList* pCookies, CQueryStore* pQueries, CTextIds* pTextIds) noexcept;
  CMsgClient(const CMsgClient&) = delete;
  CMsgClient& operator=(const CMsgClient&) = delete;
  // Unregisters and destroys the sink, then the application object.
  ~CMsgClient();

  // Loads the messaging library and registers a sink bound to hWnd. Returns 1, or 0 leaving
  // the client without application object and sink. No exception leaves it.
  int Init(HWND hWnd, int nInitParam, const char* pszInitText, const char* pszInitText2) noexcept;
  // Keeps the registration alive: when no notification set the sink's activity flag since the
  // previous check, registers a fresh sink; without a sink (the last replacement could not be
  // made) registers one at once. Does nothing without application object.
  void CheckConnect() noexcept;
  // A new snapshot of a symbol, or null; *pStatus gets the library's status.
  CCMsgSymbol* GetSymbol(const CString& id, const CString& key, long* pStatus);
  void GetNotify(int nSlot, unsigned char* pBuffer, int* pKind) noexcept;
  int TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept;
  int GetTextLength(int nId) noexcept;

  // The next cookie: 1, 2, … 4294967295, 1 …, skipping cookies that are still outstanding or
  // still name a stored result, so a new query is never handed an older query's result. The
  // skip costs a few steps per cookie skipped, each looked up once. Any client thread.
  unsigned long NewCookie() noexcept;
  // Pass a query on. 1 when the library's status is 0 or more; 0 when negative, and 0 without
  // an application object (nothing is sent then).
  int ExecReq(unsigned long cookie, const CString& request);
  int CancelReq(unsigned long cookie);
  int ReleaseReq(unsigned long cookie);

  CCApplication* m_pApp;
  CMsgNotifySink* m_pSink;
  long m_nNotifyId;
  int m_nInitParam;
  HWND m_hWnd;
  CString m_strInitText;
  uint32_t m_dwCookie NL_GUARDED_BY(m_csCookie);
  CCriticalSection m_csCookie;
  CCookieList* const m_pCookies;  // borrowed
  CQueryStore* const m_pQueries;  // borrowed
  CTextIds* const m_pTextIds;     // borrowed

 private:
  // Makes a sink bound to m_hWnd and registers it with the application object, which must
  // exist; false (no sink, nothing registered) when the sink cannot be made or the library
  // throws while it registers it.
  bool RegisterNewSink() noexcept;
  // Unregisters the sink (when there is an application object), frees its ring and destroys
  // it; afterwards there is no sink and no registration number. Without a sink, nothing. When
  // unregistering throws, the sink is let go without being destroyed.
  void DestroySink() noexcept;
  // Destroys the application object, if any; a destructor that throws is ignored.
  void DestroyApp() noexcept;
};

#endif  // NORLEN_CORE_MSG_CLIENT_H_
