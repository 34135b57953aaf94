/*
 * Keeps one row for each identifier and key and folds notifications into it. Apply finds the row
 * through m_index, or inserts one when the identifier was added as a whole and the key was not
 * taken out, then records the values and when each cell changed. FormatCell, Compare, Direction
 * and Flashing read that state for display. Lookups go through the shared buffer m_lookup, which
 * Find and Insert overwrite. Row numbers hold until Remove, which moves the later rows down and
 * rebuilds the index.
 */
#include "symbol_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// Identifiers and keys are escaped texts without control bytes, so a tab cannot occur in one.
void LookupKey(const std::string& id, const std::string& key, std::string* pOut) {
  // The tab keeps pairs apart: "AB" with "C" and "A" with "BC" would otherwise give the same text.
  pOut->assign(id);
  pOut->push_back('\t');
  pOut->append(key);
}

void AppendNumber(long long nValue, std::string* pOut) {
  char szNumber[24];
  std::snprintf(szNumber, sizeof(szNumber), "%lld", nValue);
  pOut->append(szNumber);
}

// 10 to the 18th is the largest power that fits, so n may be at most 18.
int64_t PowerOfTen(int n) {
  int64_t nPower = 1;
  while (n-- > 0) nPower *= 10;
  return nPower;
}

// A quote's price in units of nScale decimal places, rounded half away from zero, in *pOut.
// False when that many places do not fit in 64 bits: a quote's text may carry 18 digits.
bool ToScale(const Decimal& price, int nScale, int64_t* pOut) {
  if (nScale >= price.nDecimals) {
    const int64_t nFactor = PowerOfTen(nScale - price.nDecimals);
    // The limit is tested by division because the product itself could overflow. 5.11 at four
    // places passes and becomes 511 * 100 = 51100.
    if (price.nDigits > INT64_MAX / nFactor || price.nDigits < -(INT64_MAX / nFactor)) {
      return false;
    }
    *pOut = price.nDigits * nFactor;
    return true;
  }
  const int64_t nDivisor = PowerOfTen(price.nDecimals - nScale);
  // Adding half the divisor before the truncating division does the rounding: 5.115 at two places
  // is (5115 + 5) / 10 = 512, and -5.115 gives -512.
  const int64_t nHalf = nDivisor / 2;
  *pOut =
      price.nDigits >= 0 ? (price.nDigits + nHalf) / nDivisor : (price.nDigits - nHalf) / nDivisor;
  return true;
}

int Sign(long double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Makes quotes with different decimals comparable: 5.2 is held as 52 and 5.13 as 513, so the
// digits alone would sort them wrongly.
long double AsNumber(const Decimal& price) {
  return static_cast<long double>(price.nDigits) /
         static_cast<long double>(PowerOfTen(price.nDecimals));
}

// Reads the number that ends just before text[nEnd] (spaces skipped), leaving *pBegin at its
// first byte. Up to 18 digits, at most 9 after the point.
bool NumberBefore(const std::string& text, std::size_t nEnd, Decimal* pOut, std::size_t* pBegin) {
  while (nEnd > 0 && text[nEnd - 1] == ' ') --nEnd;
  // Scans backwards, as other text may stand before the number. Any mix of digits, points and
  // minus signs is taken here; the loop below refuses what is no number, such as "5-6" or "1.2.3".
  std::size_t nBegin = nEnd;
  while (nBegin > 0 && (std::isdigit(static_cast<unsigned char>(text[nBegin - 1])) != 0 ||
                        text[nBegin - 1] == '.' || text[nBegin - 1] == '-')) {
    --nBegin;
  }
  *pBegin = nBegin;
  Decimal value;
  bool bNegative = false;
  bool bPoint = false;
  int nDigits = 0;
  for (std::size_t i = nBegin; i < nEnd; ++i) {
    const char c = text[i];
    if (c == '-') {
      if (i != nBegin) return false;
      bNegative = true;
    } else if (c == '.') {
      if (bPoint || nDigits == 0) return false;
      bPoint = true;
    } else {
      if (++nDigits > 18 || (bPoint && value.nDecimals == 9)) return false;
      value.nDigits = value.nDigits * 10 + (c - '0');
      if (bPoint) ++value.nDecimals;
    }
  }
  // The digit count is tested first: with nEnd at 0 there is no byte before it to read. A number
  // ending in a point, such as "5.", is refused.
  if (nDigits == 0 || text[nEnd - 1] == '.') return false;
  if (bNegative) value.nDigits = -value.nDigits;
  *pOut = value;
  return true;
}

bool NumberAfter(const std::string& text, std::size_t nBegin, Decimal* pOut) {
  while (nBegin < text.size() && text[nBegin] == ' ') ++nBegin;
  std::size_t nEnd = nBegin;
  while (nEnd < text.size() && text[nEnd] != ' ') ++nEnd;
  // The text up to the next space must be a number as a whole: "x5.13" is refused because the
  // number begins after the x, "5.13x" because none ends there. What follows the space is ignored.
  std::size_t nFirst = 0;
  return nEnd > nBegin && NumberBefore(text, nEnd, pOut, &nFirst) && nFirst == nBegin;
}

// 5.1 and 5.10 differ here, so a quote that just gains a decimal place counts as changed in Apply.
bool SameDecimal(const Decimal& a, const Decimal& b) {
  return a.nDigits == b.nDigits && a.nDecimals == b.nDecimals;
}

}  // namespace

