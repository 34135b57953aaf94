/*
 * Holds registrations in a list, so a Registration pointer stays valid while others are added or
 * erased.
 */
#include "registry.h"

namespace plexom {

long Registry::Add(IIQZMsgNotify* pSink) {
  // After 0x7FFFFFFF the numbering restarts at 1, so 0 and negative numbers are not given out.
  const long nId = m_nLastId < 0x7FFFFFFF ? m_nLastId + 1 : 1;
  m_registrations.push_back(Registration{nId, pSink, false, 0, false});
  // Stored only after push_back succeeds, so a failed add uses up no number.
  m_nLastId = nId;
  return nId;
}

Registration* Registry::FindActive(long nId) noexcept {
  for (Registration& registration : m_registrations) {
    if (registration.nId == nId && !registration.bRemoved) return &registration;
  }
  return nullptr;
}

Registration* Registry::Latest() noexcept {
  for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
    if (!it->bRemoved) return &*it;
  }
  return nullptr;
}

void Registry::Erase(Registration* pRegistration) noexcept {
  for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
    // Matches by address, not by number; a pointer that is not in the list changes nothing.
    if (&*it == pRegistration) {
      m_registrations.erase(it);
      return;
    }
  }
}

int Registry::ActiveCount() const noexcept {
  int nCount = 0;
  for (const Registration& registration : m_registrations) nCount += registration.bRemoved ? 0 : 1;
  return nCount;
}

}  // namespace plexom
