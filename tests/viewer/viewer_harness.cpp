/*
 * Runs a viewer's main window on its own thread and lets the test thread drive and read it. The
 * constructor waits until the window is up and its procedure and the list view's are hooked; the
 * destructor closes the window and joins the thread. Controls are read by messages sent across the
 * threads, while OnViewer has a function run inside the main window's hook. The hooks reach the
 * object through g_pViewer, so only one viewer can exist at a time. They also record the times of
 * ticks, paints and keys, in lists guarded by the mutex.
 */
#include "viewer_harness.h"

#include "platform/win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>

#include "library_stats.h"
#include "plexom_sim.h"
#include "status_bar.h"
#include "symbol_list.h"
#include "viewer_loop.h"

namespace {

// Window procedures get no object pointer, so the hooks take it from here. Set before the thread
// starts and cleared after it is joined, so a running hook finds it valid.
ViewerUnderTest* g_pViewer = nullptr;

// A registered message has a number from 0xC000 up, apart from the WM_USER and WM_APP ranges, so
// it cannot be mistaken for one of the viewer's own private messages there.
UINT RunMessage() {
  static const UINT s_nMessage = RegisterWindowMessageA("NorlenViewerTest.Run");
  return s_nMessage;
}

struct FindContext {
  const char* pszClass;
  const char* pszTitle;
  HWND hFound;
};

// Returning TRUE goes on to the next window, FALSE ends the search at the first match.
BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam) {
  auto* pContext = reinterpret_cast<FindContext*>(lParam);
  DWORD nProcess = 0;
  GetWindowThreadProcessId(hWnd, &nProcess);
  // Other processes are ruled out before the title is read, because WindowText sends messages and
  // would wait for their threads.
  if (nProcess != GetCurrentProcessId() || !IsWindowVisible(hWnd)) return TRUE;
  char szClass[128] = {};
  GetClassNameA(hWnd, szClass, sizeof(szClass));
  if (std::string(szClass) != pContext->pszClass) return TRUE;
  if (pContext->pszTitle != nullptr && WindowText(hWnd) != pContext->pszTitle) return TRUE;
  pContext->hFound = hWnd;
  return FALSE;
}

}  // namespace

// The thread gets its own copy of the options but only a reference to the promise, which lives
// long enough because the constructor waits here for it to be set.
ViewerUnderTest::ViewerUnderTest(const ViewerOptions& options) : m_start(TestClock::now()) {
  g_pViewer = this;
  std::promise<void> ready;
  std::future<void> up = ready.get_future();
  m_thread = std::thread([this, options, &ready] { ThreadMain(options, &ready); });
  up.wait();
}

// Without a main window the thread has returned already and the join ends at once.
ViewerUnderTest::~ViewerUnderTest() {
  if (m_hMain != nullptr) PostMessageA(m_hMain, WM_CLOSE, 0, 0);
  m_thread.join();
  g_pViewer = nullptr;
}

// The window is created here because its messages go to the thread that created it. m_hMain and
// m_error are written before the promise is set, so the constructor's thread sees both when its
// wait ends.
void ViewerUnderTest::ThreadMain(const ViewerOptions& options, std::promise<void>* pReady) {
  const HWND hMain = MainWindow::Create(options, SW_SHOWNORMAL, &m_error);
  if (hMain != nullptr) {
    m_pMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hMain, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainHook)));
    const HWND hList = GetDlgItem(hMain, kSymbolListId);
    m_pListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListHook)));
  }
  m_hMain = hMain;
  pReady->set_value();
  if (hMain == nullptr) return;
  ViewerLoop loop(hMain, MainWindow::Accelerators());
  loop.Run();
}

// The run message ends here and does not reach the viewer's procedure; everything else is passed
// on, a refresh tick after its time is noted.
LRESULT CALLBACK ViewerUnderTest::MainHook(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  ViewerUnderTest* const pViewer = g_pViewer;
  if (nMessage == RunMessage()) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  if (nMessage == WM_TIMER && wParam == kRefreshTimerId) pViewer->Record(&pViewer->m_ticks);
  return CallWindowProcA(pViewer->m_pMainProc, hWnd, nMessage, wParam, lParam);
}

