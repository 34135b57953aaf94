// The main window's menu commands (WM_COMMAND): the subscribe and query dialogs, taking rows
// out, selecting and copying them.
#include "main_window.h"

#include <commctrl.h>

#include <cstring>

#include "query_dialog.h"
#include "resource.h"

namespace {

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
      PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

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
    if (!m_table.Remove(*it, &id, &key)) continue;
    if (m_bStarted) QZRemoveMsg(id.c_str(), key.c_str());
  }
  if (!rows.empty()) {
    // The list keeps its selection by index; the rows under those indexes are others now.
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    SendMessageA(m_list.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&item));
    m_status.SetMessage("unsubscribed " + std::to_string(rows.size()) + " row(s)");
  }
  Refresh();
}

void MainWindow::OnQueryCommand() {
  std::vector<std::size_t> rows;
  m_list.SelectedRows(&rows);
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
  const uint32_t nNowMs = GetTickCount();
  std::string text;
  std::string line;
  for (std::size_t nRow : rows) {
    m_table.FormatRow(nRow, nNowMs, &line);
    text += line;
    text += "\r\n";
  }
  m_status.SetMessage(PutOnClipboard(m_hWnd, text)
                          ? "copied " + std::to_string(rows.size()) + " row(s)"
                          : std::string("the clipboard could not be opened"));
}
