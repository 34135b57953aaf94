// The viewer's table: one row per subscribed symbol with what its notifications said. The main
// window feeds it decoded records and the list view reads it; both on the window's thread.
// Prices are the integers the records carry, shown with a number of decimal places (the scale:
// the table's own, or a symbol's); volumes and counts are shown as they come.
#ifndef NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_
#define NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "events.h"  // NotifyEvent, decoded by DecodeRecord (tools/support)

// The columns a row has, in their first order.
enum SymbolColumn {
  kColId,
  kColKey,
  kColLast,
  kColChange,
  kColBid,
  kColAsk,
  kColHigh,
  kColLow,
  kColVolume,
  kColUpdates,
  kColTime,
  kColAge,
  kColumnCount
};

// Decimal places a scale may have.
constexpr int kMaxScale = 8;

// A number as a text wrote it: nDigits without the point, nDecimals of them after it.
struct Decimal {
  int64_t nDigits = 0;
  int nDecimals = 0;
};

struct SymbolRow {
  std::string id;   // escaped, as DecodeRecord gives it
  std::string key;  // escaped
  int nScale = -1;  // the symbol's own scale; -1: the table's
  bool bHasValue = false;
  int32_t nFirstValue = 0;  // the first value seen: "change" is measured from it
  int32_t nLastValue = 0;
  int32_t nHigh = 0;  // highest and lowest value since the first
  int32_t nLow = 0;
  bool bHasVolume = false;
  int32_t nVolume = 0;
  bool bHasQuote = false;  // bid and ask, from the latest quote text
  Decimal bid;
  Decimal ask;
  uint64_t nUpdates = 0;       // records that reached this row
  uint32_t nLastUpdateMs = 0;  // GetTickCount() of the latest record; valid once nUpdates > 0
  // When each cell last changed what it shows (bit n of nChangedMask: column n ever changed).
  uint32_t changedMs[kColumnCount] = {};
  uint32_t nChangedMask = 0;
  uint32_t nLastChangeMs = 0;  // the latest of changedMs
};

// The moment a cell is formatted at: the tick count, and the local time of day at that tick.
struct CellTime {
  uint32_t nTickMs = 0;
  uint32_t nDayMs = 0;  // milliseconds since local midnight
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
  // 2 the volume, 0 value and volume (its text is the identifier), 9 the value, 8 bid and ask
  // from its quote text ("... BID / ASK"); every kind with a row counts as an update. Returns
  // the row it changed, or -1 when the record names no subscribed symbol. Allocates only for a
  // new row.
  long Apply(const NotifyEvent& event, uint32_t nNowMs);

  std::size_t Size() const { return m_rows.size(); }
  const SymbolRow& Row(std::size_t nRow) const { return m_rows[nRow]; }

  // The scale of the symbols without one of their own (0 to kMaxScale; others are clamped).
  void SetScale(int nScale);
  int Scale() const { return m_nScale; }
  // Gives one symbol a scale of its own (-1: the table's again), kept for a row that comes later.
  void SetSymbolScale(const std::string& id, const std::string& key, int nScale);
  // The scale that row nRow is shown with.
  int ScaleOf(std::size_t nRow) const;
  // The symbols with a scale of their own, as "ID:KEY" and scale.
  std::vector<std::pair<std::string, int>> SymbolScales() const;

  // The text of one cell into *pOut (reusing its capacity).
  void FormatCell(std::size_t nRow, int nColumn, const CellTime& at, std::string* pOut) const;
  // Orders rows a and b by a column: < 0, 0 or > 0. Numbers compare as numbers, a cell without
  // one before any; the age column as the age, so the latest update comes first.
  int Compare(std::size_t a, std::size_t b, int nColumn) const;
  // -1, 0 or +1: the change of row nRow is down, none (or no value) or up.
  int Direction(std::size_t nRow) const;
  // Whether the cell changed less than nFlashMs before nNowMs.
  bool Flashing(std::size_t nRow, int nColumn, uint32_t nNowMs, uint32_t nFlashMs) const;

 private:
  long Find(const std::string& id, const std::string& key);
  std::size_t Insert(const std::string& id, const std::string& key);
  void Reindex();

  std::vector<SymbolRow> m_rows;
  std::unordered_map<std::string, std::size_t> m_index;  // LookupKey(id, key) -> row
  std::vector<std::string> m_ids;                        // connected identifiers
  std::vector<std::string> m_removed;                    // LookupKey of unsubscribed rows
  std::unordered_map<std::string, int> m_scales;         // LookupKey -> the symbol's own scale
  int m_nScale = 2;
  std::string m_lookup;  // reused, so that finding a row allocates nothing
};

// Writes nValue with nScale decimal places ("512.46", "-0.05"), with a sign for a rise when
// bSigned ("+1.20"; zero has none).
void FormatScaled(int64_t nValue, int nScale, bool bSigned, std::string* pOut);

// Reads the last "BID / ASK" pair of a quote text ("QUOTE SPOT 5.11 / 5.13"). False when the
// text holds no such pair; allocates nothing.
bool ParseQuote(const std::string& text, Decimal* pBid, Decimal* pAsk);

// The age column: "-" before the first update, then whole seconds ("0 s", "42 s") and from an
// hour on whole minutes ("75 min"). Whole units, so that a quiet row is redrawn once a second.
void FormatAge(bool bUpdated, uint32_t nAgeMs, std::string* pOut);

#endif  // NORLEN_TOOLS_VIEWER_SYMBOL_TABLE_H_
