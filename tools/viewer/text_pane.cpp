/*
 * Mirrors a bounded store of recent texts into a Win32 list box, newest line at index 0. Redraw
 * compares the store's running total of added lines with the total already shown, inserts just the
 * difference and trims the bottom. Until Create has made the window, Redraw returns early and
 * leaves that total alone.
 */
#include "text_pane.h"

void TextPane::Create(HWND hParent, int nId) {
  m_hWnd = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                               LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                           0, 0, 0, 0, hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                           GetModuleHandleA(nullptr), nullptr);
  if (m_hWnd == nullptr) return;
  SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  SendMessageA(m_hWnd, LB_SETHORIZONTALEXTENT, 2000, 0);
}

void TextPane::Redraw() {
  const uint64_t nAdded = m_pTexts->Added();
  if (m_hWnd == nullptr || nAdded == m_nShown) return;
  const uint64_t nCapacity = m_pTexts->Capacity();
  // Under a flood more lines arrive between two redraws than the pane holds: skip to the last.
  uint64_t nFirst = m_nShown;
  // With capacity 100, 40 shown and 250 added, nFirst moves from 40 to 150, so Line is asked for
  // 150 to 249.
  if (nAdded - nFirst > nCapacity) nFirst = nAdded - nCapacity;
  SendMessageA(m_hWnd, WM_SETREDRAW, FALSE, 0);
  for (uint64_t n = nFirst; n < nAdded; ++n) {
    SendMessageA(m_hWnd, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(m_pTexts->Line(n).c_str()));
  }
  // Inserting at index 0 pushes older lines down, so the last index is the oldest.
  for (LRESULT nItems = SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0);
       nItems > static_cast<LRESULT>(nCapacity); --nItems) {
    SendMessageA(m_hWnd, LB_DELETESTRING, static_cast<WPARAM>(nItems - 1), 0);
  }
  m_nShown = nAdded;
  SendMessageA(m_hWnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  UpdateWindow(m_hWnd);
}