LRESULT CALLBACK ViewerUnderTest::ListHook(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  ViewerUnderTest* const pViewer = g_pViewer;
  if (nMessage == WM_PAINT) pViewer->Record(&pViewer->m_paints);
  if (nMessage == WM_KEYDOWN) pViewer->Record(&pViewer->m_keys);
  return CallWindowProcA(pViewer->m_pListProc, hWnd, nMessage, wParam, lParam);
}

void ViewerUnderTest::Record(std::vector<double>* pTimes) {
  // Taken before the lock, so waiting for a reader does not shift the recorded time.
  const double dNow = Now();
  std::lock_guard<std::mutex> lock(m_mutex);
  pTimes->push_back(dNow);
}

double ViewerUnderTest::Now() const {
  return std::chrono::duration<double>(TestClock::now() - m_start).count();
}

std::vector<double> ViewerUnderTest::Ticks() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_ticks;
}

std::vector<double> ViewerUnderTest::Paints() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_paints;
}

std::vector<double> ViewerUnderTest::KeysHandled() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_keys;
}

// SendMessage returns after the hook has run fn, so passing its address is enough, and fn may
// write to the caller's locals.
void ViewerUnderTest::OnViewer(const std::function<void()>& fn) {
  SendMessageA(m_hMain, RunMessage(), 0, reinterpret_cast<LPARAM>(&fn));
}

int ViewerUnderTest::RowCount() const {
  return static_cast<int>(SendMessageA(List(), LVM_GETITEMCOUNT, 0, 0));
}

// Looked up by title on each call because hiding a column changes the indexes of others. The index
// is not the place on screen, which HeaderTitles works out. The loop ends when the list view has
// no column i.
int ViewerUnderTest::ColumnIndex(int nColumn) const {
  const char* const pszTitle = ColumnTitle(nColumn);
  if (pszTitle == nullptr) return -1;
  for (int i = 0;; ++i) {
    char szTitle[64] = {};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT;
    column.pszText = szTitle;
    column.cchTextMax = sizeof(szTitle);
    if (!SendMessageA(List(), LVM_GETCOLUMNA, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(&column))) {
      return -1;
    }
    if (std::strcmp(szTitle, pszTitle) == 0) return i;
  }
}

std::vector<std::string> ViewerUnderTest::HeaderTitles() const {
  const HWND hHeader = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
  const int nCount = static_cast<int>(SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0));
  // The count is -1 when the header cannot be asked, hence the lower bound of 0.
  std::vector<int> order(static_cast<std::size_t>(std::max(nCount, 0)));
  if (nCount > 0) {
    SendMessageA(List(), LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(nCount),
                 reinterpret_cast<LPARAM>(order.data()));
  }
  std::vector<std::string> titles;
  // The array holds a column index for each place on screen: 1, 0, 2 gives the title of column 1
  // first.
  for (const int nIndex : order) {
    char szTitle[64] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = szTitle;
    item.cchTextMax = sizeof(szTitle);
    SendMessageA(hHeader, HDM_GETITEMA, static_cast<WPARAM>(nIndex),
                 reinterpret_cast<LPARAM>(&item));
    titles.push_back(szTitle);
  }
  return titles;
}

// True means that the click was posted, not that it took effect. Posting lets the button-up follow
// even while the header is still busy with the button-down.
bool ViewerUnderTest::ClickHeader(int nColumn) const {
  const int nIndex = ColumnIndex(nColumn);
  if (nIndex < 0) return false;
  const HWND hHeader = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
  RECT rc = {};
  if (!SendMessageA(hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(&rc))) {
    return false;
  }
  const LPARAM nAt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  PostMessageA(hHeader, WM_MOUSEMOVE, 0, nAt);
  PostMessageA(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, nAt);
  PostMessageA(hHeader, WM_LBUTTONUP, 0, nAt);
  return true;
}

