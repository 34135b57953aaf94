/*
 * Keeps the newest texts in a ring of strings, where line number n lives in slot n modulo the
 * capacity; Add overwrites the slot and Line checks that it has not been reused.
 */
#include "recent_texts.h"

#include <cstdio>

#include <windows.h>
#include "norlen.h"

const char* TextKindName(int nKind) {
  switch (nKind) {
    case NORLEN_KIND_KEY_TEXT_5:
      return "trade";
    case NORLEN_KIND_KEY_TEXT_8:
      return "quote";
    case NORLEN_KIND_SHORT_TEXT:
      return "last";
    case NORLEN_KIND_TEXT:
      return "news";
    default:
      return nullptr;
  }
}

// A capacity of 0 becomes 1, since slots are found by a division by it.
RecentTexts::RecentTexts(std::size_t nCapacity) : m_lines(nCapacity > 0 ? nCapacity : 1) {}

void RecentTexts::Add(int nKind, const std::string& id, const std::string& key,
                      const std::string& text) {
  std::string& line = m_lines[m_nAdded % m_lines.size()];
  const char* const pszWhat = TextKindName(nKind);
  if (pszWhat != nullptr) {
    line.assign(pszWhat);
    line.append("  ");
  } else {
    char szKind[16];
    std::snprintf(szKind, sizeof(szKind), "kind %d  ", nKind);
    line.assign(szKind);
  }
  if (id.empty() && key.empty()) {
    line.push_back('-');
  } else {
    line.append(id);
    line.push_back(':');
    line.append(key);
  }
  line.append("  ");
  line.append(text);
  ++m_nAdded;
}

const std::string& RecentTexts::Line(uint64_t n) const {
  if (n >= m_nAdded || n + m_lines.size() < m_nAdded) return m_empty;
  return m_lines[n % m_lines.size()];
}
