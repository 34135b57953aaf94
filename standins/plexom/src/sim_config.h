// The simulator's settings, read once from the environment when the engine is first used.
#ifndef PLEXOM_SIM_CONFIG_H_
#define PLEXOM_SIM_CONFIG_H_

#include <cstdint>
#include <functional>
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
  std::string replayPath;           // PLEXOM_SIM_REPLAY: a monitor's --record file; empty: none
  double dReplaySpeed = 1.0;  // PLEXOM_SIM_REPLAY_SPEED: 1 recorded pace, 0 as fast as possible
};

// The market when PLEXOM_SIM_SYMBOLS does not say otherwise.
std::vector<SymbolName> DefaultSymbols();

// Parses "ID:KEY,ID:KEY,..."; entries without exactly one colon, with an empty part, an
// identifier over 8 bytes or a key over 16 bytes are skipped (and listed in *pSkipped when
// given), and so are repeats (silently). Pure.
std::vector<SymbolName> ParseSymbolList(const std::string& text,
                                        std::vector<std::string>* pSkipped = nullptr);

// Looks a variable up: its value, or null when it is not set.
using SettingLookup = std::function<const char*(const char*)>;

// The settings that lookup gives. An unset or empty variable keeps its default silently; a value
// that does not parse or is out of range keeps the default too, and adds one line to *pReports
// naming the variable, the value and what is used instead. Pure but for lookup.
SimConfig ConfigFrom(const SettingLookup& lookup, std::vector<std::string>* pReports);

// The settings from the environment, each bad value reported once on stderr. Call from a normal
// thread, never under the loader lock.
SimConfig ReadConfig();

// Writes one report line ("plexom: ...") to stderr. Any thread.
void ReportSetting(const std::string& line) noexcept;

}  // namespace plexom

#endif  // PLEXOM_SIM_CONFIG_H_