std::size_t SymbolTable::AddKey(const std::string& id, const std::string& key) {
  LookupKey(id, key, &m_lookup);
  m_removed.erase(std::remove(m_removed.begin(), m_removed.end(), m_lookup), m_removed.end());
  const long nRow = Find(id, key);
  return nRow >= 0 ? static_cast<std::size_t>(nRow) : Insert(id, key);
}

// Makes no row: Apply inserts one when the first notification for a key arrives.
void SymbolTable::AddIdentifier(const std::string& id) {
  if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end()) m_ids.push_back(id);
  // Keys of this identifier that were taken out one by one come back with it.
  const std::string prefix = id + '\t';
  m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                 [&prefix](const std::string& removed) {
                                   // The prefix ends in the tab, so "AB" does not bring back the
                                   // keys of "ABC".
                                   return removed.compare(0, prefix.size(), prefix) == 0;
                                 }),
                  m_removed.end());
}

bool SymbolTable::Remove(std::size_t nRow, std::string* pId, std::string* pKey) {
  if (nRow >= m_rows.size()) return false;
  *pId = m_rows[nRow].id;
  *pKey = m_rows[nRow].key;
  LookupKey(*pId, *pKey, &m_lookup);
  // Remembered because the identifier may still be in m_ids, and Apply would then insert the row
  // again at its next notification.
  m_removed.push_back(m_lookup);
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(nRow));
  // The rows after the erased one moved down by one, so their entries in m_index are out of date.
  Reindex();
  return true;
}

