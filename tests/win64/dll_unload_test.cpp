// The 64-bit Norlen.dll itself, loaded at run time as a client loads it: its exports serve, and
// unloading it while the process lives on ends its host.
#include <gtest/gtest.h>

#include <cstring>

#include "client64_window.h"
#include "norlen.h"

// After <windows.h>, which norlen.h includes.
#include <tlhelp32.h>

namespace {

// The host that this process started: a child named norlen-host.exe (0 when there is none).
DWORD ChildHost() {
  HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (hSnapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD nHost = 0;
  for (BOOL bMore = Process32First(hSnapshot, &entry); bMore && nHost == 0;
       bMore = Process32Next(hSnapshot, &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId() &&
        _stricmp(entry.szExeFile, "norlen-host.exe") == 0) {
      nHost = entry.th32ProcessID;
    }
  }
  CloseHandle(hSnapshot);
  return nHost;
}

// How many bytes of mapped sections (not images) this process has in view.
SIZE_T MappedBytes() {
  SIZE_T nBytes = 0;
  MEMORY_BASIC_INFORMATION info{};
  for (const char* p = nullptr;
       VirtualQuery(p, &info, sizeof(info)) == sizeof(info) && info.RegionSize > 0;
       p = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State != MEM_FREE && info.Type == MEM_MAPPED) nBytes += info.RegionSize;
  }
  return nBytes;
}

template <typename F>
F Export(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

TEST(DllUnloadTest, TheLibraryServesAndItsUnloadEndsTheHost) {
  const SIZE_T nMappedBefore = MappedBytes();
  HMODULE hNorlen = LoadLibraryA("Norlen.dll");
  ASSERT_NE(hNorlen, nullptr);
  auto pInit = Export<decltype(&QZMInit)>(hNorlen, "QZMInit");
  auto pStats = Export<decltype(&QZMGetStats)>(hNorlen, "QZMGetStats");
  auto pAddMsg = Export<decltype(&QZAddMsg)>(hNorlen, "QZAddMsg");
  ASSERT_NE(pInit, nullptr);
  ASSERT_NE(pStats, nullptr);
  ASSERT_NE(pAddMsg, nullptr);
  EXPECT_EQ(GetProcAddress(hNorlen, "QZMHostAttach"), nullptr) << "the host's call stays 32-bit";

  Client64Window window;
  ASSERT_EQ(pInit(window.Handle(), 0, "unload", nullptr), 1);
  EXPECT_EQ(pAddMsg("DEMO", "ALPHA", 1), 1);
  NorlenStats stats{};
  ASSERT_EQ(pStats(&stats, sizeof(stats)), 1);
  EXPECT_EQ(stats.Reserved, NORLEN_STATS_HOSTED);
  // Notifications from the stand-in's feed in the host reach this window.
  EXPECT_TRUE(window.WaitFor(WM_QZNOTIFY, 1));

  const DWORD nHost = ChildHost();
  ASSERT_NE(nHost, 0u);
  HANDLE hHost = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, nHost);
  ASSERT_NE(hHost, nullptr);
  ASSERT_TRUE(FreeLibrary(hNorlen));
  const DWORD nWait = WaitForSingleObject(hHost, 10000);
  EXPECT_EQ(nWait, static_cast<DWORD>(WAIT_OBJECT_0));
  // A host left behind would hold this program's output open, and ctest would wait for it.
  if (nWait != WAIT_OBJECT_0) TerminateProcess(hHost, 9);
  CloseHandle(hHost);
  // The link's section, over 32 MB, is no longer in view once the library is gone. The window
  // and the system's own views for it account for a few megabytes more than before the load.
  EXPECT_LT(MappedBytes(), nMappedBefore + (16u << 20));
}

}  // namespace
