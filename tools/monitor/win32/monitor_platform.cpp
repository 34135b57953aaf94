#include "monitor_platform.h"

#include <cstdio>
#include <vector>

#include "monitor_version.h"
#include <windows.h>
// After windows.h, which its lean form leaves out.
#include <winver.h>

namespace {

volatile std::sig_atomic_t* g_pStop = nullptr;
HANDLE g_hFinished = nullptr;  // set by StopHandlersFinished

// Longest wait for the run to finish inside a close, logoff or shutdown event: the system ends
// the process about five seconds after such an event anyway.
constexpr DWORD kCloseWaitMs = 4500;

// Runs on a thread that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD dwEvent) {
  if (g_pStop != nullptr) *g_pStop = 1;
  switch (dwEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Returning ends the process: give the run the time to stop the library first.
      if (g_hFinished != nullptr) WaitForSingleObject(g_hFinished, kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopHandlers(volatile std::sig_atomic_t* pStop) {
  g_pStop = pStop;
  g_hFinished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

void StopHandlersFinished() {
  if (g_hFinished != nullptr) SetEvent(g_hFinished);
}

bool StdoutIsTerminal() {
  DWORD dwMode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &dwMode) != 0;
}

bool EnableTerminalEscapes() {
  const HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD dwMode = 0;
  if (!GetConsoleMode(hOut, &dwMode)) return false;
  // ENABLE_VIRTUAL_TERMINAL_PROCESSING, Windows 10 and later; older consoles refuse it.
  const DWORD kVirtualTerminal = 0x0004;
  return (dwMode & kVirtualTerminal) != 0 || SetConsoleMode(hOut, dwMode | kVirtualTerminal) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Bottom - info.srWindow.Top + 1;
}

std::string LoadedLibraryVersion() {
  const std::string built = std::string(kMonitorVersion) + " (as built)";
  const HMODULE hModule = GetModuleHandleA("Norlen.dll");
  char szPath[MAX_PATH];
  if (hModule == nullptr || GetModuleFileNameA(hModule, szPath, sizeof(szPath)) == 0) return built;
  DWORD dwHandle = 0;
  const DWORD dwSize = GetFileVersionInfoSizeA(szPath, &dwHandle);
  if (dwSize == 0) return built;
  std::vector<unsigned char> info(dwSize);
  VS_FIXEDFILEINFO* pFixed = nullptr;
  UINT nFixed = 0;
  if (!GetFileVersionInfoA(szPath, 0, dwSize, info.data()) ||
      !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&pFixed), &nFixed) ||
      pFixed == nullptr || nFixed < sizeof(VS_FIXEDFILEINFO)) {
    return built;
  }
  char szVersion[48];
  std::snprintf(szVersion, sizeof(szVersion), "%lu.%lu.%lu",
                static_cast<unsigned long>(HIWORD(pFixed->dwFileVersionMS)),
                static_cast<unsigned long>(LOWORD(pFixed->dwFileVersionMS)),
                static_cast<unsigned long>(HIWORD(pFixed->dwFileVersionLS)));
  return szVersion;
}
