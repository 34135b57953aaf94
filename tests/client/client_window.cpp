/*
 * Plays a client of the library on the test thread and reads the library's log back for checks.
 * Windows calls the static WndProc, which finds the object through g_pWindow and passes the two
 * library messages to OnMessage; that pulls the record if asked to and appends to m_received.
 * Posted messages get there only while the thread pumps, so a test calls PumpUntil or PumpFor
 * before it looks. LogCount builds on LogEntries and that on LogLines, which reads the file anew
 * on each call.
 */
#include "client_window.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace {
// One pointer for the process, so only one ClientWindow may exist at a time.
ClientWindow* g_pWindow = nullptr;
const char kClassName[] = "NorlenTestClient";
}  // namespace

uint32_t LayoutLength(int nKind) {
  switch (nKind) {
    case 0:
      return sizeof(NotifyTextValues);
    case 1:
    case 2:
    case 4:
      return sizeof(NotifyKeyValue);
    case 3:
      return sizeof(NotifyKeyValues);
    case 5:
    case 8:
      return sizeof(NotifyKeyText);
    case 9:
      return sizeof(NotifyKeyShortText);
    default:
      return 0;
  }
}

ClientWindow::ClientWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &ClientWindow::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // a second registration fails harmlessly
  g_pWindow = this;
  m_hWnd = CreateWindowExA(0, kClassName, "test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

ClientWindow::~ClientWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  MSG msg;
  // Empties the thread's queue without dispatching, so that nothing left over reaches the next
  // test's pump.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_pWindow = nullptr;
}

LRESULT CALLBACK ClientWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (g_pWindow != nullptr && (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY)) {
    g_pWindow->OnMessage(nMessage, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

void ClientWindow::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  Received received;
  received.nMessage = nMessage;
  received.wParam = wParam;
  received.lParam = lParam;
  // A message that is not pulled is still recorded, with nPulledKind -1 and an empty payload.
  if (nMessage == WM_QZNOTIFY && m_bAutoPull && wParam != NORLEN_KIND_TEXT) {
    // The kind is known only after the pull, so the buffer has the capacity for any of them.
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY] = {};
    int nKind = -1;
    QZMGetNotify(static_cast<int>(lParam), buffer, &nKind);
    received.nPulledKind = nKind;
    received.payload.assign(buffer, buffer + LayoutLength(nKind));
  }
  m_received.push_back(received);
}

bool ClientWindow::PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs) {
  const DWORD nStart = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The last done() lets a condition met just now still count.
    if (GetTickCount() - nStart > nTimeoutMs) return done();
    MSG msg;
    // One message per turn, so done() is asked after each and later messages stay queued.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      Sleep(1);
    }
  }
  return true;
}

void ClientWindow::PumpFor(unsigned nMs) {
  // The condition never holds, so the pump runs for the whole time.
  PumpUntil([] { return false; }, nMs);
}

std::size_t ClientWindow::Count(UINT nMessage) const {
  std::size_t n = 0;
  for (const Received& r : m_received) n += r.nMessage == nMessage ? 1 : 0;
  return n;
}

std::string ExecutableFolder() {
  char szName[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, szName, MAX_PATH);
  std::string name(szName, n);
  const std::size_t nCut = name.find_last_of("/\\");
  // Without a separator nCut is npos, and npos + 1 wraps to 0, giving an empty folder.
  return name.substr(0, nCut + 1);
}

std::vector<std::string> LogLines() {
  const std::time_t now = std::time(nullptr);
  char szDate[16];
  std::strftime(szDate, sizeof(szDate), "%Y%m%d", std::localtime(&now));
  const std::string path = ExecutableFolder() + "Log/Norlen_" + szDate + ".log";
  // A file that does not open yields no lines, so a missing log looks like an empty one.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Where text mode does not translate line ends, getline leaves the carriage return, and exact
    // comparisons would fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<LogEntry> LogEntries() {
  std::vector<LogEntry> entries;
  for (const std::string& line : LogLines()) {
    // Skip date, time; then level, thread id, message.
    std::size_t nPos = 0;
    // For "D T 2 77 send failed" nPos ends at 4, the level is 2, and the message is all after the
    // thread id, spaces included. Lines with too few fields are skipped.
    for (int nField = 0; nField < 2 && nPos != std::string::npos; ++nField) {
      nPos = line.find(' ', nPos);
      if (nPos != std::string::npos) ++nPos;
    }
    if (nPos == std::string::npos) continue;
    const std::size_t nLevelEnd = line.find(' ', nPos);
    if (nLevelEnd == std::string::npos) continue;
    const std::size_t nThreadEnd = line.find(' ', nLevelEnd + 1);
    if (nThreadEnd == std::string::npos) continue;
    LogEntry entry;
    entry.nLevel = std::atoi(line.substr(nPos, nLevelEnd - nPos).c_str());
    entry.message = line.substr(nThreadEnd + 1);
    entries.push_back(entry);
  }
  return entries;
}

std::size_t LogCount(int nLevel, const std::string& message) {
  std::size_t n = 0;
  for (const LogEntry& entry : LogEntries()) {
    // The whole message must match; a longer one that contains it is not counted.
    n += entry.nLevel == nLevel && entry.message == message ? 1 : 0;
  }
  return n;
}