std::string ViewerUnderTest::Cell(int nRow, int nColumn) const {
  const int nIndex = ColumnIndex(nColumn);
  if (nIndex < 0) return std::string();
  char szText[512] = {};
  LVITEMA item = {};
  item.iSubItem = nIndex;
  item.pszText = szText;
  item.cchTextMax = sizeof(szText);
  SendMessageA(List(), LVM_GETITEMTEXTA, static_cast<WPARAM>(nRow),
               reinterpret_cast<LPARAM>(&item));
  return szText;
}

// The row number holds only until the table is sorted again or a row is removed.
int ViewerUnderTest::FindRow(const std::string& id, const std::string& key) const {
  const int nRows = RowCount();
  for (int i = 0; i < nRows; ++i) {
    if (Cell(i, kColId) == id && Cell(i, kColKey) == key) return i;
  }
  return -1;
}

std::string ViewerUnderTest::TextLine(int n) const {
  const LRESULT nLength = SendMessageA(Texts(), LB_GETTEXTLEN, static_cast<WPARAM>(n), 0);
  if (nLength == LB_ERR) return std::string();
  // The reported length leaves out the closing null, which LB_GETTEXT writes too: one byte more
  // here, cut off again below.
  std::string line(static_cast<std::size_t>(nLength) + 1, '\0');
  SendMessageA(Texts(), LB_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&line[0]));
  line.resize(static_cast<std::size_t>(nLength));
  return line;
}

std::string ViewerUnderTest::StatusText(int nPart, bool* pbRed) {
  std::string text;
  bool bRed = false;
  const HWND hStatus = Status();
  OnViewer([&] { ReadStatusPart(hStatus, nPart, &text, &bRed); });
  if (pbRed != nullptr) *pbRed = bRed;
  return text;
}

uint64_t ViewerUnderTest::StatusNumber(int nPart) {
  const std::string text = StatusText(nPart);
  // The number follows the last space, so "re-registrations 3" gives 3; a text without a space
  // gives 0.
  const std::size_t nDigit = text.find_last_of(' ');
  return nDigit == std::string::npos ? 0 : std::strtoull(text.c_str() + nDigit + 1, nullptr, 10);
}

NorlenStats ViewerUnderTest::Stats() {
  NorlenStats stats = {};
  OnViewer([&] { ReadStats(&stats); });
  return stats;
}

// Every posted message must be accounted for: with 12 posted and 2 completions accepted, the
// status bar must show 10 received. One mismatch or a new post sets the calm count back to 0, so
// the 20 good polls are consecutive.
bool ViewerUnderTest::WaitUntilDrained(int nTimeoutMs) {
  int nCalm = 0;
  uint64_t nLastPosted = 0;
  return WaitUntil(
      [&] {
        const NorlenStats stats = Stats();
        const uint64_t nReceived = StatusNumber(kPartReceived);
        const bool bAll = nReceived + stats.CompletionsAccepted == stats.Posted;
        nCalm = bAll && stats.Posted == nLastPosted ? nCalm + 1 : 0;
        nLastPosted = stats.Posted;
        return nCalm >= 20;  // 200 ms without anything new
      },
      nTimeoutMs);
}

// EnumWindows lists top-level windows only, so a control inside a window is not found.
HWND FindOwnWindow(const char* pszClass, const char* pszTitle) {
  FindContext context = {pszClass, pszTitle, nullptr};
  EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&context));
  return context.hFound;
}

HWND WaitForOwnWindow(const char* pszClass, const char* pszTitle, int nTimeoutMs) {
  HWND hFound = nullptr;
  WaitUntil(
      [&] {
        hFound = FindOwnWindow(pszClass, pszTitle);
        return hFound != nullptr;
      },
      nTimeoutMs);
  return hFound;
}

std::string WindowText(HWND hWnd) {
  const LRESULT nLength = SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(nLength) + 1, '\0');
  // WM_GETTEXT takes the buffer size with the closing null: "Subscribe" needs 10 and is cut back
  // to 9.
  SendMessageA(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<std::size_t>(nLength));
  return text;
}

void ResetSimulator() { PlexomSim_Reset(); }
