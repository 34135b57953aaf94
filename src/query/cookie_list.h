// The cookies of queries that are still outstanding: issued by QZMQuery and neither cancelled
// nor released. The answer to a query is accepted only while its cookie is listed here.
#ifndef NORLEN_QUERY_COOKIE_LIST_H_
#define NORLEN_QUERY_COOKIE_LIST_H_

#include <cstdint>

#include "platform/afx.h"
#include "platform/id_table.h"
#include "platform/thread_annotations.h"

// Cookies, each at most once, found in a few steps however many are held (a client may leave
// tens of thousands outstanding). Cookies are 32-bit: where unsigned long is wider, a value
// above 0xFFFFFFFF is never held. Every operation takes the list's own lock for its whole run
// and calls nothing outside the list, so any thread may call any of them at any time.
class CCookieList {
 public:
  CCookieList() = default;
  CCookieList(const CCookieList&) = delete;
  CCookieList& operator=(const CCookieList&) = delete;
  virtual ~CCookieList() = default;

  // Adds the cookie unless it is held already. Returns 1. Throws CMemoryException* (and
  // leaves the list as it was) when the list cannot grow.
  int Add(unsigned long cookie);
  // Removes the cookie. 1 when it was held, else 0.
  int Remove(unsigned long cookie) noexcept;
  // 1 when the cookie is held, else 0.
  int Contains(unsigned long cookie) noexcept;
  // The number of cookies held.
  int Count() noexcept;
  // The first cookie from dwFrom on (dwFrom, dwFrom + 1, ... 0xFFFFFFFF, 1, 2, ...) that is not
  // held, found under one hold of the lock; never 0. dwFrom must not be 0.
  uint32_t FirstFreeCookie(uint32_t dwFrom) noexcept;

 private:
  struct CHeld {};

  CIdTable<CHeld> m_cookies NL_GUARDED_BY(m_csCookies);
  CCriticalSection m_csCookies;
};

#endif  // NORLEN_QUERY_COOKIE_LIST_H_
