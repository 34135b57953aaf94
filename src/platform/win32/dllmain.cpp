// The entry point of a DLL that links the framework subset (Norlen.dll, Plexom.dll). It runs
// before the module's static objects are destroyed, and tells them whether this is a
// FreeLibrary (the loader lock is held: wait for our own work only, never for a thread's exit)
// or the end of the process (nothing may be waited for).
#include "platform/module.h"
#include "platform/win.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(hInstance);
  } else if (dwReason == DLL_PROCESS_DETACH) {
    ModuleSetUnloading(lpReserved != nullptr);
  }
  return TRUE;
}
