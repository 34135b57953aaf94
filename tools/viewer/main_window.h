// The viewer's main window: the symbol table on top, the latest texts under it, the counters in
// the status bar, and the menu commands. It restores the settings file's subscriptions (when the
// command line names none), columns, scales and place, and saves them as it closes. It is the
// library's client window: QZMInit gets its handle, every WM_QZNOTIFY is pulled as it arrives and
// only marks rows, and a timer repaints about ten times a second. Everything runs on the thread
// that created the window.
#ifndef NORLEN_TOOLS_VIEWER_MAIN_WINDOW_H_
#define NORLEN_TOOLS_VIEWER_MAIN_WINDOW_H_

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include "recent_texts.h"
#include "status_bar.h"
#include "subscribe_dialog.h"
#include "symbol_list.h"
#include "symbol_table.h"
#include "text_pane.h"
#include "viewer_feed.h"
#include "viewer_options.h"
#include "viewer_settings.h"

// The window class of the main window, for tests and scripts that look for it.
extern const char kMainWindowClass[];

// Child window ids, for tests that look for the controls.
enum ViewerChildId { kSymbolListId = 10, kTextPaneId = 11, kStatusBarId = 12 };

// Timer ids on the main window, and the repaint period.
enum ViewerTimerId { kRefreshTimerId = 1, kCheckTimerId = 2 };
constexpr UINT kRefreshMs = 100;
// A repaint that is this late is made at once, inside the notification that finds it late, so
// that a modal dialog's message loop (which takes messages in order) still draws under a flood.
constexpr uint32_t kRefreshOverdueMs = 150;

class MainWindow {
 public:
  // Creates the main window (shown with nShow), starts the library with it, subscribes and
  // sends the queries of options. Returns the window handle, or null with *pError set when the
  // window or the library could not be started (the library is stopped again then). The window
  // owns itself: it is deleted when the window is destroyed. Closing it stops the library and
  // posts WM_QUIT. Call on the thread that is to run the window's message loop; one main window
  // per process (the library has one client window).
  static HWND Create(const ViewerOptions& options, int nShow, std::string* pError);

  // The accelerators of the menu commands, for the message loop (shared, never freed).
  static HACCEL Accelerators();

 private:
  explicit MainWindow(const ViewerOptions& options);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT nMessage, WPARAM wParam, LPARAM lParam);

  bool Start(std::string* pError);
  void Subscribe(const SubscribeRequest& request);
  void SubscribeAtStart();
  void SendQuery(const QuerySpec& query);
  void Stop();

  void OnCreate();
  void OnSize(int nWidth, int nHeight);
  void OnNotify(WPARAM wParam, LPARAM lParam);
  void OnAnswer(WPARAM wParam, LPARAM lParam);
  void OnTimer(WPARAM nTimer);
  void OnCommand(int nCommand);
  LRESULT OnControlNotify(NMHDR* pHeader);
  void Refresh();
  // The moment cells are formatted at.
  static CellTime Now();

  // Runs a modal dialog. WM_CLOSE from outside can destroy the window while the dialog runs;
  // this object then lives on until the dialog returns, is deleted, and false comes back: the
  // caller must return without touching a member.
  template <typename Dialog>
  bool RunModal(Dialog run);

  void OnSubscribeCommand();
  void OnUnsubscribeCommand();
  void OnQueryCommand();
  void OnCopyCommand();
  void AddViewMenus();
  void OnInitMenuPopup(HMENU hMenu);
  void SetSelectedScale(int nScale);
  void RestorePlace(int nShow);
  void SaveSettingsFile();

  ViewerOptions m_options;
  ViewerSettings m_saved;  // as the settings file said at the start
  // What the user subscribed to, as the settings file keeps it.
  std::vector<std::string> m_ids;
  std::vector<KeySpec> m_keys;
  HWND m_hWnd = nullptr;
  bool m_bStarted = false;        // between a successful QZMInit and QZMFini
  bool m_bQuitOnDestroy = false;  // the start succeeded: the window's end ends the loop
  int m_nModal = 0;               // modal dialogs running over the window
  bool m_bDestroyed = false;      // the window went while a dialog ran
  SymbolTable m_table;
  RecentTexts m_texts;
  ViewerFeed m_feed;
  SymbolList m_list;
  TextPane m_textPane;
  StatusBar m_status;
  uint32_t m_nLastRefreshMs = 0;
  QuerySpec m_lastQuery;  // what the query dialog offers next
  struct SentQuery {
    unsigned long nCookie;
    QuerySpec query;
  };
  std::vector<SentQuery> m_sentQueries;  // answers not yet in
};

#endif  // NORLEN_TOOLS_VIEWER_MAIN_WINDOW_H_
