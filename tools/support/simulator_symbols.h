// The simulator's market as a list, for the tools that subscribe to it when their command line
// names nothing to watch.
#ifndef NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_
#define NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_

#include <string>

// PlexomSim_Symbols whole, whatever its length: "ID:KEY,ID:KEY,..." without the NUL; empty when
// the simulator names none. Any thread.
std::string SimulatorSymbolList();

#endif  // NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_
