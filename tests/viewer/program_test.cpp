// norlen-viewer.exe itself: started with --key options it opens its window with those rows,
// WM_CLOSE ends it with exit code 0, and it leaves its settings in the per-user file.
#include "platform/win.h"

#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "viewer_fixture.h"
#include "viewer_settings.h"

namespace {

// Goes through EnumWindows as its LPARAM: nProcess is the process to look for, and hFound stays
// null until that process's main window turns up.
struct ProgramWindow {
  DWORD nProcess;
  HWND hFound;
};

BOOL CALLBACK FindProgramWindow(HWND hWnd, LPARAM lParam) {
  auto* pContext = reinterpret_cast<ProgramWindow*>(lParam);
  DWORD nProcess = 0;
  GetWindowThreadProcessId(hWnd, &nProcess);
  char szClass[64] = {};
  GetClassNameA(hWnd, szClass, sizeof(szClass));
  // Both must match, since another running viewer has the same class and one process can own
  // several top-level windows. TRUE goes on to the next window, FALSE ends the enumeration.
  if (nProcess != pContext->nProcess || std::string(szClass) != kMainWindowClass) return TRUE;
  pContext->hFound = hWnd;
  return FALSE;
}

TEST(ViewerProgramTest, OpensItsWindowWithTheRowsAskedForAndEndsOnClose) {
  const std::string settingsPath = DefaultSettingsPath();
  ASSERT_NE(std::string::npos, settingsPath.find("\\Norlen\\norlen-viewer.ini")) << settingsPath;
  // A file left by an earlier run could satisfy the settings check at the end.
  DeleteFileA(settingsPath.c_str());
  std::string command = "norlen-viewer.exe --key DEMO:ALPHA --key DEMO:BRAVO --id CEDAR";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << GetLastError();
  ProgramWindow window = {process.dwProcessId, nullptr};
  const bool bFound = WaitUntil(
      [&] {
        EnumWindows(&FindProgramWindow, reinterpret_cast<LPARAM>(&window));
        return window.hFound != nullptr && IsWindowVisible(window.hFound);
      },
      30000);
  // No ASSERT from here on: an early return would skip the cleanup and leave the process running.
  if (bFound) {
    const HWND hList = GetDlgItem(window.hFound, kSymbolListId);
    // The two keys at once, the identifier's two keys with their first records.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0) == 4; }, 20000))
        << SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
    // Posted, not sent, so the test does not block in the viewer's close handling; the timed wait
    // below covers a hang.
    PostMessageA(window.hFound, WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(bFound);
  const bool bEnded = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
  if (!bEnded) TerminateProcess(process.hProcess, 99);
  // Starts nonzero so that a failed query cannot pass for a clean exit.
  DWORD nExit = 99;
  GetExitCodeProcess(process.hProcess, &nExit);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(bEnded);
  EXPECT_EQ(0u, nExit);
  std::ifstream in(settingsPath);
  std::stringstream text;
  text << in.rdbuf();
  // Pins the identifier ahead of the keys and ALPHA as the first key; BRAVO's line is not checked.
  EXPECT_NE(std::string::npos, text.str().find("[subscriptions]\nid=CEDAR\nkey=DEMO:ALPHA\n"))
      << settingsPath << ":\n"
      << text.str();
}

}  // namespace
