/*
 * Keeps the set of cookies in an id table with 32-bit keys, screening out wider values before each
 * cast.
 */
#include "query/cookie_list.h"

namespace {
constexpr unsigned long kLargestCookie = 0xFFFFFFFFul;
}  // namespace

int CCookieList::Add(unsigned long cookie) {
  CSingleLock lock(&m_csCookies);
  if (cookie <= kLargestCookie && !m_cookies.Contains(static_cast<uint32_t>(cookie))) {
    m_cookies.Add(static_cast<uint32_t>(cookie));
  }
  // A duplicate or a cookie too large to hold also gives 1, so the result does not tell whether
  // anything was added.
  return 1;
}

int CCookieList::Remove(unsigned long cookie) noexcept {
  // Without this check the cast would cut 0x100000005 down to 5 and remove another query's cookie.
  if (cookie > kLargestCookie) return 0;
  CSingleLock lock(&m_csCookies);
  return m_cookies.Remove(static_cast<uint32_t>(cookie)) ? 1 : 0;
}

int CCookieList::Contains(unsigned long cookie) noexcept {
  if (cookie > kLargestCookie) return 0;
  CSingleLock lock(&m_csCookies);
  return m_cookies.Contains(static_cast<uint32_t>(cookie)) ? 1 : 0;
}

int CCookieList::Count() noexcept {
  CSingleLock lock(&m_csCookies);
  return m_cookies.GetCount();
}

uint32_t CCookieList::FirstFreeCookie(uint32_t dwFrom) noexcept {
  CSingleLock lock(&m_csCookies);
  uint32_t dwCookie = dwFrom;
  // One more step than there are cookies held always finds a free one.
  for (int n = m_cookies.GetCount(); n > 0 && m_cookies.Contains(dwCookie); --n) {
    // Wraps to 1, skipping 0: with 0xFFFFFFFF and 1 held, a search from 0xFFFFFFFF gives 2.
    dwCookie = dwCookie < kLargestCookie ? dwCookie + 1 : 1;
  }
  return dwCookie;
}
