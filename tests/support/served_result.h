// The result a client is handed for a cookie, through the store's one read (what
// QZMGetInterfaceQuery gets), for tests that then look at that result itself.
#ifndef NORLEN_TESTS_SUPPORT_SERVED_RESULT_H_
#define NORLEN_TESTS_SUPPORT_SERVED_RESULT_H_

#include "query/query_store.h"
#include "result/query_result.h"

// The served result of the cookie, or null when the store serves none.
inline CQueryResult* Served(CQueryStore& store, unsigned long cookie) {
  CQueryStore::CServed served = {};
  if (!store.Find(cookie, &served)) return nullptr;
  // The store serves only the results it made.
  return static_cast<CQueryResult*>(served.pData);
}

#endif  // NORLEN_TESTS_SUPPORT_SERVED_RESULT_H_
