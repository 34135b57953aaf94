#include "query/cookie_list.h"

#include <cstdint>

namespace {
constexpr unsigned long kLargestCookie = 0xFFFFFFFFul;
}  // namespace

int CCookieList::IndexOf(unsigned long cookie) const noexcept {
  for (int i = 0; i < m_arCookies.GetSize(); ++i) {
    if (m_arCookies[i] == cookie) return i;
  }
  return -1;
}

int CCookieList::Add(unsigned long cookie) {
  CSingleLock lock(&m_csCookies);
  if (cookie <= kLargestCookie && IndexOf(cookie) < 0) {
    m_arCookies.Add(static_cast<uint32_t>(cookie));
  }
  return 1;
}

int CCookieList::Remove(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csCookies);
  const int nIndex = IndexOf(cookie);
  if (nIndex < 0) return 0;
  m_arCookies.RemoveAt(nIndex);
  return 1;
}

int CCookieList::Contains(unsigned long cookie) noexcept {
  CSingleLock lock(&m_csCookies);
  return IndexOf(cookie) >= 0 ? 1 : 0;
}

int CCookieList::Count() noexcept {
  CSingleLock lock(&m_csCookies);
  return m_arCookies.GetSize();
}
