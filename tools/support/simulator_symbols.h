// The simulator's market as a list, for the tools that subscribe to it when their command line
// names nothing to watch. Its functions are looked up at run time in the messaging library that
// Norlen loads, so that a tool also starts beside a messaging library without them.
#ifndef NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_
#define NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_

#include <string>

// True when the messaging library (NORLEN_MESSAGING_MODULE, the name the loader knows it by) has
// the simulator's functions. Loads it if it is not yet in the process. Any thread.
bool SimulatorPresent();

// PlexomSim_Symbols whole, whatever its length: "ID:KEY,ID:KEY,..." without the NUL; empty when
// the simulator names none or the messaging library is not the simulator. Any thread.
std::string SimulatorSymbolList();

#endif  // NORLEN_TOOLS_SUPPORT_SIMULATOR_SYMBOLS_H_