long SymbolTable::Apply(const NotifyEvent& event, uint32_t nNowMs) {
  if (!event.bDecoded) return -1;
  // Kind 0 has no identifier field; its text carries the identifier.
  const std::string& id = event.bHasId ? event.id : event.text;
  long nRow = Find(id, event.key);
  if (nRow < 0) {
    if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end()) return -1;
    LookupKey(id, event.key, &m_lookup);
    if (std::find(m_removed.begin(), m_removed.end(), m_lookup) != m_removed.end()) return -1;
    nRow = static_cast<long>(Insert(id, event.key));
  }
  // Taken after Insert, which can move the rows in memory.
  SymbolRow& row = m_rows[static_cast<std::size_t>(nRow)];
  const auto changed = [&row, nNowMs](int nColumn) {
    row.changedMs[nColumn] = nNowMs;
    row.nChangedMask |= 1u << nColumn;
    row.nLastChangeMs = nNowMs;
  };
  bool bValue = false;
  int32_t nValue = 0;
  bool bVolume = false;
  int32_t nVolume = 0;
  switch (event.nKind) {
    case NORLEN_KIND_KEY_VALUE_1:
    case NORLEN_KIND_SHORT_TEXT:
      bValue = true;
      nValue = event.values[0];
      break;
    case NORLEN_KIND_KEY_VALUES:
    case NORLEN_KIND_TEXT_VALUES:
      bValue = true;
      nValue = event.values[0];
      bVolume = true;
      nVolume = event.values[1];
      break;
    case NORLEN_KIND_KEY_VALUE_2:
      bVolume = true;
      nVolume = event.values[0];
      break;
    case NORLEN_KIND_KEY_TEXT_8: {
      Decimal bid;
      Decimal ask;
      // A text that is no quote leaves bid and ask as they were, but the event still counts as an
      // update below.
      if (!ParseQuote(event.text, &bid, &ask)) break;
      if (!row.bHasQuote || !SameDecimal(bid, row.bid)) changed(kColBid);
      if (!row.bHasQuote || !SameDecimal(ask, row.ask)) changed(kColAsk);
      row.bHasQuote = true;
      row.bid = bid;
      row.ask = ask;
      break;
    }
    default:
      break;
  }
  if (bValue) {
    // The first value becomes the base of the change column and both ends of the range. After 100,
    // 105 and 98 the row has high 105, low 98 and a change of -2.
    if (!row.bHasValue) {
      row.nFirstValue = row.nHigh = row.nLow = nValue;
      changed(kColHigh);
      changed(kColLow);
    }
    if (!row.bHasValue || nValue != row.nLastValue) {
      changed(kColLast);
      changed(kColChange);
    }
    if (nValue > row.nHigh) {
      row.nHigh = nValue;
      changed(kColHigh);
    }
    if (nValue < row.nLow) {
      row.nLow = nValue;
      changed(kColLow);
    }
    row.bHasValue = true;
    row.nLastValue = nValue;
  }
  if (bVolume) {
    if (!row.bHasVolume || nVolume != row.nVolume) changed(kColVolume);
    row.bHasVolume = true;
    row.nVolume = nVolume;
  }
  // Counted for an unchanged value and for other kinds as well, so the age restarts even when no
  // cell flashes.
  ++row.nUpdates;
  row.nLastUpdateMs = nNowMs;
  return nRow;
}

void SymbolTable::SetScale(int nScale) { m_nScale = std::max(0, std::min(kMaxScale, nScale)); }

void SymbolTable::SetSymbolScale(const std::string& id, const std::string& key, int nScale) {
  LookupKey(id, key, &m_lookup);
  // The scales are kept apart from the rows, so one set before its row exists is applied by
  // Insert. A negative nScale drops the symbol's own scale, and the row falls back to m_nScale.
  if (nScale < 0) {
    m_scales.erase(m_lookup);
  } else {
    nScale = std::min(kMaxScale, nScale);
    m_scales[m_lookup] = nScale;
  }
  const long nRow = Find(id, key);
  if (nRow >= 0) m_rows[static_cast<std::size_t>(nRow)].nScale = nScale < 0 ? -1 : nScale;
}

int SymbolTable::ScaleOf(std::size_t nRow) const {
  return m_rows[nRow].nScale >= 0 ? m_rows[nRow].nScale : m_nScale;
}

std::vector<std::pair<std::string, int>> SymbolTable::SymbolScales() const {
  std::vector<std::pair<std::string, int>> scales;
  for (const auto& entry : m_scales) {
    std::string symbol = entry.first;
    // Each entry's text came from LookupKey, so a tab is there to be found.
    symbol[symbol.find('\t')] = ':';
    scales.emplace_back(symbol, entry.second);
  }
  std::sort(scales.begin(), scales.end());
  return scales;
}

