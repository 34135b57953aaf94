// The latest texts (kinds 5, 8, 9 and 10) with their symbol, newest last, for the texts pane.
// Fixed capacity: once warm, adding a text reuses an old line's storage. Window thread only.
#ifndef NORLEN_TOOLS_VIEWER_RECENT_TEXTS_H_
#define NORLEN_TOOLS_VIEWER_RECENT_TEXTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a text of nKind is to a user: "trade" (5), "quote" (8), "last" (9), "news" (10); null
// for a kind that carries no text.
const char* TextKindName(int nKind);

class RecentTexts {
 public:
  explicit RecentTexts(std::size_t nCapacity);

  // Adds one line "WHAT  SYMBOL  TEXT", WHAT the kind's word (TextKindName, else "kind K"; texts
  // already escaped; symbol "-" when the record has none); the oldest line goes when the
  // capacity is reached.
  void Add(int nKind, const std::string& id, const std::string& key, const std::string& text);

  std::size_t Capacity() const { return m_lines.size(); }
  // Lines added since the start; line number n (from 0) is held while n + Capacity() >= Added().
  uint64_t Added() const { return m_nAdded; }
  // Line number n, or an empty text once it has been replaced.
  const std::string& Line(uint64_t n) const;

 private:
  std::vector<std::string> m_lines;
  uint64_t m_nAdded = 0;
  std::string m_empty;
};

#endif  // NORLEN_TOOLS_VIEWER_RECENT_TEXTS_H_
