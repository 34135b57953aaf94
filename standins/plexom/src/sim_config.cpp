#include "sim_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace plexom {

namespace {

constexpr std::size_t kMaxIdLength = 8;
constexpr std::size_t kMaxKeyLength = 16;

// The whole of text as a number in [nLow, nHigh], or false.
bool ParseNumber(const char* text, long long nLow, long long nHigh, long long* pValue) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* pEnd = nullptr;
  const long long nValue = std::strtoll(text, &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || nValue < nLow || nValue > nHigh) return false;
  *pValue = nValue;
  return true;
}

}  // namespace

std::vector<SymbolName> DefaultSymbols() {
  return {{"ALPHA", "SPOT"},  {"ALPHA", "MONTH1"}, {"ALPHA", "MONTH2"}, {"BRAVO", "SPOT"},
          {"BRAVO", "WEEK1"}, {"CEDAR", "INDEX"},  {"CEDAR", "BASKET"}, {"DUNE", "SPOT"}};
}

std::vector<SymbolName> ParseSymbolList(const std::string& text) {
  std::vector<SymbolName> symbols;
  std::size_t nStart = 0;
  while (nStart <= text.size()) {
    std::size_t nEnd = text.find(',', nStart);
    if (nEnd == std::string::npos) nEnd = text.size();
    const std::string entry = text.substr(nStart, nEnd - nStart);
    const std::size_t nColon = entry.find(':');
    // One colon only: the market is listed as ID:KEY pairs, so a key holds none.
    if (nColon != std::string::npos && entry.find(':', nColon + 1) == std::string::npos) {
      SymbolName name(entry.substr(0, nColon), entry.substr(nColon + 1));
      const bool bFits = !name.first.empty() && !name.second.empty() &&
                         name.first.size() <= kMaxIdLength && name.second.size() <= kMaxKeyLength;
      if (bFits && std::find(symbols.begin(), symbols.end(), name) == symbols.end()) {
        symbols.push_back(name);
      }
    }
    nStart = nEnd + 1;
  }
  return symbols;
}

SimConfig ReadConfig() {
  SimConfig config;
  long long nValue = 0;
  if (ParseNumber(std::getenv("PLEXOM_SIM_THREADS"), 2, 64, &nValue)) {
    config.nThreads = static_cast<int>(nValue);
  }
  if (ParseNumber(std::getenv("PLEXOM_SIM_RATE"), 0, 10000, &nValue)) {
    config.nRate = static_cast<int>(nValue);
  }
  if (ParseNumber(std::getenv("PLEXOM_SIM_SEED"), 0, 0x7FFFFFFFFFFFFFFFll, &nValue)) {
    config.nSeed = static_cast<uint64_t>(nValue);
  }
  const char* pszSymbols = std::getenv("PLEXOM_SIM_SYMBOLS");
  if (pszSymbols != nullptr) config.symbols = ParseSymbolList(pszSymbols);
  if (config.symbols.empty()) config.symbols = DefaultSymbols();
  return config;
}

}  // namespace plexom
