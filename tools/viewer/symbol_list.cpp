/*
 * Keeps a virtual list view in step with the SymbolTable: the list view asks for texts by line and
 * column, which m_order maps to a table row and m_columns to a table column. Changes are collected
 * first: MarkDirty widens a range of lines, while SortBy and RowsRemoved set m_bLayout. Redraw
 * then sorts if needed, moves the selection and has the range painted, which calls back into
 * OnGetDispInfo for texts and OnCustomDraw for colours. Redraw does nothing until Create has made
 * the window.
 */
#include "symbol_list.h"

#include <algorithm>
#include <cstring>

namespace {

struct ColumnLayout {
  const char* pszTitle;
  const char* pszName;
  int nWidth;
  int nFormat;
};

// Indexed by table column, so the entries must stand in the order of the kCol constants. The
// widths are the starting ones, in pixels.
const ColumnLayout kColumns[kColumnCount] = {
    {"Identifier", "id", 75, LVCFMT_LEFT},  {"Key", "key", 90, LVCFMT_LEFT},
    {"Last", "last", 70, LVCFMT_RIGHT},     {"Change", "change", 62, LVCFMT_RIGHT},
    {"Bid", "bid", 62, LVCFMT_RIGHT},       {"Ask", "ask", 62, LVCFMT_RIGHT},
    {"High", "high", 62, LVCFMT_RIGHT},     {"Low", "low", 62, LVCFMT_RIGHT},
    {"Volume", "volume", 62, LVCFMT_RIGHT}, {"Updates", "updates", 58, LVCFMT_RIGHT},
    {"Time", "time", 64, LVCFMT_RIGHT},     {"Age", "age", 50, LVCFMT_RIGHT}};

bool IsColumn(int nColumn) { return nColumn >= 0 && nColumn < kColumnCount; }

}  // namespace

const char* ColumnTitle(int nColumn) {
  return IsColumn(nColumn) ? kColumns[nColumn].pszTitle : nullptr;
}

const char* ColumnName(int nColumn) {
  return IsColumn(nColumn) ? kColumns[nColumn].pszName : nullptr;
}

int ColumnFromName(const std::string& name) {
  for (int i = 0; i < kColumnCount; ++i) {
    if (name == kColumns[i].pszName) return i;
  }
  return -1;
}

void SymbolList::Create(HWND hParent, int nId) {
  m_hWnd = CreateWindowExA(
      WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), GetModuleHandleA(nullptr),
      nullptr);
  if (m_hWnd == nullptr) return;
  SendMessageA(
      m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
      LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
  SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  // The starting widths must be in place before SetColumns, whose InsertColumns reads them.
  for (int i = 0; i < kColumnCount; ++i) m_widths[i] = kColumns[i].nWidth;
  SetColumns({});
}

// The list view reports its columns by insertion index from left to right, and each index is
// looked up in m_columns. With m_columns {0, 2, 4} and the last one dragged to the front it
// reports {2, 0, 1}, which gives {4, 0, 2}. Without a window, or when the call fails, the inserted
// order is returned.
std::vector<int> SymbolList::Columns() const {
  std::vector<int> indexes(m_columns.size());
  if (m_hWnd == nullptr || indexes.empty() ||
      !SendMessageA(m_hWnd, LVM_GETCOLUMNORDERARRAY, indexes.size(),
                    reinterpret_cast<LPARAM>(indexes.data()))) {
    return m_columns;
  }
  std::vector<int> columns;
  for (const int nIndex : indexes) {
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_columns.size()) {
      columns.push_back(m_columns[static_cast<std::size_t>(nIndex)]);
    }
  }
  return columns;
}

