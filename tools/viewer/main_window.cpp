/*
 * Builds the viewer's top-level window and handles what reaches it as messages. Create makes the
 * object and its window, Start brings up the messaging library and subscribes, and WndProc then
 * passes messages to Handle, which hands them to the On... methods. Notifications change the table
 * and mark rows, while Refresh, called by a timer or by an overdue notification, does the
 * painting. Once Stop has cleared m_bStarted, late notifications, answers and connection checks
 * are dropped. The object belongs to its window and is not to be touched after WM_NCDESTROY.
 */
#include "main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <cstring>
#include <exception>

#include "answer_window.h"
#include "library_stats.h"
#include "resource.h"
#include "simulator_symbols.h"

const char kMainWindowClass[] = "NorlenViewerMain";

namespace {

constexpr std::size_t kTextLines = 200;

// The object of a main window being created until its window takes it (WM_NCCREATE).
MainWindow* g_pUnattached = nullptr;
constexpr int kPaneGap = 4;

// Fills a fixed-width field of the library's query record. At most nWidth - 1 characters go over
// the zeroed field, so a long text is cut and a zero still ends it: a width of 9 keeps 8
// characters. nWidth must be at least 1, or the subtraction wraps.
void CopyField(char* pField, std::size_t nWidth, const std::string& text) {
  std::memset(pField, 0, nWidth);
  std::memcpy(pField, text.data(), std::min(text.size(), nWidth - 1));
}

}  // namespace

// m_feed, m_list and m_textPane are handed pointers to m_table and m_texts, so the class has to
// declare those two first: members are constructed in declaration order.
MainWindow::MainWindow(const ViewerOptions& options)
    : m_options(options),
      m_texts(kTextLines),
      m_feed(&m_table, &m_texts),
      m_list(&m_table),
      m_textPane(&m_texts) {
  m_lastQuery.nTradeDate = 20261222;
  m_lastQuery.nResetSeed = 1;
  m_lastQuery.nRecCount = 5;
  if (!m_options.settingsPath.empty()) LoadSettings(m_options.settingsPath, &m_saved);
  // A scale from the options wins over the saved one, and a negative number means none was given.
  // With -1 in the options and 3 in the file the table uses 3; with both negative it falls back to
  // 2.
  m_table.SetScale(m_options.nScale >= 0 ? m_options.nScale
                                         : (m_saved.nScale >= 0 ? m_saved.nScale : 2));
  for (const auto& scale : m_saved.symbolScales) {
    KeySpec symbol;
    if (ParseKeySpec(scale.first, &symbol).empty()) {
      m_table.SetSymbolScale(symbol.id, symbol.key, scale.second);
    }
  }
  m_list.SetFlashMs(m_options.nFlashMs);
}

CellTime MainWindow::Now() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  CellTime at;
  at.nTickMs = GetTickCount();
  // Milliseconds since local midnight: 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 =
  // 3723004.
  at.nDayMs = ((time.wHour * 60u + time.wMinute) * 60u + time.wSecond) * 1000u + time.wMilliseconds;
  return at;
}

HACCEL MainWindow::Accelerators() {
  static const HACCEL s_hAccel =
      LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_ACCELERATORS));
  return s_hAccel;
}

HWND MainWindow::Create(const ViewerOptions& options, int nShow, std::string* pError) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE hInstance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  if (!GetClassInfoA(hInstance, kMainWindowClass, &wc)) {
    wc.lpfnWndProc = &MainWindow::WndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN_MENU);
    wc.lpszClassName = kMainWindowClass;
    if (RegisterClassA(&wc) == 0) {
      *pError =
          "cannot register the main window class (error " + std::to_string(GetLastError()) + ")";
      return nullptr;
    }
  }
  if (!RegisterAnswerWindow()) {
    *pError = "cannot register the answer window class";
    return nullptr;
  }
  auto* pWindow = new MainWindow(options);
  g_pUnattached = pWindow;
  // WM_NCCREATE hands pWindow to the window, which owns it from then on (and deletes it even
  // when the creation fails later on).
  const HWND hWnd =
      CreateWindowExA(0, kMainWindowClass, "Norlen viewer", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, 900, 600, nullptr, nullptr, hInstance, pWindow);
  if (hWnd == nullptr) {
    // A null handle does not tell how far the creation got. WM_NCCREATE clears g_pUnattached, so
    // if it still names the object, nobody else will delete it; otherwise WM_NCDESTROY has done so
    // already and this would be a second delete.
    if (g_pUnattached == pWindow) delete pWindow;  // no window ever took it
    g_pUnattached = nullptr;
    *pError = "cannot create the main window (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  if (!pWindow->Start(pError)) {
    // Destroying the window deletes *pWindow through WM_NCDESTROY, so no member may be used after
    // this. Start has filled *pError.
    DestroyWindow(hWnd);
    return nullptr;
  }
  pWindow->RestorePlace(nShow);
  UpdateWindow(hWnd);
  return hWnd;
}

