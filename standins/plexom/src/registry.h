// The registered notification sinks, in registration order, with the number of calls under
// way into each. Not thread-safe: the engine guards it with its lock and waits on its own
// condition for a removed sink to become idle.
#ifndef PLEXOM_REGISTRY_H_
#define PLEXOM_REGISTRY_H_

#include <list>

#include "plexom.h"

namespace plexom {

struct Registration {
  long nId;
  IIQZMsgNotify* pSink;
  bool bRemoved;        // no new call may start
  int nInFlight;        // calls under way
  bool bEraseWhenIdle;  // removed during its own call: the last call out erases it
};

class Registry {
 public:
  // Adds the sink under the next registration number (1, 2, 3 ... for the life of the
  // process) and returns that number. Throws std::bad_alloc.
  long Add(IIQZMsgNotify* pSink);
  // The registration of nId that is not removed, or null.
  Registration* FindActive(long nId) noexcept;
  // The most recently registered sink that is not removed, or null.
  Registration* Latest() noexcept;
  // Forgets the registration; it must have no call under way.
  void Erase(Registration* pRegistration) noexcept;
  // Registrations that are not removed.
  int ActiveCount() const noexcept;

 private:
  std::list<Registration> m_registrations;
  long m_nLastId = 0;
};

}  // namespace plexom

#endif  // PLEXOM_REGISTRY_H_
