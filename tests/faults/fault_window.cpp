/*
 * Registers a message-only window, routes its two notification messages to a handler and pumps the
 * thread's queue on request. WndProc is static and finds the handler through the file-wide
 * g_pHandler, which the constructor sets and the destructor clears after the last messages are
 * drained. QueueLimit needs no window and measures the queue with thread messages.
 */
#include "fault_window.h"

#include <chrono>
#include <utility>

#include "norlen.h"

namespace {

FaultWindow::Handler* g_pHandler = nullptr;
const char kClassName[] = "NorlenFaultWindow";
const UINT kProbeMessage = WM_APP + 77;

}  // namespace

FaultWindow::FaultWindow(Handler handler) : m_handler(std::move(handler)) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &FaultWindow::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // the class stays registered from the first window on
  // Points into this object, which is why the class cannot be copied.
  g_pHandler = &m_handler;
  m_hWnd = CreateWindowExA(0, kClassName, "faults", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

FaultWindow::~FaultWindow() {
  Destroy();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_pHandler = nullptr;
}

void FaultWindow::Destroy() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

bool FaultWindow::PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
  while (!done()) {
    // Asks done() again because it may have become true since the loop tested it.
    if (std::chrono::steady_clock::now() > deadline) return done();
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&msg);
    } else {
      Sleep(1);
    }
  }
  return true;
}

LRESULT CALLBACK FaultWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (g_pHandler != nullptr && (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY)) {
    (*g_pHandler)(nMessage, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

std::size_t QueueLimit(std::size_t nCap) {
  std::size_t nAccepted = 0;
  while (nAccepted < nCap && PostMessageA(nullptr, kProbeMessage, 0, 0)) ++nAccepted;
  MSG msg;
  // The filter range holds only the probe's number, so other waiting messages stay queued.
  while (PeekMessageA(&msg, nullptr, kProbeMessage, kProbeMessage, PM_REMOVE)) {
  }
  return nAccepted;
}
