#include "symbol_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// Identifiers and keys are escaped texts without control bytes, so a tab cannot occur in one.
void LookupKey(const std::string& id, const std::string& key, std::string* pOut) {
  pOut->assign(id);
  pOut->push_back('\t');
  pOut->append(key);
}

void AppendNumber(long long nValue, bool bSigned, std::string* pOut) {
  char szNumber[24];
  std::snprintf(szNumber, sizeof(szNumber), bSigned && nValue > 0 ? "+%lld" : "%lld", nValue);
  pOut->append(szNumber);
}

}  // namespace

std::size_t SymbolTable::AddKey(const std::string& id, const std::string& key) {
  LookupKey(id, key, &m_lookup);
  m_removed.erase(std::remove(m_removed.begin(), m_removed.end(), m_lookup), m_removed.end());
  const long nRow = Find(id, key);
  return nRow >= 0 ? static_cast<std::size_t>(nRow) : Insert(id, key);
}

void SymbolTable::AddIdentifier(const std::string& id) {
  if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end()) m_ids.push_back(id);
  // Keys of this identifier that were taken out one by one come back with it.
  const std::string prefix = id + '\t';
  m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                 [&prefix](const std::string& removed) {
                                   return removed.compare(0, prefix.size(), prefix) == 0;
                                 }),
                  m_removed.end());
}

bool SymbolTable::Remove(std::size_t nRow, std::string* pId, std::string* pKey) {
  if (nRow >= m_rows.size()) return false;
  *pId = m_rows[nRow].id;
  *pKey = m_rows[nRow].key;
  LookupKey(*pId, *pKey, &m_lookup);
  m_removed.push_back(m_lookup);
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(nRow));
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
  SymbolRow& row = m_rows[static_cast<std::size_t>(nRow)];
  bool bValue = false;
  int32_t nValue = 0;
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
      row.bHasVolume = true;
      row.nVolume = event.values[1];
      break;
    case NORLEN_KIND_KEY_VALUE_2:
      row.bHasVolume = true;
      row.nVolume = event.values[0];
      break;
    default:
      break;
  }
  if (bValue) {
    if (!row.bHasValue) row.nFirstValue = nValue;
    row.bHasValue = true;
    row.nLastValue = nValue;
  }
  ++row.nUpdates;
  row.nLastUpdateMs = nNowMs;
  return nRow;
}

void SymbolTable::FormatCell(std::size_t nRow, int nColumn, uint32_t nNowMs,
                             std::string* pOut) const {
  pOut->clear();
  if (nRow >= m_rows.size()) return;
  const SymbolRow& row = m_rows[nRow];
  switch (nColumn) {
    case kColId:
      pOut->assign(row.id);
      break;
    case kColKey:
      pOut->assign(row.key);
      break;
    case kColLast:
      if (row.bHasValue) AppendNumber(row.nLastValue, false, pOut);
      break;
    case kColChange:
      if (row.bHasValue) {
        AppendNumber(static_cast<long long>(row.nLastValue) - row.nFirstValue, true, pOut);
      }
      break;
    case kColVolume:
      if (row.bHasVolume) AppendNumber(row.nVolume, false, pOut);
      break;
    case kColUpdates:
      AppendNumber(static_cast<long long>(row.nUpdates), false, pOut);
      break;
    case kColAge:
      FormatAge(row.nUpdates > 0, nNowMs - row.nLastUpdateMs, pOut);
      break;
    default:
      break;
  }
}

void SymbolTable::FormatRow(std::size_t nRow, uint32_t nNowMs, std::string* pOut) const {
  pOut->clear();
  std::string cell;
  for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
    if (nColumn > 0) pOut->push_back('\t');
    FormatCell(nRow, nColumn, nNowMs, &cell);
    pOut->append(cell);
  }
}

long SymbolTable::Find(const std::string& id, const std::string& key) {
  LookupKey(id, key, &m_lookup);
  const auto it = m_index.find(m_lookup);
  return it == m_index.end() ? -1 : static_cast<long>(it->second);
}

std::size_t SymbolTable::Insert(const std::string& id, const std::string& key) {
  m_rows.emplace_back();
  m_rows.back().id = id;
  m_rows.back().key = key;
  LookupKey(id, key, &m_lookup);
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

void FormatAge(bool bUpdated, uint32_t nAgeMs, std::string* pOut) {
  pOut->clear();
  if (!bUpdated) {
    pOut->assign("-");
    return;
  }
  const uint32_t nSeconds = nAgeMs / 1000;
  char szAge[24];
  if (nSeconds < 3600) {
    std::snprintf(szAge, sizeof(szAge), "%u s", static_cast<unsigned>(nSeconds));
  } else {
    std::snprintf(szAge, sizeof(szAge), "%u min", static_cast<unsigned>(nSeconds / 60));
  }
  pOut->assign(szAge);
}
