/*
 * Blocks in the system until input arrives or time runs out.
 */
#include "message_wait.h"

void WaitForMessage(DWORD nTimeoutMs) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, nTimeoutMs, QS_ALLINPUT);
}