LRESULT CALLBACK MainWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage == WM_NCCREATE) {
    auto* pWindow =
        static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    g_pUnattached = nullptr;
    pWindow->m_hWnd = hWnd;
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pWindow));
  }
  auto* pWindow = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when there is no
  // object to take them yet.
  if (pWindow == nullptr) return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  if (nMessage == WM_NCDESTROY) {
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
    pWindow->m_hWnd = nullptr;
    if (pWindow->m_nModal > 0) {
      pWindow->m_bDestroyed = true;  // RunModal deletes it once the dialog returned
    } else {
      delete pWindow;
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }
  // An exception must not unwind through the system's dispatch code. What can throw here is
  // running out of memory for a row or a text: that message is dropped.
  try {
    return pWindow->Handle(nMessage, wParam, lParam);
  } catch (const std::exception&) {
    return 0;
  }
}

LRESULT MainWindow::Handle(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  switch (nMessage) {
    case WM_QZNOTIFY:
      OnNotify(wParam, lParam);
      return 0;
    case WM_QZREQNOTIFY:
      OnAnswer(wParam, lParam);
      return 0;
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnControlNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_DRAWITEM: {
      const auto* pItem = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (pItem->hwndItem == m_status.Handle()) m_status.Draw(*pItem);
      return TRUE;
    }
    case WM_SETFOCUS:
      if (m_list.Handle() != nullptr) SetFocus(m_list.Handle());
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_CLOSE:
      // The settings are gathered while the window still exists, since its placement is read from
      // it. The Stop in WM_DESTROY then finds nothing to do; it serves a window destroyed without
      // WM_CLOSE, which saves no settings.
      SaveSettingsFile();
      Stop();
      DestroyWindow(m_hWnd);
      return 0;
    case WM_DESTROY:
      // A window whose start failed ends nothing: its creator reports the failure.
      if (m_bQuitOnDestroy) PostQuitMessage(0);
      Stop();
      return 0;
    default:
      return DefWindowProcA(m_hWnd, nMessage, wParam, lParam);
  }
}

void MainWindow::OnCreate() {
  m_list.Create(m_hWnd, kSymbolListId);
  m_list.SetColumns(m_saved.columns);
  AddViewMenus();
  m_textPane.Create(m_hWnd, kTextPaneId);
  m_status.Create(m_hWnd, kStatusBarId);
  m_status.Layout();
}

void MainWindow::OnSize(int nWidth, int nHeight) {
  int nStatusHeight = 0;
  if (m_status.Handle() != nullptr) {
    SendMessageA(m_status.Handle(), WM_SIZE, 0, 0);  // the bar sizes itself to the parent
    RECT rc;
    GetWindowRect(m_status.Handle(), &rc);
    nStatusHeight = rc.bottom - rc.top;
  }
  // The clamps keep heights from going negative in a very small window. With 500 pixels left above
  // the status bar, the list gets 310 and the text pane starts at 314 with 186.
  const int nClient = std::max(0, nHeight - nStatusHeight);
  const int nListHeight = nClient * 62 / 100;
  if (m_list.Handle() != nullptr) MoveWindow(m_list.Handle(), 0, 0, nWidth, nListHeight, TRUE);
  if (m_textPane.Handle() != nullptr) {
    MoveWindow(m_textPane.Handle(), 0, nListHeight + kPaneGap, nWidth,
               std::max(0, nClient - nListHeight - kPaneGap), TRUE);
  }
}

// The library is given m_hWnd, so this can run only once the window exists. A single subscription
// or query that fails leaves its message in the status bar without failing the start.
bool MainWindow::Start(std::string* pError) {
  if (QZMInit(m_hWnd, 0, "norlen-viewer", nullptr) != 1) {
    QZMFini();  // a failed start can leave a messaging client behind
    *pError =
        "QZMInit failed: the messaging library could not be loaded or the notification sink "
        "not registered";
    return false;
  }
  m_bStarted = true;
  m_bQuitOnDestroy = true;
  SetTimer(m_hWnd, kRefreshTimerId, kRefreshMs, nullptr);
  SetTimer(m_hWnd, kCheckTimerId, m_options.nCheckIntervalMs, nullptr);
  SubscribeAtStart();
  for (const QuerySpec& query : m_options.queries) SendQuery(query);
  if (!m_options.queries.empty()) m_lastQuery = m_options.queries.back();
  Refresh();
  return true;
}

