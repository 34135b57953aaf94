/*
 * Keeps the symbols in a deque that only grows at its end, so adding one leaves the addresses of
 * the others intact. Lookup is a linear scan on the exact id and key.
 */
#include "market.h"

namespace plexom {

// Going through Join collapses a pair configured twice into one symbol.
Market::Market(const std::vector<SymbolName>& symbols, uint64_t nSeed) : m_nSeed(nSeed) {
  for (const SymbolName& name : symbols) Join(name.first, name.second);
}

Symbol* Market::Find(const std::string& id, const std::string& key) noexcept {
  for (Symbol& symbol : m_symbols) {
    if (symbol.Id() == id && symbol.Key() == key) return &symbol;
  }
  return nullptr;
}

Symbol& Market::Join(const std::string& id, const std::string& key) {
  Symbol* pSymbol = Find(id, key);
  if (pSymbol != nullptr) return *pSymbol;
  m_symbols.emplace_back(id, key, m_nSeed);
  return m_symbols.back();
}

std::string Market::List() const {
  std::string list;
  for (const Symbol& symbol : m_symbols) {
    if (!list.empty()) list += ',';
    list += symbol.Id();
    list += ':';
    list += symbol.Key();
  }
  return list;
}

}  // namespace plexom
