// The simulator's settings, read once from the environment when the engine is first used.
#ifndef PLEXOM_SIM_CONFIG_H_
#define PLEXOM_SIM_CONFIG_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plexom {

using SymbolName = std::pair<std::string, std::string>;  // identifier, key

struct SimConfig {
  int nThreads = 4;    // PLEXOM_SIM_THREADS: library threads, 2..64
  int nRate = 20;      // PLEXOM_SIM_RATE: notifications per second per subscribed symbol
  uint64_t nSeed = 1;  // PLEXOM_SIM_SEED: seed of the market's random walk
  std::vector<SymbolName> symbols;  // PLEXOM_SIM_SYMBOLS, else DefaultSymbols()
};

// The market when PLEXOM_SIM_SYMBOLS does not say otherwise.
std::vector<SymbolName> DefaultSymbols();

// Parses "ID:KEY,ID:KEY,..."; entries without exactly one colon, with an empty part, an
// identifier over 8 bytes or a key over 16 bytes are skipped, and so are repeats. Pure.
std::vector<SymbolName> ParseSymbolList(const std::string& text);

// The settings from the environment; values that do not parse or are out of range keep their
// defaults. Call from a normal thread, never under the loader lock.
SimConfig ReadConfig();

}  // namespace plexom

#endif  // PLEXOM_SIM_CONFIG_H_
