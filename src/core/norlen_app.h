// The module object and the module's logger: the two globals that live from load to unload.
#ifndef NORLEN_CORE_NORLEN_APP_H_
#define NORLEN_CORE_NORLEN_APP_H_

#include "notify/text_ids.h"
#include "platform/afx.h"
#include "vurer.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

class CMsgClient;

class CNorlenApp : public CWinApp {
 public:
  CNorlenApp() noexcept;
  ~CNorlenApp() override;

  // Creates a new messaging client (kept in m_pMsgClient) and starts the purge worker.
  // Returns 1, or 0 when the client could not be made (m_pMsgClient unchanged) or the worker
  // did not start. Client thread, while no other export runs.
  int Startup() noexcept;
  // Destroys the messaging client, if any, and stops the purge worker. Results and cookies
  // stay. Client thread, while no other export runs.
  void Shutdown() noexcept;

  // The two containers of the query road, as the query exports (and tests) reach them: both
  // live as long as the module object, across QZMFini and a later QZMInit.
  struct CQueries {
    CCookieList& cookies;  // the outstanding cookies
    CQueryStore& store;    // the answers that have arrived
  };
  CQueries Queries() noexcept { return CQueries{m_cookieList, m_queryStore}; }

  CMsgClient* m_pMsgClient;
  // The ids of kind-10 texts, for every sink of every messaging client: a message that names
  // a text of a sink that is gone never names a later text.
  CTextIds m_textIds;

 private:
  CQueryStore m_queryStore;
  CCookieList m_cookieList;
};

extern CNorlenApp theApp;
extern CRKLog theLog;

#endif  // NORLEN_CORE_NORLEN_APP_H_
