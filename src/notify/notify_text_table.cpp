// The sink's table of kind-10 texts.
#include <cstring>

#include "core/counters.h"
#include "notify/msg_notify_sink.h"

int CMsgNotifySink::NextTextId() noexcept {
  if (m_nTextId == 0x7FFFFFFF) m_nTextId = 0;
  return ++m_nTextId;
}

void CMsgNotifySink::MakeRoomForText() noexcept {
  if (m_nOrderCount < kMaxTexts) return;
  // The table may already hold the new text (not yet in the order), hence "at most".
  if (m_mapText.GetCount() <= kMaxTexts) {
    // The queue is full of ids that were taken meanwhile: keep only the ids still stored.
    int nKept = 0;
    for (int i = 0; i < m_nOrderCount; ++i) {
      const int nId = m_arTextOrder[(m_nOrderHead + i) % kMaxTexts];
      if (m_mapText.PLookup(nId) != nullptr) m_arTextOrder[nKept++] = nId;
    }
    m_nOrderHead = 0;
    m_nOrderCount = nKept;
    if (m_nOrderCount < kMaxTexts) return;
  }
  const int nOldest = m_arTextOrder[m_nOrderHead];
  m_nOrderHead = (m_nOrderHead + 1) % kMaxTexts;
  --m_nOrderCount;
  if (m_mapText.RemoveKey(nOldest)) CountOne(NorlenCounters().m_nTextsEvicted);
}

int CMsgNotifySink::AddText(const CString& text) noexcept {
  CSingleLock lock(&m_csText);
  const int nId = NextTextId();
  try {
    m_mapText.SetAt(nId, text);
  } catch (CException* e) {
    e->Delete();
    return 0;
  } catch (...) {
    return 0;
  }
  // Only once the new text is stored, so that running out of memory frees no older text.
  MakeRoomForText();
  m_arTextOrder[(m_nOrderHead + m_nOrderCount) % kMaxTexts] = nId;
  ++m_nOrderCount;
  CountOne(NorlenCounters().m_nTextsStored);
  CountOne(NorlenCounters().m_nRecorded[NORLEN_KIND_TEXT]);
  // Posted under the text lock, so the text is readable as soon as its message is seen.
  Post(WM_QZNOTIFY, NORLEN_KIND_TEXT, static_cast<LPARAM>(nId));
  return 1;
}

int CMsgNotifySink::TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept {
  CSingleLock lock(&m_csText);
  CString* pText = m_mapText.PLookup(nId);
  if (pText == nullptr || pText->IsEmpty() || pBuffer == nullptr ||
      nBufferSize < pText->GetLength()) {
    return 0;
  }
  std::memcpy(pBuffer, pText->GetString(), static_cast<std::size_t>(pText->GetLength()));
  m_mapText.RemoveKey(nId);
  CountOne(NorlenCounters().m_nTextsTaken);
  return 1;
}

int CMsgNotifySink::GetTextLength(int nId) noexcept {
  CSingleLock lock(&m_csText);
  CString* pText = m_mapText.PLookup(nId);
  return pText == nullptr ? 0 : pText->GetLength();
}

void CMsgNotifySink::SetLastTextIdForTest(int nId) noexcept {
  CSingleLock lock(&m_csText);
  m_nTextId = nId;
}
