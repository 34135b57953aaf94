// The simulated market: every symbol the library knows, the configured ones first and then
// those that subscriptions brought in. A symbol, once known, stays for the life of the
// process, so references to it stay valid. Not thread-safe: the engine guards it.
#ifndef PLEXOM_MARKET_H_
#define PLEXOM_MARKET_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim_config.h"
#include "symbol.h"

namespace plexom {

class Market {
 public:
  // Throws CMemoryException* or std::bad_alloc.
  Market(const std::vector<SymbolName>& symbols, uint64_t nSeed);

  // The symbol, or null when the market does not know it.
  Symbol* Find(const std::string& id, const std::string& key) noexcept;
  // The symbol, added to the market when unknown. Throws CMemoryException* or std::bad_alloc.
  Symbol& Join(const std::string& id, const std::string& key);

  std::deque<Symbol>& Symbols() noexcept { return m_symbols; }
  const std::deque<Symbol>& Symbols() const noexcept { return m_symbols; }
  // "ID:KEY,ID:KEY,..." in market order. Throws std::bad_alloc.
  std::string List() const;

 private:
  uint64_t m_nSeed;
  std::deque<Symbol> m_symbols;
};

}  // namespace plexom

#endif  // PLEXOM_MARKET_H_
