// The viewer's table: one row per subscribed symbol with what its notifications said. The main
// window feeds it decoded records and the list view reads it; both on the window's thread.
#ifndef NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_
#define NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "events.h"  // NotifyEvent, decoded by DecodeRecord (tools/support)

struct SymbolRow {
  std::string id;   // escaped, as DecodeRecord gives it
  std::string key;  // escaped
  bool bHasValue = false;
  int32_t nFirstValue = 0;  // the first value seen: "change" is measured from it
  int32_t nLastValue = 0;
  bool bHasVolume = false;
  int32_t nVolume = 0;
  uint64_t nUpdates = 0;       // records that reached this row
  uint32_t nLastUpdateMs = 0;  // GetTickCount() of the latest record; valid once nUpdates > 0
};

// The columns of the list view, in order.
enum SymbolColumn {
  kColId,
  kColKey,
  kColLast,
  kColChange,
  kColVolume,
  kColUpdates,
  kColAge,
  kColumnCount
};

class SymbolTable {
 public:
  // Adds the row of one subscribed key (no-op when it is there). Returns its index.
  std::size_t AddKey(const std::string& id, const std::string& key);
  // Accepts every key of id from now on: a row appears with the first record of each.
  void AddIdentifier(const std::string& id);
  // Takes row nRow out (a later record of its symbol is ignored, even under a connected
  // identifier) and writes its id and key. Returns false for a row that does not exist.
  bool Remove(std::size_t nRow, std::string* pId, std::string* pKey);

  // Applies one decoded record at nNowMs. Kinds 1 and 3 give the last value (3 also the volume),
  // 2 the volume, 0 value and volume (its text is the identifier), 9 the value; every kind with a
  // row counts as an update. Returns the row it changed, or -1 when the record names no
  // subscribed symbol. Allocates only for a new row.
  long Apply(const NotifyEvent& event, uint32_t nNowMs);

  std::size_t Size() const { return m_rows.size(); }
  const SymbolRow& Row(std::size_t nRow) const { return m_rows[nRow]; }

  // The text of one cell, at nNowMs for the age column, into *pOut (reusing its capacity).
  void FormatCell(std::size_t nRow, int nColumn, uint32_t nNowMs, std::string* pOut) const;
  // The whole row as the clipboard gets it: cells separated by tabs, no line end.
  void FormatRow(std::size_t nRow, uint32_t nNowMs, std::string* pOut) const;

 private:
  long Find(const std::string& id, const std::string& key);
  std::size_t Insert(const std::string& id, const std::string& key);
  void Reindex();

  std::vector<SymbolRow> m_rows;
  std::unordered_map<std::string, std::size_t> m_index;  // LookupKey(id, key) -> row
  std::vector<std::string> m_ids;                        // connected identifiers
  std::vector<std::string> m_removed;                    // LookupKey of unsubscribed rows
  std::string m_lookup;  // reused, so that finding a row allocates nothing
};

// The age column: "-" before the first update, then whole seconds ("0 s", "42 s") and from an
// hour on whole minutes ("75 min"). Whole units, so that a quiet row is redrawn once a second.
void FormatAge(bool bUpdated, uint32_t nAgeMs, std::string* pOut);

#endif  // NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_
