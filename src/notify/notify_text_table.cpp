// The sink's table of kind-10 texts: a map from id to text whose entries also form a list in
// the order of storage, oldest first, so that storing, taking and evicting each cost a few
// lookups whatever the table holds.
#include <cstring>

#include "counters/counters.h"
#include "notify/msg_notify_sink.h"
#include "platform/guarded.h"

namespace {

// Ids are positive.
uint32_t TextKey(int nId) noexcept { return static_cast<uint32_t>(nId); }

}  // namespace

void CMsgNotifySink::LinkNewest(int nId, CNotifyText* pEntry) noexcept {
  pEntry->nOlderId = m_nNewestTextId;
  pEntry->nNewerId = 0;
  if (m_nNewestTextId != 0) {
    m_mapText.Find(TextKey(m_nNewestTextId))->nNewerId = nId;
  } else {
    m_nOldestTextId = nId;
  }
  m_nNewestTextId = nId;
}

void CMsgNotifySink::Unlink(const CNotifyText& entry) noexcept {
  if (entry.nOlderId != 0) {
    m_mapText.Find(TextKey(entry.nOlderId))->nNewerId = entry.nNewerId;
  } else {
    m_nOldestTextId = entry.nNewerId;
  }
  if (entry.nNewerId != 0) {
    m_mapText.Find(TextKey(entry.nNewerId))->nOlderId = entry.nOlderId;
  } else {
    m_nNewestTextId = entry.nOlderId;
  }
}

void CMsgNotifySink::EvictOldest() noexcept {
  const int nOldest = m_nOldestTextId;
  Unlink(*m_mapText.Find(TextKey(nOldest)));
  m_mapText.Remove(TextKey(nOldest));
  CountOne(NorlenCounters().m_nTextsEvicted);
}

int CMsgNotifySink::AddText(const CString& text) noexcept {
  CSingleLock lock(&m_csText);
  const int nId = m_pTextIds->Next();
  // Each step that can run out of memory comes before anything else changes, so a failure
  // leaves the table as it was (the id is used up). The lambda is analysed as a function of its
  // own, which cannot see that the text lock is held here: it is given the map instead of
  // reaching the guarded member.
  CNotifyTextMap* pMap = &m_mapText;
  CNotifyText* pEntry = pMap->Find(TextKey(nId));
  // Issued again after the wrap while its old text is still held: that text is replaced.
  const bool bReplacing = pEntry != nullptr;
  if (!Guarded(false, [&] {
        if (bReplacing) {
          pEntry->text = text;
          return true;
        }
        pEntry = &pMap->Add(TextKey(nId));
        try {
          pEntry->text = text;
        } catch (...) {
          pMap->Remove(TextKey(nId));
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
  if (m_mapText.GetCount() > kMaxTexts) EvictOldest();
  CountOne(NorlenCounters().m_nTextsStored);
  CountOne(NorlenCounters().m_nRecorded[NORLEN_KIND_TEXT]);
  // Posted under the text lock, so the text is readable as soon as its message is seen.
  Post(WM_QZNOTIFY, NORLEN_KIND_TEXT, static_cast<LPARAM>(nId));
  return 1;
}

int CMsgNotifySink::TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept {
  CSingleLock lock(&m_csText);
  CNotifyText* pEntry = m_mapText.Find(TextKey(nId));
  if (pEntry == nullptr || pEntry->text.IsEmpty() || pBuffer == nullptr ||
      nBufferSize < pEntry->text.GetLength()) {
    return 0;
  }
  std::memcpy(pBuffer, pEntry->text.GetString(),
              static_cast<std::size_t>(pEntry->text.GetLength()));
  Unlink(*pEntry);
  m_mapText.Remove(TextKey(nId));
  CountOne(NorlenCounters().m_nTextsTaken);
  return 1;
}

int CMsgNotifySink::GetTextLength(int nId) noexcept {
  CSingleLock lock(&m_csText);
  const CNotifyText* pEntry = m_mapText.Find(TextKey(nId));
  return pEntry == nullptr ? 0 : pEntry->text.GetLength();
}

void CMsgNotifySink::SetLastTextIdForTest(int nId) noexcept { m_pTextIds->SetLast(nId); }
