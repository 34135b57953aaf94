// The main window's menu commands (WM_COMMAND): the subscribe and query dialogs, taking rows
// out, selecting and copying them, the scales and the columns.
#include "main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "query_dialog.h"
#include "resource.h"

namespace {

// Allocates and fills the block before EmptyClipboard, so that running out of memory leaves the
// clipboard's old contents in place. Once opened, the clipboard is closed on every path.
bool PutOnClipboard(HWND hOwner, const std::string& text) {
  if (!OpenClipboard(hOwner)) return false;
  bool bDone = false;
  const HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (hMemory != nullptr) {
    void* const pMemory = GlobalLock(hMemory);
    if (pMemory != nullptr) {
      std::memcpy(pMemory, text.c_str(), text.size() + 1);
      GlobalUnlock(hMemory);
      EmptyClipboard();
      // The clipboard owns the memory once it took it.
      bDone = SetClipboardData(CF_TEXT, hMemory) != nullptr;
    }
    // With bDone false, locking the block or handing it over failed, and it is still this
    // function's to free.
    if (!bDone) GlobalFree(hMemory);
  }
  CloseClipboard();
  return bDone;
}

}  // namespace

void MainWindow::OnCommand(int nCommand) {
  switch (nCommand) {
    case IDM_SUBSCRIBE:
      OnSubscribeCommand();
      break;
    case IDM_UNSUBSCRIBE:
      OnUnsubscribeCommand();
      break;
    case IDM_QUERY:
      OnQueryCommand();
      break;
    case IDM_COPY:
      OnCopyCommand();
      break;
    case IDM_SELECT_ALL:
      m_list.SelectAll();
      break;
    case IDM_EXIT:
      // Posted rather than sent, so this handler returns before the window begins to close.
      PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
      break;
    case IDM_SYMBOL_SCALE_TABLE:
      SetSelectedScale(-1);
      break;
    default:
      // Scales and columns use runs of consecutive ids, so the offset from the base is the value
      // itself: IDM_SCALE_BASE + 2 sets two decimal places. The scale range includes kMaxScale,
      // while the column range stops before kColumnCount.
      if (nCommand >= IDM_SCALE_BASE && nCommand <= IDM_SCALE_BASE + kMaxScale) {
        m_table.SetScale(nCommand - IDM_SCALE_BASE);
        m_list.RowsRemoved();  // every row's prices change their texts
        Refresh();
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
      } else if (nCommand >= IDM_SYMBOL_SCALE_BASE &&
                 nCommand <= IDM_SYMBOL_SCALE_BASE + kMaxScale) {
        SetSelectedScale(nCommand - IDM_SYMBOL_SCALE_BASE);
      } else if (nCommand >= IDM_COLUMN_BASE && nCommand < IDM_COLUMN_BASE + kColumnCount) {
        m_list.ToggleColumn(nCommand - IDM_COLUMN_BASE);
        Refresh();
      }
      break;
  }
}

// Item ids are built as base plus value, the form that OnCommand takes apart again. View goes in
// at position 1, which moves Symbols to position 2, so the insertion has to come before the lookup
// of that submenu.
void MainWindow::AddViewMenus() {
  const HMENU hMenu = GetMenu(m_hWnd);
  if (hMenu == nullptr) return;
  const HMENU hScale = CreatePopupMenu();
  const HMENU hSymbolScale = CreatePopupMenu();
  AppendMenuA(hSymbolScale, MF_STRING, IDM_SYMBOL_SCALE_TABLE, "As the &table");
  AppendMenuA(hSymbolScale, MF_SEPARATOR, 0, nullptr);
  for (int n = 0; n <= kMaxScale; ++n) {
    const std::string text =
        "&" + std::to_string(n) + (n == 1 ? " decimal place" : " decimal places");
    AppendMenuA(hScale, MF_STRING, static_cast<UINT_PTR>(IDM_SCALE_BASE + n), text.c_str());
    AppendMenuA(hSymbolScale, MF_STRING, static_cast<UINT_PTR>(IDM_SYMBOL_SCALE_BASE + n),
                text.c_str());
  }
  const HMENU hColumns = CreatePopupMenu();
  for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
    AppendMenuA(hColumns, MF_STRING, static_cast<UINT_PTR>(IDM_COLUMN_BASE + nColumn),
                ColumnTitle(nColumn));
  }
  const HMENU hView = CreatePopupMenu();
  AppendMenuA(hView, MF_POPUP, reinterpret_cast<UINT_PTR>(hScale), "&Scale of prices");
  AppendMenuA(hView, MF_POPUP, reinterpret_cast<UINT_PTR>(hColumns), "&Columns");
  // After File, before Symbols.
  InsertMenuA(hMenu, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hView), "&View");
  const HMENU hSymbols = GetSubMenu(hMenu, 2);
  if (hSymbols != nullptr) {
    AppendMenuA(hSymbols, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(hSymbols, MF_POPUP, reinterpret_cast<UINT_PTR>(hSymbolScale),
                "S&cale of the selected rows");
  }
  DrawMenuBar(m_hWnd);
}