void SymbolTable::FormatCell(std::size_t nRow, int nColumn, const CellTime& at,
                             std::string* pOut) const {
  pOut->clear();
  if (nRow >= m_rows.size()) return;
  const SymbolRow& row = m_rows[nRow];
  const int nScale = ScaleOf(nRow);
  switch (nColumn) {
    case kColId:
      pOut->assign(row.id);
      break;
    case kColKey:
      pOut->assign(row.key);
      break;
    case kColLast:
      if (row.bHasValue) FormatScaled(row.nLastValue, nScale, false, pOut);
      break;
    case kColChange:
      if (row.bHasValue) {
        // Widened first: 2000000000 - (-2000000000) does not fit in 32 bits.
        FormatScaled(static_cast<int64_t>(row.nLastValue) - row.nFirstValue, nScale, true, pOut);
      }
      break;
    case kColBid:
    case kColAsk: {
      int64_t nPrice = 0;
      if (row.bHasQuote && ToScale(nColumn == kColBid ? row.bid : row.ask, nScale, &nPrice)) {
        FormatScaled(nPrice, nScale, false, pOut);
      }
      break;
    }
    case kColHigh:
      if (row.bHasValue) FormatScaled(row.nHigh, nScale, false, pOut);
      break;
    case kColLow:
      if (row.bHasValue) FormatScaled(row.nLow, nScale, false, pOut);
      break;
    case kColVolume:
      if (row.bHasVolume) AppendNumber(row.nVolume, pOut);
      break;
    case kColUpdates:
      AppendNumber(static_cast<long long>(row.nUpdates), pOut);
      break;
    case kColTime: {
      if (row.nUpdates == 0) {
        pOut->assign("-");
        break;
      }
      constexpr uint32_t kDayMs = 24u * 3600u * 1000u;
      const uint32_t nAgeMs = (at.nTickMs - row.nLastUpdateMs) % kDayMs;
      // Goes back from the time of day by the age. A day is added first to keep the unsigned
      // result from going below zero: one second past midnight with an age of 3 s gives 86398 s,
      // shown as 23:59:58.
      const uint32_t nSecond = ((at.nDayMs + kDayMs - nAgeMs) % kDayMs) / 1000;
      char szTime[16];
      std::snprintf(szTime, sizeof(szTime), "%02u:%02u:%02u", nSecond / 3600, nSecond / 60 % 60,
                    nSecond % 60);
      pOut->assign(szTime);
      break;
    }
    case kColAge:
      FormatAge(row.nUpdates > 0, at.nTickMs - row.nLastUpdateMs, pOut);
      break;
    default:
      break;
  }
}

int SymbolTable::Compare(std::size_t a, std::size_t b, int nColumn) const {
  const SymbolRow& x = m_rows[a];
  const SymbolRow& y = m_rows[b];
  // A cell without a number sorts before every number.
  const auto numbers = [](bool bX, long double dX, bool bY, long double dY) {
    if (bX != bY) return bX ? 1 : -1;
    return bX ? Sign(dX - dY) : 0;
  };
  switch (nColumn) {
    case kColId:
      return x.id.compare(y.id);
    case kColKey:
      return x.key.compare(y.key);
    case kColLast:
      return numbers(x.bHasValue, x.nLastValue, y.bHasValue, y.nLastValue);
    case kColChange:
      return numbers(x.bHasValue, static_cast<long double>(x.nLastValue) - x.nFirstValue,
                     y.bHasValue, static_cast<long double>(y.nLastValue) - y.nFirstValue);
    case kColBid:
      return numbers(x.bHasQuote, AsNumber(x.bid), y.bHasQuote, AsNumber(y.bid));
    case kColAsk:
      return numbers(x.bHasQuote, AsNumber(x.ask), y.bHasQuote, AsNumber(y.ask));
    case kColHigh:
      return numbers(x.bHasValue, x.nHigh, y.bHasValue, y.nHigh);
    case kColLow:
      return numbers(x.bHasValue, x.nLow, y.bHasValue, y.nLow);
    case kColVolume:
      return numbers(x.bHasVolume, x.nVolume, y.bHasVolume, y.nVolume);
    case kColUpdates:
      return numbers(true, static_cast<long double>(x.nUpdates), true,
                     static_cast<long double>(y.nUpdates));
    case kColTime:
    case kColAge: {
      // A row without updates has no time to compare; it comes first, and two such rows tie.
      if (x.nUpdates == 0 || y.nUpdates == 0) return numbers(x.nUpdates > 0, 0, y.nUpdates > 0, 0);
      // Tick counts wrap: the later update is the one the other is behind.
      const int nLater = Sign(static_cast<int32_t>(x.nLastUpdateMs - y.nLastUpdateMs));
      // The later update has the smaller age, hence the opposite sign.
      return nColumn == kColTime ? nLater : -nLater;
    }
    default:
      return 0;
  }
}

// Compares with the first value, not the one before, so it agrees with the sign in the change
// column.
int SymbolTable::Direction(std::size_t nRow) const {
  const SymbolRow& row = m_rows[nRow];
  if (!row.bHasValue || row.nLastValue == row.nFirstValue) return 0;
  return row.nLastValue > row.nFirstValue ? 1 : -1;
}

