#include "symbol_list.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

namespace {

struct ColumnSpec {
  const char* pszTitle;
  int nWidth;
  int nFormat;
};

const ColumnSpec kColumns[kColumnCount] = {
    {"Identifier", 100, LVCFMT_LEFT}, {"Key", 130, LVCFMT_LEFT},    {"Last", 90, LVCFMT_RIGHT},
    {"Change", 80, LVCFMT_RIGHT},     {"Volume", 90, LVCFMT_RIGHT}, {"Updates", 80, LVCFMT_RIGHT},
    {"Age", 70, LVCFMT_RIGHT}};

}  // namespace

void SymbolList::Create(HWND hParent, int nId) {
  m_hWnd = CreateWindowExA(
      WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), GetModuleHandleA(nullptr),
      nullptr);
  if (m_hWnd == nullptr) return;
  SendMessageA(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  for (int i = 0; i < kColumnCount; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = kColumns[i].nFormat;
    column.cx = kColumns[i].nWidth;
    column.pszText = const_cast<char*>(kColumns[i].pszTitle);
    column.iSubItem = i;
    SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(&column));
  }
}

void SymbolList::MarkDirty(std::size_t nRow) {
  const long n = static_cast<long>(nRow);
  if (m_nDirtyFirst < 0 || n < m_nDirtyFirst) m_nDirtyFirst = n;
  if (n > m_nDirtyLast) m_nDirtyLast = n;
}

void SymbolList::Redraw(uint32_t nNowMs) {
  if (m_hWnd == nullptr) return;
  const std::size_t nCount = m_pTable->Size();
  if (nCount != m_nShownCount) {
    // A row was added or taken out: every row after it moved.
    SendMessageA(m_hWnd, LVM_SETITEMCOUNT, nCount, LVSICF_NOSCROLL);
    m_nShownCount = nCount;
    m_nDirtyFirst = 0;
    m_nDirtyLast = static_cast<long>(nCount) - 1;
  }
  const uint32_t nSecond = nNowMs / 1000;
  if (nSecond != m_nShownSecond && nCount > 0) {
    m_nShownSecond = nSecond;
    m_nDirtyFirst = 0;
    m_nDirtyLast = static_cast<long>(nCount) - 1;
  }
  if (m_nDirtyFirst >= 0 && m_nDirtyLast >= m_nDirtyFirst) {
    SendMessageA(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(m_nDirtyFirst),
                 static_cast<LPARAM>(m_nDirtyLast));
    UpdateWindow(m_hWnd);
  }
  m_nDirtyFirst = m_nDirtyLast = -1;
}

void SymbolList::OnGetDispInfo(NMHDR* pHeader, uint32_t nNowMs) {
  if (pHeader->code == LVN_GETDISPINFOA) {
    LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(pHeader)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    m_pTable->FormatCell(static_cast<std::size_t>(item.iItem), item.iSubItem, nNowMs, &m_cell);
    const std::size_t nCopy =
        std::min(m_cell.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::memcpy(item.pszText, m_cell.data(), nCopy);
    item.pszText[nCopy] = '\0';
  } else if (pHeader->code == LVN_GETDISPINFOW) {
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pHeader)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    m_pTable->FormatCell(static_cast<std::size_t>(item.iItem), item.iSubItem, nNowMs, &m_cell);
    // The cells are escaped, so they are plain ASCII and widen byte by byte.
    const std::size_t nCopy =
        std::min(m_cell.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    for (std::size_t i = 0; i < nCopy; ++i) item.pszText[i] = static_cast<WCHAR>(m_cell[i]);
    item.pszText[nCopy] = 0;
  }
}

void SymbolList::SelectedRows(std::vector<std::size_t>* pRows) const {
  pRows->clear();
  if (m_hWnd == nullptr) return;
  int nItem = -1;
  for (;;) {
    nItem = static_cast<int>(SendMessageA(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem),
                                          MAKELPARAM(LVNI_SELECTED, 0)));
    if (nItem < 0) return;
    pRows->push_back(static_cast<std::size_t>(nItem));
  }
}

void SymbolList::SelectAll() {
  if (m_hWnd == nullptr) return;
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  // Item -1 stands for every item.
  SendMessageA(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}
