// For a window-message layer without MsgWaitForMultipleObjects: looks at the queue every
// millisecond instead of blocking on it.
#include "message_wait.h"

void WaitForMessage(DWORD nTimeoutMs) {
  const DWORD nStart = GetTickCount();
  MSG msg;
  while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetTickCount() - nStart >= nTimeoutMs) return;
    Sleep(1);
  }
}
