// What the notification benchmarks of both builds share: the ring slot that one notification's
// post named, found in the queue of a window of the calling thread (a MessageWindow).
#ifndef NORLEN_BENCH_NOTIFY_CASES_H_
#define NORLEN_BENCH_NOTIFY_CASES_H_

#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "platform/win.h"

// Sends one kind-0 notification (a 284-byte record) through the sink, whose window must belong
// to the calling thread, and finds the slot its WM_QZNOTIFY named. False when no such message
// came or it named another kind.
inline bool PostTextValues(CMsgNotifySink& sink, HWND hWnd, int* pSlot) {
  sink.OnNotify0(CString("a text"), CString("KEY"), 1, 2);
  MSG msg;
  while (PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QZNOTIFY) continue;
    if (msg.wParam != NORLEN_KIND_TEXT_VALUES) return false;
    *pSlot = static_cast<int>(msg.lParam);
    return true;
  }
  return false;
}

#endif  // NORLEN_BENCH_NOTIFY_CASES_H_