void MainWindow::OnInitMenuPopup(HMENU hMenu) {
  // Each item's check mark says what is shown now.
  for (int n = 0; n <= kMaxScale; ++n) {
    // An id that is not in hMenu is simply not found, so the same loops can run for whichever
    // popup is opening.
    CheckMenuItem(hMenu, static_cast<UINT>(IDM_SCALE_BASE + n),
                  MF_BYCOMMAND | (m_table.Scale() == n ? MF_CHECKED : MF_UNCHECKED));
  }
  for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
    CheckMenuItem(hMenu, static_cast<UINT>(IDM_COLUMN_BASE + nColumn),
                  MF_BYCOMMAND | (m_list.Shows(nColumn) ? MF_CHECKED : MF_UNCHECKED));
  }
}

// nScale is 0 to kMaxScale, or -1 from the "As the table" item.
void MainWindow::SetSelectedScale(int nScale) {
  std::vector<std::size_t> rows;
  m_list.SelectedRows(&rows);
  for (const std::size_t nRow : rows) {
    const SymbolRow& row = m_table.Row(nRow);
    m_table.SetSymbolScale(row.id, row.key, nScale);
    m_list.MarkDirty(nRow);
  }
  if (!rows.empty()) m_list.RowsRemoved();  // a sort by price may order them anew
  Refresh();
}

// Counts the dialogs that are open while run is under way. A modal dialog dispatches messages, so
// m_bDestroyed may be set before run returns; the call that brings the count back to 0 then
// deletes this object. After a false result the object may no longer exist, so callers must return
// without touching a member.
template <typename Dialog>
bool MainWindow::RunModal(Dialog run) {
  ++m_nModal;
  const bool bDone = run();
  --m_nModal;
  if (m_bDestroyed) {
    if (m_nModal == 0) delete this;
    return false;
  }
  return bDone;
}

void MainWindow::OnSubscribeCommand() {
  SubscribeRequest request;
  // The order of the two tests matters: after a false result from RunModal the object may be gone,
  // and the || then keeps m_bStarted from being read.
  if (!RunModal([&] { return RunSubscribeDialog(m_hWnd, &request); }) || !m_bStarted) return;
  Subscribe(request);
  Refresh();
}

void MainWindow::OnUnsubscribeCommand() {
  std::vector<std::size_t> rows;
  m_list.SelectedRows(&rows);
  // From the last, so that the indexes still to come stay valid.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::string id;
    std::string key;
    // Remove fills in id and key, which are needed below once the row itself is gone.
    if (!m_table.Remove(*it, &id, &key)) continue;
    // Drops every entry with this id and key, duplicates included.
    m_keys.erase(
        std::remove_if(m_keys.begin(), m_keys.end(),
                       [&](const KeySpec& wanted) { return wanted.id == id && wanted.key == key; }),
        m_keys.end());
    if (m_bStarted) QZRemoveMsg(id.c_str(), key.c_str());
  }
  if (!rows.empty()) {
    // The list keeps its selection by index; the rows under those indexes are others now.
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    // Item -1 addresses all rows, and a zero state under the LVIS_SELECTED mask clears their
    // selection.
    SendMessageA(m_list.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&item));
    m_list.RowsRemoved();
    m_status.SetMessage("unsubscribed " + std::to_string(rows.size()) + " row(s)");
  }
  Refresh();
}

void MainWindow::OnQueryCommand() {
  std::vector<std::size_t> rows;
  m_list.SelectedRows(&rows);
  // The dialog edits a copy, so cancelling leaves m_lastQuery as it was; a selected row replaces
  // only bid and key.
  QuerySpec query = m_lastQuery;
  if (!rows.empty()) {
    // Offer the selected symbol, as far as its texts fit the query's fields.
    const SymbolRow& row = m_table.Row(rows.front());
    query.bid = row.id.substr(0, kMaxQueryBid);
    query.key = row.key.substr(0, kMaxQueryKey);
  }
  if (!RunModal([&] { return RunQueryDialog(m_hWnd, &query); }) || !m_bStarted) return;
  m_lastQuery = query;
  SendQuery(query);
}

void MainWindow::OnCopyCommand() {
  std::vector<std::size_t> rows;
  m_list.SelectedRows(&rows);
  if (rows.empty()) return;
  // Taken once, so that all copied rows are formatted for the same moment.
  const CellTime at = Now();
  std::string text;
  std::string line;
  for (std::size_t nRow : rows) {
    m_list.FormatRow(nRow, at, &line);
    text += line;
    text += "\r\n";
  }
  m_status.SetMessage(PutOnClipboard(m_hWnd, text)
                          ? "copied " + std::to_string(rows.size()) + " row(s)"
                          : std::string("the clipboard could not be opened"));
}
