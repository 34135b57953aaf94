/*
 * Turns named text settings into a SimConfig, keeping a default wherever a setting is absent or
 * bad. ReadConfig supplies the environment as the lookup; ConfigFrom parses through whatever
 * lookup it is given and only collects its complaints, which ReadConfig prints once the
 * configuration is complete. A bad value is thus reported rather than treated as an error, and the
 * reports follow the order in which the settings are read.
 */
#include "sim_config.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "replay.h"

namespace plexom {

namespace {

constexpr std::size_t kMaxIdLength = 8;
constexpr std::size_t kMaxKeyLength = 16;

// The whole of text as a number in [nLow, nHigh], or false.
bool ParseNumber(const char* text, long long nLow, long long nHigh, long long* pValue) {
  if (text == nullptr || *text == '\0') return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* pEnd = nullptr;
  const long long nValue = std::strtoll(text, &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || nValue < nLow || nValue > nHigh) return false;
  *pValue = nValue;
  return true;
}

bool ParseDecimal(const char* text, double dLow, double dHigh, double* pValue) {
  if (text == nullptr || *text == '\0') return false;
  char* pEnd = nullptr;
  const double dValue = std::strtod(text, &pEnd);
  // Overflow comes back from strtod as infinity, so isfinite does the work of an errno test. It
  // also stops "nan", which would slip through both range comparisons because they are false for
  // it.
  if (*pEnd != '\0' || !std::isfinite(dValue) || dValue < dLow || dValue > dHigh) return false;
  *pValue = dValue;
  return true;
}

// A variable set to the empty text counts as not set and draws no report.
bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

// Reads one whole-number setting into *pValue; a bad value is reported and leaves it alone.
template <class T>
void WholeSetting(const SettingLookup& lookup, const char* pszName, long long nLow, long long nHigh,
                  T* pValue, std::vector<std::string>* pReports) {
  const char* text = lookup(pszName);
  if (!IsSet(text)) return;
  long long nValue = 0;
  if (ParseNumber(text, nLow, nHigh, &nValue)) {
    *pValue = static_cast<T>(nValue);
    return;
  }
  // *pValue has not been written at this point, so the report names the value that stays in force.
  pReports->push_back("plexom: " + std::string(pszName) + "='" + text +
                      "' is not a whole number from " + std::to_string(nLow) + " to " +
                      std::to_string(nHigh) + "; using " + std::to_string(*pValue));
}

}  // namespace

std::vector<SymbolName> DefaultSymbols() {
  return {{"ALPHA", "SPOT"},  {"ALPHA", "MONTH1"}, {"ALPHA", "MONTH2"}, {"BRAVO", "SPOT"},
          {"BRAVO", "WEEK1"}, {"CEDAR", "INDEX"},  {"CEDAR", "BASKET"}, {"DUNE", "SPOT"}};
}

std::vector<SymbolName> ParseSymbolList(const std::string& text,
                                        std::vector<std::string>* pSkipped) {
  std::vector<SymbolName> symbols;
  std::size_t nStart = 0;
  // The test is <= so that what follows the last comma is read even when empty: "A:B," gives A:B
  // and one skipped empty entry. With no comma left nEnd is the size, nStart becomes size + 1 and
  // the loop ends.
  while (nStart <= text.size()) {
    std::size_t nEnd = text.find(',', nStart);
    if (nEnd == std::string::npos) nEnd = text.size();
    const std::string entry = text.substr(nStart, nEnd - nStart);
    const std::size_t nColon = entry.find(':');
    bool bTaken = false;
    // One colon only: the market is listed as ID:KEY pairs, so a key holds none.
    if (nColon != std::string::npos && entry.find(':', nColon + 1) == std::string::npos) {
      SymbolName name(entry.substr(0, nColon), entry.substr(nColon + 1));
      const bool bFits = !name.first.empty() && !name.second.empty() &&
                         name.first.size() <= kMaxIdLength && name.second.size() <= kMaxKeyLength;
      if (bFits) {
        // Set before the duplicate check: a repeated pair is dropped without being reported as
        // skipped, and the first one keeps its place.
        bTaken = true;
        if (std::find(symbols.begin(), symbols.end(), name) == symbols.end()) {
          symbols.push_back(name);
        }
      }
    }
    if (!bTaken && pSkipped != nullptr) pSkipped->push_back(entry);
    nStart = nEnd + 1;
  }
  return symbols;
}

SimConfig ConfigFrom(const SettingLookup& lookup, std::vector<std::string>* pReports) {
  SimConfig config;
  WholeSetting(lookup, "PLEXOM_SIM_THREADS", 2, 64, &config.nThreads, pReports);
  WholeSetting(lookup, "PLEXOM_SIM_RATE", 0, 10000, &config.nRate, pReports);
  WholeSetting(lookup, "PLEXOM_SIM_SEED", 0, 0x7FFFFFFFFFFFFFFFll, &config.nSeed, pReports);

  const char* pszSymbols = lookup("PLEXOM_SIM_SYMBOLS");
  if (IsSet(pszSymbols)) {
    std::vector<std::string> skipped;
    config.symbols = ParseSymbolList(pszSymbols, &skipped);
    if (config.symbols.empty()) {
      pReports->push_back(std::string("plexom: PLEXOM_SIM_SYMBOLS='") + pszSymbols +
                          "' holds no ID:KEY entry (ids up to 8 bytes, keys up to 16); using the "
                          "default market");
    } else if (!skipped.empty()) {
      std::string list;
      for (const std::string& entry : skipped) list += (list.empty() ? "'" : ", '") + entry + "'";
      pReports->push_back("plexom: PLEXOM_SIM_SYMBOLS skips " + list +
                          " (not ID:KEY with an id up to 8 bytes and a key up to 16); using the " +
                          std::to_string(config.symbols.size()) + " other entries");
    }
  }
  // Covers both an unset list and one without a usable entry.
  if (config.symbols.empty()) config.symbols = DefaultSymbols();

  const char* pszReplay = lookup("PLEXOM_SIM_REPLAY");
  if (IsSet(pszReplay)) config.replayPath = pszReplay;
  const char* pszSpeed = lookup("PLEXOM_SIM_REPLAY_SPEED");
  double dSpeed = 0;
  // Slower than the floor, a recorded time divided by the pace would leave the clock's range.
  if (IsSet(pszSpeed) && ParseDecimal(pszSpeed, 0, 1000, &dSpeed) &&
      (dSpeed == 0 || dSpeed >= kMinReplaySpeed)) {
    config.dReplaySpeed = dSpeed;
  } else if (IsSet(pszSpeed)) {
    // Reached by text that is no number and also by one such as 0.005, which ParseDecimal takes
    // but the floor refuses. The message spells out 0.01 and 1, so it has to change with
    // kMinReplaySpeed or the initial pace.
    pReports->push_back(std::string("plexom: PLEXOM_SIM_REPLAY_SPEED='") + pszSpeed +
                        "' is not 0 or a number from 0.01 to 1000; using 1");
  }
  return config;
}

SimConfig ReadConfig() {
  std::vector<std::string> reports;
  const SimConfig config =
      ConfigFrom([](const char* pszName) { return std::getenv(pszName); }, &reports);
  for (const std::string& line : reports) ReportSetting(line);
  return config;
}

void ReportSetting(const std::string& line) noexcept {
  // C stdio calls do not throw, which keeps the noexcept promise; the flush brings the line out at
  // once even where stderr is buffered.
  std::fputs(line.c_str(), stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

}  // namespace plexom
