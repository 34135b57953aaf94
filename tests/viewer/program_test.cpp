// norlen-viewer.exe itself: started with --key options it opens its window with those rows, and
// WM_CLOSE ends it with exit code 0.
#include "platform/win.h"

#include <commctrl.h>

#include <string>

#include "viewer_fixture.h"

namespace {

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
  if (nProcess != pContext->nProcess || std::string(szClass) != kMainWindowClass) return TRUE;
  pContext->hFound = hWnd;
  return FALSE;
}

TEST(ViewerProgramTest, OpensItsWindowWithTheRowsAskedForAndEndsOnClose) {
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
  if (bFound) {
    const HWND hList = GetDlgItem(window.hFound, kSymbolListId);
    // The two keys at once, the identifier's two keys with their first records.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0) == 4; }, 20000))
        << SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
    PostMessageA(window.hFound, WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(bFound);
  const bool bEnded = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
  if (!bEnded) TerminateProcess(process.hProcess, 99);
  DWORD nExit = 99;
  GetExitCodeProcess(process.hProcess, &nExit);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(bEnded);
  EXPECT_EQ(0u, nExit);
}

}  // namespace
