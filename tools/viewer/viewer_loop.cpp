#include "viewer_loop.h"

#include "norlen.h"

ViewerLoop::ViewerLoop(HWND hMain, HACCEL hAccel) : m_hMain(hMain), m_hAccel(hAccel) {}

bool ViewerLoop::Take(MSG* pMsg) {
  if (m_nBurst >= kNotifyBurst || m_nBurst == 0) {
    m_nBurst = 0;
    // Two ranges around WM_QZNOTIFY: a filter makes the queue hand out a matching message, or
    // generate input, WM_PAINT and WM_TIMER, even while notifications wait in front of them.
    if (PeekMessageA(pMsg, nullptr, 0, WM_QZNOTIFY - 1, PM_REMOVE)) return true;
    if (PeekMessageA(pMsg, nullptr, WM_QZNOTIFY + 1, 0xFFFFFFFFu, PM_REMOVE)) return true;
  }
  if (PeekMessageA(pMsg, nullptr, WM_QZNOTIFY, WM_QZNOTIFY, PM_REMOVE)) {
    ++m_nBurst;
    return true;
  }
  m_nBurst = 0;
  return false;
}

void ViewerLoop::Dispatch(MSG* pMsg) {
  if (m_hAccel != nullptr && (pMsg->hwnd == m_hMain || IsChild(m_hMain, pMsg->hwnd)) &&
      TranslateAcceleratorA(m_hMain, m_hAccel, pMsg)) {
    return;
  }
  TranslateMessage(pMsg);
  DispatchMessageA(pMsg);
}

bool ViewerLoop::RunOnce(DWORD nTimeoutMs) {
  MSG msg;
  if (!Take(&msg)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, nTimeoutMs, QS_ALLINPUT);
    if (!Take(&msg)) return true;
  }
  if (msg.message == WM_QUIT) {
    m_nExitCode = static_cast<int>(msg.wParam);
    return false;
  }
  Dispatch(&msg);
  return true;
}

int ViewerLoop::Run() {
  while (RunOnce(INFINITE)) {
  }
  return m_nExitCode;
}
