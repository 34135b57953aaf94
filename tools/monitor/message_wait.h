// Waiting for window messages without spinning.
#ifndef NORLEN_TOOLS_MONITOR_MESSAGE_WAIT_H_
#define NORLEN_TOOLS_MONITOR_MESSAGE_WAIT_H_

#include "platform/win.h"

// Returns when a message waits in the calling thread's queue, or after nTimeoutMs. Retrieves
// nothing: the caller drains the queue with PeekMessageA afterwards. Waits on the caller's own
// queue, so any thread that has one may call it.
void WaitForMessage(DWORD nTimeoutMs);

#endif  // NORLEN_TOOLS_MONITOR_MESSAGE_WAIT_H_
