// The 64-bit library's entry point: an unload while the process lives on (FreeLibrary) tells
// the host to stop the 32-bit library and end. At process exit the host sees the process end.
#include "bridge/client/host_link.h"
#include "platform/win.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD nReason, LPVOID pReserved) {
  if (nReason == DLL_PROCESS_DETACH && pReserved == nullptr) bridge::TheHostLink().Detach();
  return TRUE;
}