void MainWindow::SubscribeAtStart() {
  std::vector<std::string> ids = m_options.ids;
  std::vector<KeySpec> keys = m_options.keys;
  // The command line first, then what the user had last time, then the simulator's market.
  if (ids.empty() && keys.empty()) {
    // bHaveSubscriptions tells an empty saved list from no saved list: a user who had removed
    // every subscription starts with none, not with the simulator's symbols.
    if (m_saved.bHaveSubscriptions) {
      ids = m_saved.ids;
      keys = m_saved.keys;
    } else {
      keys = ParseKeyList(SimulatorSymbolList());
    }
  }
  for (const std::string& id : ids) Subscribe(SubscribeRequest{id, std::string()});
  for (const KeySpec& wanted : keys) Subscribe(SubscribeRequest{wanted.id, wanted.key});
}

// An empty key asks for the whole identifier, otherwise for one key of it. Asking twice adds no
// second entry to m_ids or m_keys, though the library is called again. When the library refuses,
// the entry stays and is saved with the others.
void MainWindow::Subscribe(const SubscribeRequest& request) {
  if (request.key.empty()) {
    if (std::find(m_ids.begin(), m_ids.end(), request.id) == m_ids.end()) {
      m_ids.push_back(request.id);
    }
    // Rows appear as the identifier's keys send their first records.
    m_table.AddIdentifier(request.id);
    if (QZMsgConnect(request.id.c_str(), 0) != 1) {
      m_status.SetMessage("QZMsgConnect(" + request.id + ") failed");
    }
    return;
  }
  const bool bKnown = std::any_of(m_keys.begin(), m_keys.end(), [&request](const KeySpec& key) {
    return key.id == request.id && key.key == request.key;
  });
  if (!bKnown) m_keys.push_back(KeySpec{request.id, request.key});
  m_list.MarkDirty(m_table.AddKey(request.id, request.key));
  if (QZAddMsg(request.id.c_str(), request.key.c_str(), 0) != 1) {
    m_status.SetMessage("QZAddMsg(" + request.id + ", " + request.key + ") failed");
  }
}

// Only a query the library accepted is remembered: OnAnswer later matches its cookie to put the
// symbol and date into the answer's title.
void MainWindow::SendQuery(const QuerySpec& query) {
  MSGParamQuery param = {};
  CopyField(param.BID, sizeof(param.BID), query.bid);
  CopyField(param.Key, sizeof(param.Key), query.key);
  param.TradeDate = query.nTradeDate;
  param.ResetSeed = query.nResetSeed;
  param.RecCount = query.nRecCount;
  unsigned long nCookie = 0;
  if (QZMQuery(&param, &nCookie) != 1) {
    m_status.SetMessage("QZMQuery(" + query.bid + ", " + query.key + ") failed");
    return;
  }
  m_sentQueries.push_back(SentQuery{nCookie, query});
  m_status.SetMessage("query sent, cookie " + std::to_string(nCookie));
}

// Can be called repeatedly; without a started library it does nothing. The timers go first, so
// that no new ticks come up once the library is down.
void MainWindow::Stop() {
  if (!m_bStarted) return;
  KillTimer(m_hWnd, kRefreshTimerId);
  KillTimer(m_hWnd, kCheckTimerId);
  QZMFini();
  // Messages still queued name slots and cookies of the stopped library: they are ignored.
  m_bStarted = false;
}

void MainWindow::OnNotify(WPARAM wParam, LPARAM lParam) {
  if (!m_bStarted) return;
  const uint32_t nNowMs = GetTickCount();
  const long nRow = m_feed.OnNotify(wParam, lParam, nNowMs);
  if (nRow >= 0) m_list.MarkDirty(static_cast<std::size_t>(nRow));
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x90 is 160 ms,
  // which reaches the 150 allowed and repaints here.
  if (nNowMs - m_nLastRefreshMs >= kRefreshOverdueMs) Refresh();
}

// Fetches the answer by its cookie, turns it into lines and only then releases it, because pData
// may not be read after QZMRelease. An answer that cannot be fetched still opens a window, made
// from nValue and a null pointer.
void MainWindow::OnAnswer(WPARAM wParam, LPARAM lParam) {
  if (!m_bStarted) return;
  // Both travel as 32-bit numbers; the casts undo the widening of the message parameters.
  const unsigned long nCookie = static_cast<uint32_t>(lParam);
  const long nValue = static_cast<int32_t>(wParam);
  IMSGData* pData = nullptr;
  const bool bFound = QZMGetInterfaceQuery(nCookie, &pData) == 1 && pData != nullptr;
  AnswerLines lines(nCookie, nValue, bFound ? pData : nullptr);
  // The pointer is not touched after this: the result belongs to the library again.
  if (bFound) QZMRelease(nCookie);
  m_status.SetMessage(lines.Summary());
  std::string title = "Answer " + std::to_string(nCookie);
  const auto it =
      std::find_if(m_sentQueries.begin(), m_sentQueries.end(),
                   [nCookie](const SentQuery& sent) { return sent.nCookie == nCookie; });
  if (it != m_sentQueries.end()) {
    title +=
        ": " + it->query.bid + " " + it->query.key + " " + std::to_string(it->query.nTradeDate);
    m_sentQueries.erase(it);
  }
  OpenAnswerWindow(m_hWnd, title, std::move(lines));
}

