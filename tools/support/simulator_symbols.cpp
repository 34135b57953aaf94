#include "simulator_symbols.h"

#include <algorithm>
#include <vector>

#include <windows.h>

#ifndef NORLEN_MESSAGING_MODULE
#error "the build defines NORLEN_MESSAGING_MODULE"
#endif

namespace {

typedef int(WINAPI* SymbolsFn)(char* buffer, int size);

// Holds a reference on the messaging library while its function is called, so that the library
// cannot go away under the call; released when the object goes.
class SymbolsLookup {
 public:
  SymbolsLookup() : m_hModule(LoadLibraryA(NORLEN_MESSAGING_MODULE)) {
    if (m_hModule == nullptr) return;
    // Through a plain function pointer first: a FARPROC converts to another function type only so.
    m_pfnSymbols = reinterpret_cast<SymbolsFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(m_hModule, "PlexomSim_Symbols")));
  }
  SymbolsLookup(const SymbolsLookup&) = delete;
  SymbolsLookup& operator=(const SymbolsLookup&) = delete;
  ~SymbolsLookup() {
    if (m_hModule != nullptr) FreeLibrary(m_hModule);
  }

  SymbolsFn Function() const { return m_pfnSymbols; }

 private:
  HMODULE m_hModule;
  SymbolsFn m_pfnSymbols = nullptr;
};

}  // namespace

bool SimulatorPresent() { return SymbolsLookup().Function() != nullptr; }

std::string SimulatorSymbolList() {
  const SymbolsLookup lookup;
  const SymbolsFn pfnSymbols = lookup.Function();
  if (pfnSymbols == nullptr) return std::string();
  std::vector<char> buffer(256);
  int nLength = pfnSymbols(buffer.data(), static_cast<int>(buffer.size()));
  if (nLength >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<std::size_t>(nLength) + 1);
    nLength = pfnSymbols(buffer.data(), static_cast<int>(buffer.size()));
  }
  if (nLength <= 0) return std::string();
  // Cut to what the buffer holds, should the list have grown between the two calls.
  return std::string(buffer.data(), std::min(static_cast<std::size_t>(nLength), buffer.size() - 1));
}
