// The viewer as a test drives it: its main window runs on a thread of its own, with its own
// message loop, as in the program; the test thread acts as the user (posts commands and keys,
// fills dialogs, reads the controls) and runs code on the viewer's thread when it must (the
// library's QZMInit, QZMFini and QZMCheckConnect allow no other export at the same time, and
// the viewer calls them on its thread).
#ifndef NORLEN_TESTS_VIEWER_VIEWER_HARNESS_H_
#define NORLEN_TESTS_VIEWER_VIEWER_HARNESS_H_

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main_window.h"
#include "norlen.h"
#include "support/wait_until.h"
#include "viewer_options.h"

using TestClock = std::chrono::steady_clock;

class ViewerUnderTest {
 public:
  // Opens the viewer with options on its thread and waits until it is up (Main() is null when
  // it could not start; Error() says why). One at a time per process.
  explicit ViewerUnderTest(const ViewerOptions& options);
  ViewerUnderTest(const ViewerUnderTest&) = delete;
  ViewerUnderTest& operator=(const ViewerUnderTest&) = delete;
  // Closes the main window (WM_CLOSE, as a user would) and waits for its thread.
  ~ViewerUnderTest();

  HWND Main() const { return m_hMain; }
  HWND List() const { return GetDlgItem(m_hMain, kSymbolListId); }
  HWND Texts() const { return GetDlgItem(m_hMain, kTextPaneId); }
  HWND Status() const { return GetDlgItem(m_hMain, kStatusBarId); }
  const std::string& Error() const { return m_error; }

  // Runs fn on the viewer's thread and returns once it has run.
  void OnViewer(const std::function<void()>& fn);

  // What the list view shows (LVM_GETITEMCOUNT, LVM_GETITEMTEXT). A column is found by its
  // header's text (ColumnTitle of a SymbolColumn); a column not shown has no cells ("").
  int RowCount() const;
  std::string Cell(int nRow, int nColumn) const;
  // The list view column whose header shows nColumn's title, or -1.
  int ColumnIndex(int nColumn) const;
  // The header titles in their order on screen.
  std::vector<std::string> HeaderTitles() const;
  // Clicks the header of nColumn as a mouse does (button down and up on it). False when it is
  // not shown.
  bool ClickHeader(int nColumn) const;
  // The row that shows id and key, or -1.
  int FindRow(const std::string& id, const std::string& key) const;
  // Line n of the texts pane (0: newest), or empty.
  std::string TextLine(int n) const;
  // One status bar part, read on the viewer's thread.
  std::string StatusText(int nPart, bool* pbRed = nullptr);
  // The number in a status part ("posted 12" gives 12).
  uint64_t StatusNumber(int nPart);

  // QZMGetStats, on the viewer's thread.
  NorlenStats Stats();
  // Waits until the viewer received everything the library posted, and that stayed so for a
  // moment (the feed must be off). Returns false after nTimeoutMs.
  bool WaitUntilDrained(int nTimeoutMs);

  // Times (since the viewer opened) of refresh timer ticks, of the list view's paints, and of
  // the WM_KEYDOWN messages the list view handled.
  std::vector<double> Ticks();
  std::vector<double> Paints();
  std::vector<double> KeysHandled();
  double Now() const;

 private:
  void ThreadMain(const ViewerOptions& options, std::promise<void>* pReady);
  static LRESULT CALLBACK MainHook(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListHook(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
  void Record(std::vector<double>* pTimes);

  std::thread m_thread;
  HWND m_hMain = nullptr;
  std::string m_error;
  TestClock::time_point m_start;
  WNDPROC m_pMainProc = nullptr;
  WNDPROC m_pListProc = nullptr;
  std::mutex m_mutex;
  std::vector<double> m_ticks;
  std::vector<double> m_paints;
  std::vector<double> m_keys;
};

// A top-level window of this process with that class and title (title null: any), or null.
HWND FindOwnWindow(const char* pszClass, const char* pszTitle);
// Waits up to nTimeoutMs for such a window.
HWND WaitForOwnWindow(const char* pszClass, const char* pszTitle, int nTimeoutMs);
// The text of a window (WM_GETTEXT), whole.
std::string WindowText(HWND hWnd);

// The simulator's feed off and every script forgotten (PlexomSim_Reset).
void ResetSimulator();

#endif  // NORLEN_TESTS_VIEWER_VIEWER_HARNESS_H_
