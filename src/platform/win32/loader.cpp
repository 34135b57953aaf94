#include "platform/module.h"
#include "platform/win.h"

namespace {

typedef BOOLEAN(WINAPI* ShutdownInProgressFn)(void);

}  // namespace

void ModulePinForProcess() noexcept {
  // The address of this function lies in the module that links the framework subset.
  HMODULE hModule = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&ModulePinForProcess), &hModule);
}

bool LoaderIsEndingProcess() noexcept {
  static const ShutdownInProgressFn s_pfnInProgress =
      reinterpret_cast<ShutdownInProgressFn>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
  return s_pfnInProgress != nullptr && s_pfnInProgress() != 0;
}