void MainWindow::OnTimer(WPARAM nTimer) {
  if (nTimer == kRefreshTimerId) {
    Refresh();
  } else if (nTimer == kCheckTimerId && m_bStarted) {
    // KillTimer does not remove a WM_TIMER that is already queued, so a tick can still arrive
    // after Stop; the m_bStarted test catches it.
    QZMCheckConnect();
  }
}

void MainWindow::Refresh() {
  const uint32_t nNowMs = GetTickCount();
  m_nLastRefreshMs = nNowMs;
  m_list.Redraw(nNowMs);
  m_textPane.Redraw();
  NorlenStats stats;
  const bool bHaveStats = m_bStarted && ReadStats(&stats);
  m_status.Show(m_feed.Counts(), stats, bHaveStats, nNowMs);
  // WM_PAINT is given out only when no posted message waits, so under a flood the bar would stay
  // stale; UpdateWindow paints it now.
  if (m_status.Handle() != nullptr) UpdateWindow(m_status.Handle());
}

LRESULT MainWindow::OnControlNotify(NMHDR* pHeader) {
  if (pHeader->hwndFrom != m_list.Handle()) return 0;
  switch (pHeader->code) {
    case LVN_GETDISPINFOA:
    case LVN_GETDISPINFOW:
      m_list.OnGetDispInfo(pHeader, Now());
      return 0;
    case NM_CUSTOMDRAW:
      // The return value tells the control which further drawing stages to report, so it has to
      // get back to Windows unchanged.
      return m_list.OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(pHeader));
    case LVN_COLUMNCLICK:
      m_list.SortBy(m_list.ColumnAt(reinterpret_cast<NMLISTVIEW*>(pHeader)->iSubItem));
      Refresh();
      return 0;
    default:
      return 0;
  }
}

void MainWindow::RestorePlace(int nShow) {
  const WindowPlace& place = m_saved.window;
  RECT rc = {place.nLeft, place.nTop, place.nRight, place.nBottom};
  const RECT rcScreen = {
      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // rcSeen receives the visible part of the saved place, of which at least 100 by 50 pixels must
  // show. On a single screen 1920 pixels wide, a window saved with its left edge at 1850 shows 70
  // and is not put back there.
  RECT rcSeen;
  // A place on a screen that is gone (or a damaged file) is not restored: the window would be
  // out of sight.
  if (!place.bValid || !IntersectRect(&rcSeen, &rc, &rcScreen) ||
      rcSeen.right - rcSeen.left < 100 || rcSeen.bottom - rcSeen.top < 50) {
    ShowWindow(m_hWnd, nShow);
    return;
  }
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  // Read first so that the minimized and maximized positions go back as they were; only the normal
  // rectangle and the show state are replaced.
  GetWindowPlacement(m_hWnd, &placement);
  placement.rcNormalPosition = rc;
  placement.showCmd = place.bMaximized ? SW_SHOWMAXIMIZED : static_cast<UINT>(nShow);
  SetWindowPlacement(m_hWnd, &placement);
}

void MainWindow::SaveSettingsFile() {
  if (m_options.settingsPath.empty() || m_hWnd == nullptr) return;
  ViewerSettings settings;
  settings.bHaveSubscriptions = true;
  settings.ids = m_ids;
  settings.keys = m_keys;
  settings.nScale = m_table.Scale();
  settings.symbolScales = m_table.SymbolScales();
  settings.columns = m_list.Columns();
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  if (GetWindowPlacement(m_hWnd, &placement)) {
    // rcNormalPosition is the unmaximized rectangle even while the window is maximized, so the
    // next start can restore both the size and the maximized state.
    const RECT& rc = placement.rcNormalPosition;
    settings.window = WindowPlace{true,     rc.left,   rc.top,
                                  rc.right, rc.bottom, placement.showCmd == SW_SHOWMAXIMIZED};
  }
  if (!SaveSettings(m_options.settingsPath, settings)) {
    m_status.SetMessage("the settings could not be saved to " + m_options.settingsPath);
  }
}
