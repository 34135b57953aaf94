#include "viewer_feed.h"

#include <algorithm>

#include "notify_decode.h"
#include "safe_text.h"

ViewerFeed::ViewerFeed(SymbolTable* pTable, RecentTexts* pTexts)
    : m_pTable(pTable), m_pTexts(pTexts) {}

long ViewerFeed::OnNotify(WPARAM wParam, LPARAM lParam, uint32_t nNowMs) {
  ++m_counts.nNotifications;
  // Only a text arrives without a ring record; every other message names a slot to pull.
  if (wParam == NORLEN_KIND_TEXT) {
    OnText(lParam);
    return -1;
  }
  return OnRecord(lParam, nNowMs);
}

long ViewerFeed::OnRecord(LPARAM lParam, uint32_t nNowMs) {
  // Zeroed because a pull copies only the record's Length bytes (none for an unwritten slot).
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY] = {};
  int nKind = -1;  // stays -1 when the pull writes nothing
  QZMGetNotify(static_cast<int>(lParam), payload, &nKind);
  if (nKind < 0) {
    ++m_counts.nRefused;
    return -1;
  }
  // Decoded by the kind that the pull returned: the slot may hold a newer record by now.
  DecodeRecord(nKind, payload, &m_event);
  m_event.nKind = nKind;
  m_event.nSlot = static_cast<long>(lParam);
  const long nRow = m_pTable->Apply(m_event, nNowMs);
  if (nRow < 0) {
    ++m_counts.nUnmatched;
    return -1;
  }
  if (nKind == NORLEN_KIND_KEY_TEXT_5 || nKind == NORLEN_KIND_KEY_TEXT_8 ||
      nKind == NORLEN_KIND_SHORT_TEXT) {
    m_pTexts->Add(nKind, m_event.id, m_event.key, m_event.text);
  }
  return nRow;
}

void ViewerFeed::OnText(LPARAM lParam) {
  ++m_counts.nTexts;
  const int nId = static_cast<int>(lParam);
  const int nLength = QZMGetTextLength(nId);
  if (nLength <= 0) return;
  const std::size_t nBytes = static_cast<std::size_t>(nLength);
  if (m_textBuffer.size() < nBytes) m_textBuffer.resize(nBytes);
  // Taken even though only the beginning is shown: a text left behind would hold its place in
  // the library's table until it is evicted.
  if (QZMTakeText(nId, m_textBuffer.data(), nLength) != 1) return;
  m_preview.clear();
  AppendSafeText(&m_preview, m_textBuffer.data(), std::min(nBytes, kTextPaneBytes));
  if (nBytes > kTextPaneBytes) m_preview.append("...");
  m_pTexts->Add(NORLEN_KIND_TEXT, m_none, m_none, m_preview);
}
