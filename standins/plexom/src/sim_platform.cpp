#include "sim_platform.h"

#if defined(_WIN32)
#include <atomic>

#include "platform/win.h"

namespace {

std::atomic<bool> g_bProcessDetached{false};

typedef BOOLEAN(WINAPI* ShutdownInProgressFn)(void);

}  // namespace

// The loader calls this under its lock: it only records what happens. Threads are never
// started here, and at process exit (lpReserved not null) nothing is waited for.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(hInstance);
  } else if (dwReason == DLL_PROCESS_DETACH && lpReserved != nullptr) {
    g_bProcessDetached.store(true);
  }
  return TRUE;
}

namespace plexom {

void PinModule() noexcept {
  HMODULE hModule = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&PinModule), &hModule);
}

// The pinned library is never unloaded, and at process exit its threads are already gone.
bool MayJoinThreadsAtUnload() noexcept { return false; }

bool ProcessIsExiting() noexcept {
  if (g_bProcessDetached.load()) return true;
  // Modules that depend on this one are detached first, while this DllMain has not run yet.
  static const ShutdownInProgressFn s_pfnInProgress =
      reinterpret_cast<ShutdownInProgressFn>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
  return s_pfnInProgress != nullptr && s_pfnInProgress() != 0;
}

}  // namespace plexom

#else

namespace plexom {

void PinModule() noexcept {}

bool MayJoinThreadsAtUnload() noexcept { return true; }

bool ProcessIsExiting() noexcept { return false; }

}  // namespace plexom

#endif
