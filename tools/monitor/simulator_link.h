// The simulator's control functions, found at run time: the monitor must also start beside the
// real messaging library, which has none of them.
#ifndef NORLEN_TOOLS_MONITOR_SIMULATOR_LINK_H_
#define NORLEN_TOOLS_MONITOR_SIMULATOR_LINK_H_

#include <string>
#include <vector>

#include "options.h"
#include "platform/win.h"

// The messaging library's module as the loader knows it (NORLEN_MESSAGING_MODULE, from the
// build: "Plexom.dll" on Windows, the stand-in's file name on Linux).
class SimulatorLink {
 public:
  // Takes a reference on the messaging library (already in the process, as Norlen needs it) and
  // looks the functions up. Absent functions or library leave Present() false.
  SimulatorLink();
  SimulatorLink(const SimulatorLink&) = delete;
  SimulatorLink& operator=(const SimulatorLink&) = delete;
  ~SimulatorLink();

  // True when the library has the simulator's functions.
  bool Present() const { return m_pfnSymbols != nullptr; }

  // The simulator's market ("ID:KEY,...") as keys to add; empty without the simulator. Entries
  // that do not fit an identifier of 8 and a key of 16 characters are left out.
  std::vector<KeySpec> DefaultSymbols() const;

 private:
  typedef int(WINAPI* SymbolsFn)(char* buffer, int size);
  HMODULE m_hModule = nullptr;
  SymbolsFn m_pfnSymbols = nullptr;
};

#endif  // NORLEN_TOOLS_MONITOR_SIMULATOR_LINK_H_