void SymbolList::SetColumns(const std::vector<int>& columns) {
  std::vector<int> wanted;
  for (const int nColumn : columns) {
    if (IsColumn(nColumn) && std::find(wanted.begin(), wanted.end(), nColumn) == wanted.end()) {
      wanted.push_back(nColumn);
    }
  }
  if (wanted.empty()) {
    for (int i = 0; i < kColumnCount; ++i) wanted.push_back(i);
  }
  if (m_hWnd != nullptr) {
    // The list view's columns are the shown ones, inserted in their order on screen.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      // The list view still holds the old columns, so their present widths are saved before the
      // deletion below and come back when a column is shown again. m_columns must keep its old
      // value until then.
      const int nWidth = static_cast<int>(SendMessageA(m_hWnd, LVM_GETCOLUMNWIDTH, i, 0));
      if (nWidth > 0) m_widths[m_columns[i]] = nWidth;
    }
    while (SendMessageA(m_hWnd, LVM_DELETECOLUMN, 0, 0)) {
    }
  }
  m_columns = wanted;
  InsertColumns();
}

void SymbolList::InsertColumns() {
  if (m_hWnd == nullptr) return;
  // The index in m_columns, the list view's column index and the subitem are one number, which
  // OnGetDispInfo and OnCustomDraw rely on.
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const ColumnLayout& layout = kColumns[m_columns[i]];
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = layout.nFormat;
    column.cx = m_widths[m_columns[i]];
    column.pszText = const_cast<char*>(layout.pszTitle);
    // The list view's subitem is the column's index, whichever of the two it goes by.
    column.iSubItem = static_cast<int>(i);
    SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  ShowSortArrow();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool SymbolList::Shows(int nColumn) const {
  return std::find(m_columns.begin(), m_columns.end(), nColumn) != m_columns.end();
}

int SymbolList::ColumnAt(int nIndex) const {
  return nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_columns.size()
             ? m_columns[static_cast<std::size_t>(nIndex)]
             : -1;
}

void SymbolList::ToggleColumn(int nColumn) {
  if (!IsColumn(nColumn)) return;
  // Starts from the order on screen, so that dragged columns stay where they are; m_columns has
  // the order of insertion.
  std::vector<int> columns = Columns();
  const auto it = std::find(columns.begin(), columns.end(), nColumn);
  if (it != columns.end()) {
    // An emptied list would make SetColumns show every column.
    if (columns.size() == 1) return;
    columns.erase(it);
  } else {
    auto place = columns.begin();
    // The place ends up after the last shown column with a smaller number. With {3, 0, 5} on
    // screen, column 4 goes after 0 and gives {3, 0, 4, 5}; with no smaller one it goes first.
    for (auto shown = columns.begin(); shown != columns.end(); ++shown) {
      if (*shown < nColumn) place = shown + 1;
    }
    columns.insert(place, nColumn);
  }
  SetColumns(columns);
}

void SymbolList::SortBy(int nColumn) {
  if (!IsColumn(nColumn)) return;
  // A newly chosen column starts ascending and the same one again flips. This must be worked out
  // before m_nSortColumn is overwritten.
  m_bDescending = nColumn == m_nSortColumn && !m_bDescending;
  m_nSortColumn = nColumn;
  m_bLayout = true;
  ShowSortArrow();
}

void SymbolList::ShowSortArrow() {
  if (m_hWnd == nullptr) return;
  const HWND hHeader = reinterpret_cast<HWND>(SendMessageA(m_hWnd, LVM_GETHEADER, 0, 0));
  if (hHeader == nullptr) return;
  // Goes over all header items, so that the arrow of the earlier sort column is cleared. The
  // format is read first to keep its other flags, such as the alignment.
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    if (!SendMessageA(hHeader, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item))) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (m_columns[i] == m_nSortColumn) item.fmt |= m_bDescending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageA(hHeader, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
}

void SymbolList::MarkDirty(std::size_t nRow) {
  if (nRow >= m_line.size()) {
    m_bLayout = true;  // a new row: laid out at the next redraw
    return;
  }
  const long n = static_cast<long>(m_line[nRow]);
  if (m_nDirtyFirst < 0 || n < m_nDirtyFirst) m_nDirtyFirst = n;
  if (n > m_nDirtyLast) m_nDirtyLast = n;
}

void SymbolList::RowsRemoved() { m_bLayout = true; }

void SymbolList::Sort() {
  const std::size_t nCount = m_pTable->Size();
  if (m_order.size() != nCount) {
    m_order.resize(nCount);
    m_line.resize(nCount);
  }
  for (std::size_t i = 0; i < nCount; ++i) m_order[i] = i;
  if (m_nSortColumn >= 0) {
    const SymbolTable& table = *m_pTable;
    const int nColumn = m_nSortColumn;
    const bool bDescending = m_bDescending;
    std::sort(m_order.begin(), m_order.end(),
              [&table, nColumn, bDescending](std::size_t a, std::size_t b) {
                const int nOrder = table.Compare(a, b, nColumn);
                if (nOrder != 0) return bDescending ? nOrder > 0 : nOrder < 0;
                return a < b;  // rows that tie keep the order they came in
              });
  }
  for (std::size_t i = 0; i < nCount; ++i) m_line[m_order[i]] = i;
}

void SymbolList::Redraw(uint32_t nNowMs) {
  if (m_hWnd == nullptr) return;
  const std::size_t nCount = m_pTable->Size();
  // A marked row may have a new value in the sort column, so any mark leads to a new sort.
  const bool bResort = m_nSortColumn >= 0 && m_nDirtyFirst >= 0;
  if (m_bLayout || nCount != m_order.size() || bResort) {
    std::vector<std::size_t> selected;
    // Read before Sort, since the selected lines are translated through the m_order it replaces.
    SelectedRows(&selected);
    const std::vector<std::size_t> before = m_order;
    Sort();
    if (nCount != before.size()) {
      // A row was added or taken out: every row after it moved.
      SendMessageA(m_hWnd, LVM_SETITEMCOUNT, nCount, LVSICF_NOSCROLL);
    }
    if (m_order != before) {
      // The list keeps its selection by line; it stays on the same symbols.
      LVITEMA item = {};
      // The state is zero here, so the call for item -1 clears the selection on every line before
      // the rows are selected on their new ones.
      item.stateMask = LVIS_SELECTED;
      SendMessageA(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
      item.state = LVIS_SELECTED;
      for (const std::size_t nRow : selected) {
        if (nRow < nCount) {
          SendMessageA(m_hWnd, LVM_SETITEMSTATE, m_line[nRow], reinterpret_cast<LPARAM>(&item));
        }
      }
      // Lines now show other rows, so all are drawn. With an empty table the range becomes 0 to
      // -1, which the test before LVM_REDRAWITEMS refuses.
      m_nDirtyFirst = 0;
      m_nDirtyLast = static_cast<long>(nCount) - 1;
    }
    m_bLayout = false;
  }
  // A row that was flashing at the last redraw is drawn again, so that its flash ends.
  for (std::size_t nRow = 0; nRow < nCount; ++nRow) {
    const SymbolRow& row = m_pTable->Row(nRow);
    // m_nLastRedrawMs is still the previous redraw's time. With a flash of 600 ms, a change at
    // 1000 and redraws at 1500 and 1700, the second finds 500 and marks the row, which is then
    // drawn without its flash; the next finds 700 and leaves it. A change after the previous
    // redraw gives a negative difference and is left to the caller's MarkDirty.
    const int32_t nSince = static_cast<int32_t>(m_nLastRedrawMs - row.nLastChangeMs);
    if (row.nChangedMask != 0 && nSince >= 0 && static_cast<uint32_t>(nSince) < m_nFlashMs) {
      MarkDirty(nRow);
    }
  }
  m_nLastRedrawMs = nNowMs;
  const uint32_t nSecond = nNowMs / 1000;
  // Going from 5999 to 6000 ms redraws every line, while going from 6000 to 6900 does not.
  if (nSecond != m_nShownSecond && nCount > 0 && Shows(kColAge)) {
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

void SymbolList::OnGetDispInfo(NMHDR* pHeader, const CellTime& at) {
  const auto format = [this, &at](int nItem, int nSubItem) {
    // Cleared first, so that a line or column out of range is answered with an empty text.
    m_cell.clear();
    if (nItem < 0 || static_cast<std::size_t>(nItem) >= m_order.size() || nSubItem < 0 ||
        static_cast<std::size_t>(nSubItem) >= m_columns.size()) {
      return;
    }
    m_pTable->FormatCell(m_order[static_cast<std::size_t>(nItem)],
                         m_columns[static_cast<std::size_t>(nSubItem)], at, &m_cell);
  };
  if (pHeader->code == LVN_GETDISPINFOA) {
    LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(pHeader)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    format(item.iItem, item.iSubItem);
    // One place stays for the terminator: a buffer of 260 takes at most 259 bytes.
    const std::size_t nCopy =
        std::min(m_cell.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::memcpy(item.pszText, m_cell.data(), nCopy);
    item.pszText[nCopy] = '\0';
  } else if (pHeader->code == LVN_GETDISPINFOW) {
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pHeader)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    format(item.iItem, item.iSubItem);
    // The cells are escaped, so they are plain ASCII and widen byte by byte.
    const std::size_t nCopy =
        std::min(m_cell.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    for (std::size_t i = 0; i < nCopy; ++i) item.pszText[i] = static_cast<WCHAR>(m_cell[i]);
    item.pszText[nCopy] = 0;
  }
}

LRESULT SymbolList::OnCustomDraw(NMLVCUSTOMDRAW* pDraw) {
  switch (pDraw->nmcd.dwDrawStage) {
    // Each return value asks for the next finer stage: the whole list, a line, then a cell. The
    // palette is read once per paint and serves all its cells.
    case CDDS_PREPAINT:
      m_palette = SystemPalette();
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const std::size_t nLine = pDraw->nmcd.dwItemSpec;
      const int nSubItem = pDraw->iSubItem;
      // m_order is renewed in Redraw, so after a removal a line can still point past the end of
      // the table when the window is painted first.
      if (nLine >= m_order.size() || m_order[nLine] >= m_pTable->Size() || nSubItem < 0 ||
          static_cast<std::size_t>(nSubItem) >= m_columns.size()) {
        return CDRF_DODEFAULT;
      }
      // A selected line keeps the selection's colours.
      if ((SendMessageA(m_hWnd, LVM_GETITEMSTATE, nLine, LVIS_SELECTED) & LVIS_SELECTED) != 0) {
        pDraw->clrText = m_palette.crHighlightText;
        pDraw->clrTextBk = m_palette.crHighlight;
        return CDRF_NEWFONT;
      }
      const std::size_t nRow = m_order[nLine];
      const int nColumn = m_columns[static_cast<std::size_t>(nSubItem)];
      const int nDirection = nColumn == kColChange ? m_pTable->Direction(nRow) : 0;
      // GetTickCount is compared with the times passed to SymbolTable::Apply, which must come from
      // the same clock.
      const bool bFlash = m_pTable->Flashing(nRow, nColumn, GetTickCount(), m_nFlashMs);
      const CellColours colours = PickCellColours(m_palette, nDirection, bFlash);
      pDraw->clrText = colours.crText;
      pDraw->clrTextBk = colours.crBack;
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void SymbolList::SelectedRows(std::vector<std::size_t>* pRows) const {
  pRows->clear();
  if (m_hWnd == nullptr) return;
  int nItem = -1;
  for (;;) {
    nItem = static_cast<int>(SendMessageA(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem),
                                          MAKELPARAM(LVNI_SELECTED, 0)));
    if (nItem < 0) break;
    const std::size_t nLine = static_cast<std::size_t>(nItem);
    if (nLine < m_order.size()) pRows->push_back(m_order[nLine]);
  }
  // The lines were found in screen order, which a sort makes different from row order.
  std::sort(pRows->begin(), pRows->end());
}

void SymbolList::SelectAll() {
  if (m_hWnd == nullptr) return;
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  // Item -1 stands for every item.
  SendMessageA(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void SymbolList::FormatRow(std::size_t nRow, const CellTime& at, std::string* pOut) const {
  pOut->clear();
  std::string cell;
  bool bFirst = true;
  // An empty cell still gets its tab, so the fields of different rows line up.
  for (const int nColumn : Columns()) {
    if (!bFirst) pOut->push_back('\t');
    bFirst = false;
    m_pTable->FormatCell(nRow, nColumn, at, &cell);
    pOut->append(cell);
  }
}
