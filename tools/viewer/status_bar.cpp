/*
 * Shows the feed's and the library's counters, a message and a red warning for lost records. Show
 * writes the counters as plain text, except for the lost count, which the bar hands back to its
 * parent through WM_DRAWITEM so that Draw can colour it. LossHighlight picks the colour from
 * successive counts, and m_lost holds what the bar points at. ReadStatusPart reads both sorts of
 * part back.
 */
#include "status_bar.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

// The first count only sets the baseline, so losses from before it do not turn the part red. A
// later rise, say from 3 to 5, does so for kLostHighlightMs, and a further rise starts that time
// again.
bool LossHighlight::Update(uint64_t nLost, uint32_t nNowMs) {
  if (m_bSeen && nLost > m_nLast) {
    m_bRose = true;
    m_nRoseMs = nNowMs;
  }
  m_bSeen = true;
  m_nLast = nLost;
  return m_bRose && nNowMs - m_nRoseMs < kLostHighlightMs;
}

void StatusBar::Create(HWND hParent, int nId) {
  m_hWnd = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                           0, hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                           GetModuleHandleA(nullptr), nullptr);
}

void StatusBar::Layout() {
  if (m_hWnd == nullptr) return;
  // Fixed widths for the counters; the message takes the rest.
  static const int kWidths[kPartCount - 1] = {150, 140, 110, 90, 150};
  // SB_SETPARTS takes right edges, not widths: 150, 290, 400, 490, 640, and -1 for the window's
  // edge.
  int nRights[kPartCount];
  int nRight = 0;
  for (int i = 0; i < kPartCount - 1; ++i) {
    nRight += kWidths[i];
    nRights[i] = nRight;
  }
  nRights[kPartCount - 1] = -1;
  SendMessageA(m_hWnd, SB_SETPARTS, kPartCount, reinterpret_cast<LPARAM>(nRights));
}

void StatusBar::SetPart(int nPart, const char* pszText) {
  SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(nPart), reinterpret_cast<LPARAM>(pszText));
}

void StatusBar::Show(const FeedCounts& counts, const NorlenStats& stats, bool bHaveStats,
                     uint32_t nNowMs) {
  if (m_hWnd == nullptr) return;
  char szText[64];
  std::snprintf(szText, sizeof(szText), "received %llu",
                static_cast<unsigned long long>(counts.nNotifications));
  SetPart(kPartReceived, szText);
  if (!bHaveStats) {
    SetPart(kPartPosted, "library stopped");
    // The remaining counters keep what they showed last.
    return;
  }
  std::snprintf(szText, sizeof(szText), "posted %llu",
                static_cast<unsigned long long>(stats.Posted));
  SetPart(kPartPosted, szText);
  std::snprintf(szText, sizeof(szText), "failed %llu",
                static_cast<unsigned long long>(stats.PostsFailed));
  SetPart(kPartFailed, szText);
  std::snprintf(szText, sizeof(szText), "re-registrations %llu",
                static_cast<unsigned long long>(stats.SinkRegistrations));
  SetPart(kPartRegistrations, szText);

  DrawnStatusPart lost;
  std::snprintf(lost.szText, sizeof(lost.szText), "lost %llu",
                static_cast<unsigned long long>(stats.OverwrittenUnread));
  lost.bRed = m_highlight.Update(stats.OverwrittenUnread, nNowMs);
  // Sent only on a change, which spares repaints; bRed counts too, as the highlight can end while
  // the text stays the same.
  if (std::strcmp(lost.szText, m_lost.szText) != 0 || lost.bRed != m_lost.bRed) {
    m_lost = lost;
    // Owner-drawn: the bar keeps only the pointer, and asks the parent to draw the part.
    SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(kPartLost | SBT_OWNERDRAW),
                 reinterpret_cast<LPARAM>(&m_lost));
  }
}

void StatusBar::SetMessage(const std::string& message) {
  if (m_hWnd != nullptr) SetPart(kPartMessage, message.c_str());
}

void StatusBar::Draw(const DRAWITEMSTRUCT& item) const {
  const auto* pPart = reinterpret_cast<const DrawnStatusPart*>(item.itemData);
  if (pPart == nullptr) return;
  RECT rc = item.rcItem;
  rc.left += 2;
  const int nOldMode = SetBkMode(item.hDC, TRANSPARENT);
  const COLORREF crOld =
      SetTextColor(item.hDC, pPart->bRed ? RGB(200, 0, 0) : GetSysColor(COLOR_BTNTEXT));
  DrawTextA(item.hDC, pPart->szText, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  // The device context belongs to the bar, so its colour and mode are put back.
  SetTextColor(item.hDC, crOld);
  SetBkMode(item.hDC, nOldMode);
}

bool ReadStatusPart(HWND hStatus, int nPart, std::string* pText, bool* pbRed) {
  if (nPart < 0 || nPart >= kPartCount) return false;
  *pbRed = false;
  const LRESULT nLength = SendMessageA(hStatus, SB_GETTEXTLENGTHA, static_cast<WPARAM>(nPart), 0);
  // The high word holds the drawing type. For an owner-drawn part the bar returns the pointer it
  // was given, which means something only inside the bar's own process.
  if ((HIWORD(nLength) & SBT_OWNERDRAW) != 0) {
    const auto* pPart = reinterpret_cast<const DrawnStatusPart*>(
        SendMessageA(hStatus, SB_GETTEXTA, static_cast<WPARAM>(nPart), 0));
    if (pPart == nullptr) return false;
    pText->assign(pPart->szText);
    *pbRed = pPart->bRed;
    return true;
  }
  char szText[256] = {};
  // The length leaves out the terminating zero, so 255 characters still fit and 256 are refused.
  if (LOWORD(nLength) >= sizeof(szText)) return false;
  SendMessageA(hStatus, SB_GETTEXTA, static_cast<WPARAM>(nPart), reinterpret_cast<LPARAM>(szText));
  pText->assign(szText);
  return true;
}