bool SymbolTable::Flashing(std::size_t nRow, int nColumn, uint32_t nNowMs,
                           uint32_t nFlashMs) const {
  const SymbolRow& row = m_rows[nRow];
  // The mask bit is needed because a cell that has not changed holds no real time. The unsigned
  // subtraction carries over a wrap of the tick count. A flash of 600 ms still shows at 599 and is
  // over at 600.
  return (row.nChangedMask & (1u << nColumn)) != 0 && nNowMs - row.changedMs[nColumn] < nFlashMs;
}

long SymbolTable::Find(const std::string& id, const std::string& key) {
  LookupKey(id, key, &m_lookup);
  const auto it = m_index.find(m_lookup);
  return it == m_index.end() ? -1 : static_cast<long>(it->second);
}

// The pair must not be in the table yet. The new row goes last, so the numbers of the others stay
// valid.
std::size_t SymbolTable::Insert(const std::string& id, const std::string& key) {
  m_rows.emplace_back();
  SymbolRow& row = m_rows.back();
  row.id = id;
  row.key = key;
  LookupKey(id, key, &m_lookup);
  const auto scale = m_scales.find(m_lookup);
  if (scale != m_scales.end()) row.nScale = scale->second;
  m_index[m_lookup] = m_rows.size() - 1;
  return m_rows.size() - 1;
}

void SymbolTable::Reindex() {
  m_index.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    LookupKey(m_rows[i].id, m_rows[i].key, &m_lookup);
    m_index[m_lookup] = i;
  }
}

void FormatScaled(int64_t nValue, int nScale, bool bSigned, std::string* pOut) {
  const bool bNegative = nValue < 0;
  // The smallest 64-bit value has no positive counterpart, so one is added before negating and
  // again after the conversion to unsigned.
  const uint64_t nMagnitude =
      bNegative ? static_cast<uint64_t>(-(nValue + 1)) + 1 : static_cast<uint64_t>(nValue);
  char szDigits[32];
  // Padded with zeros to nScale + 1 digits, so that at least one stands before the point: -5 at
  // scale 2 gives "005", split into "0" and "05" for "-0.05".
  const int nLength = std::snprintf(szDigits, sizeof(szDigits), "%0*llu", nScale + 1,
                                    static_cast<unsigned long long>(nMagnitude));
  if (bNegative) {
    pOut->push_back('-');
  } else if (bSigned && nValue > 0) {
    pOut->push_back('+');
  }
  pOut->append(szDigits, static_cast<std::size_t>(nLength - nScale));
  if (nScale > 0) {
    pOut->push_back('.');
    pOut->append(szDigits + nLength - nScale, static_cast<std::size_t>(nScale));
  }
}

bool ParseQuote(const std::string& text, Decimal* pBid, Decimal* pAsk) {
  // The last slash counts, so the text before the bid may hold others: "A/B 5.11 / 5.13" reads
  // 5.11 and 5.13.
  const std::size_t nSlash = text.rfind('/');
  if (nSlash == std::string::npos) return false;
  std::size_t nBegin = 0;
  Decimal bid;
  Decimal ask;
  if (!NumberBefore(text, nSlash, &bid, &nBegin) || !NumberAfter(text, nSlash + 1, &ask)) {
    return false;
  }
  // The bid stands alone: "X5.11 / 5.13" is no quote.
  if (nBegin > 0 && text[nBegin - 1] != ' ') return false;
  *pBid = bid;
  *pAsk = ask;
  return true;
}

void FormatAge(bool bUpdated, uint32_t nAgeMs, std::string* pOut) {
  pOut->clear();
  if (!bUpdated) {
    pOut->assign("-");
    return;
  }
  // Part seconds are dropped: 3599999 ms gives "3599 s" and 3600000 ms gives "60 min".
  const uint32_t nSeconds = nAgeMs / 1000;
  char szAge[24];
  if (nSeconds < 3600) {
    std::snprintf(szAge, sizeof(szAge), "%u s", static_cast<unsigned>(nSeconds));
  } else {
    std::snprintf(szAge, sizeof(szAge), "%u min", static_cast<unsigned>(nSeconds / 60));
  }
  pOut->assign(szAge);
}
