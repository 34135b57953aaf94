#include "simulator_symbols.h"

#include <algorithm>
#include <vector>

#include "plexom_sim.h"

std::string SimulatorSymbolList() {
  std::vector<char> buffer(256);
  int nLength = PlexomSim_Symbols(buffer.data(), static_cast<int>(buffer.size()));
  if (nLength >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<std::size_t>(nLength) + 1);
    nLength = PlexomSim_Symbols(buffer.data(), static_cast<int>(buffer.size()));
  }
  if (nLength <= 0) return std::string();
  // Cut to what the buffer holds, should the list have grown between the two calls.
  return std::string(buffer.data(), std::min(static_cast<std::size_t>(nLength), buffer.size() - 1));
}
