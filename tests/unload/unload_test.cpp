// Freeing the library while a client is alive, notifications arrive and the purge worker runs:
// the library ends its client first, so nothing hangs, nothing crashes, and no notification
// reaches the unloaded code.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "norlen.h"
#include "plexom_sim.h"

namespace {

typedef int(NORLEN_CALL* InitFn)(HWND, int, const char*, const char*);
typedef void(NORLEN_CALL* FiniFn)(void);
typedef int(NORLEN_CALL* QueryFn)(MSGParamQuery*, unsigned long*);

LRESULT CALLBACK QuietProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = "NorlenUnloadTest";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "NorlenUnloadTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                         nullptr);
}

void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

template <class Fn>
Fn Export(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

TEST(UnloadTest, FreeingALiveLibraryEndsItsClientFirst) {
  HWND hWnd = MakeWindow();
  ASSERT_NE(nullptr, hWnd);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    HMODULE hModule = LoadLibraryA(NORLEN_MODULE);
    ASSERT_NE(nullptr, hModule) << NORLEN_MODULE << " error " << GetLastError();
    auto pInit = Export<InitFn>(hModule, "QZMInit");
    auto pQuery = Export<QueryFn>(hModule, "QZMQuery");
    ASSERT_NE(nullptr, pInit);
    ASSERT_NE(nullptr, pQuery);
    PlexomSim_Reset();
    ASSERT_EQ(1, pInit(hWnd, 0, "unload", nullptr));
    ASSERT_EQ(1, PlexomSim_SinkCount());

    // Notifications and query answers keep arriving from other threads while the library goes.
    std::atomic<bool> bStop{false};
    std::atomic<long> nAfterUnload{0};
    std::atomic<bool> bUnloaded{false};
    std::thread sender([&] {
      while (!bStop.load()) {
        // Read first: a call that starts after the unload has returned must find no sink.
        const bool bAfterUnload = bUnloaded.load();
        const long nStatus = PlexomSim_Notify(1, "ID", 2, "KEY", 3, nullptr, 0, 1, 0);
        if (bAfterUnload && nStatus != -1) nAfterUnload.fetch_add(1);
      }
    });
    MSGParamQuery q = {"B", "K", 1, 1, 1};
    unsigned long cookie = 0;
    pQuery(&q, &cookie);
    Sleep(30);
    Drain();
    FreeLibrary(hModule);  // without QZMFini
    bUnloaded.store(true);
    EXPECT_EQ(0, PlexomSim_SinkCount());
    Sleep(30);
    bStop.store(true);
    sender.join();
    EXPECT_EQ(0, nAfterUnload.load()) << "a notification reached a sink after the unload";
    Drain();  // messages already posted are only read by the window, never pulled
  }
  DestroyWindow(hWnd);
}

}  // namespace
