/*
 * Takes a counted reference on the messaging module, looks up one exported function and parses the
 * comma-separated list it returns into key specs. A null m_pfnSymbols covers both a missing module
 * and a missing export.
 */
#include "simulator_link.h"

#include <algorithm>

#ifndef NORLEN_MESSAGING_MODULE
#error "the build defines NORLEN_MESSAGING_MODULE"
#endif

SimulatorLink::SimulatorLink() {
  m_hModule = LoadLibraryA(NORLEN_MESSAGING_MODULE);
  if (m_hModule == nullptr) return;
  // Through a plain function pointer first: a FARPROC converts to another function type only so.
  m_pfnSymbols = reinterpret_cast<SymbolsFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(m_hModule, "PlexomSim_Symbols")));
}

SimulatorLink::~SimulatorLink() {
  if (m_hModule != nullptr) FreeLibrary(m_hModule);
}

std::vector<KeySpec> SimulatorLink::DefaultSymbols() const {
  std::vector<KeySpec> keys;
  if (m_pfnSymbols == nullptr) return keys;
  std::vector<char> buffer(256);
  int nLength = m_pfnSymbols(buffer.data(), static_cast<int>(buffer.size()));
  // A length that fills the buffer may mean a cut list: 300 leads to 301 bytes and a second call.
  if (nLength >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<std::size_t>(nLength) + 1);
    nLength = m_pfnSymbols(buffer.data(), static_cast<int>(buffer.size()));
  }
  if (nLength <= 0) return keys;
  // The clamp keeps the copy inside the buffer if the second call reports a still greater length.
  const std::string list(buffer.data(),
                         std::min(static_cast<std::size_t>(nLength), buffer.size() - 1));
  std::size_t nStart = 0;
  while (nStart <= list.size()) {
    // With no comma left, the end of the list closes the entry: "A,B" gives starts 0 and 2, then
    // 4, which is past size 3.
    const std::size_t nComma = std::min(list.find(',', nStart), list.size());
    KeySpec wanted;
    if (ParseKeySpec(list.substr(nStart, nComma - nStart), &wanted).empty()) keys.push_back(wanted);
    nStart = nComma + 1;
  }
  return keys;
}
