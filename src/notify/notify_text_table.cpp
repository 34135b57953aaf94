#include "notify/notify_text_table.h"

#include <cstring>

#include "counters/counters.h"
#include "platform/guarded.h"

namespace {

// Ids are positive.
uint32_t TextKey(int nId) noexcept { return static_cast<uint32_t>(nId); }

}  // namespace

CNotifyTextTable::CNotifyTextTable(CTextIds* pIds) noexcept
    : m_pIds(pIds), m_map(kBuckets), m_nOldestId(0), m_nNewestId(0) {}

void CNotifyTextTable::LinkNewest(int nId, Entry* pEntry) noexcept {
  pEntry->nOlderId = m_nNewestId;
  pEntry->nNewerId = 0;
  if (m_nNewestId != 0) {
    m_map.Find(TextKey(m_nNewestId))->nNewerId = nId;
  } else {
    m_nOldestId = nId;
  }
  m_nNewestId = nId;
}

void CNotifyTextTable::Unlink(const Entry& entry) noexcept {
  if (entry.nOlderId != 0) {
    m_map.Find(TextKey(entry.nOlderId))->nNewerId = entry.nNewerId;
  } else {
    m_nOldestId = entry.nNewerId;
  }
  if (entry.nNewerId != 0) {
    m_map.Find(TextKey(entry.nNewerId))->nOlderId = entry.nOlderId;
  } else {
    m_nNewestId = entry.nOlderId;
  }
}

void CNotifyTextTable::EvictOldest() noexcept {
  const int nOldest = m_nOldestId;
  Unlink(*m_map.Find(TextKey(nOldest)));
  m_map.Remove(TextKey(nOldest));
  CountOne(NorlenCounters().m_nTextsEvicted);
}

int CNotifyTextTable::Store(const CString& text) noexcept {
  const int nId = m_pIds->Next();
  // Each step that can run out of memory comes before anything else changes, so a failure
  // leaves the table as it was (the id is used up).
  Entry* pEntry = m_map.Find(TextKey(nId));
  // Issued again after the wrap while its old text is still held: that text is replaced.
  const bool bReplacing = pEntry != nullptr;
  if (!Guarded(false, [&] {
        if (bReplacing) {
          pEntry->text = text;
          return true;
        }
        pEntry = &m_map.Add(TextKey(nId));
        try {
          pEntry->text = text;
        } catch (...) {
          m_map.Remove(TextKey(nId));
          throw;
        }
        return true;
      })) {
    return 0;
  }
  if (bReplacing) {
    // The client can no longer take the old text, as if it had been evicted: so it is counted.
    Unlink(*pEntry);
    CountOne(NorlenCounters().m_nTextsEvicted);
  }
  LinkNewest(nId, pEntry);
  // Only once the new text is stored, so that running out of memory frees no older text.
  if (m_map.GetCount() > kMaxTexts) EvictOldest();
  CountOne(NorlenCounters().m_nTextsStored);
  CountOne(NorlenCounters().m_nRecorded[NORLEN_KIND_TEXT]);
  return nId;
}

int CNotifyTextTable::Take(int nId, unsigned char* pBuffer, int nBufferSize) noexcept {
  Entry* pEntry = m_map.Find(TextKey(nId));
  if (pEntry == nullptr || pEntry->text.IsEmpty() || pBuffer == nullptr ||
      nBufferSize < pEntry->text.GetLength()) {
    return 0;
  }
  std::memcpy(pBuffer, pEntry->text.GetString(),
              static_cast<std::size_t>(pEntry->text.GetLength()));
  Unlink(*pEntry);
  m_map.Remove(TextKey(nId));
  CountOne(NorlenCounters().m_nTextsTaken);
  return 1;
}

int CNotifyTextTable::Length(int nId) noexcept {
  const Entry* pEntry = m_map.Find(TextKey(nId));
  return pEntry == nullptr ? 0 : pEntry->text.GetLength();
}
