/*
 * Runs a message-only window whose procedure passes the library's two messages to a handler. The
 * procedure finds that handler through one global pointer, which is why only one window may exist
 * at a time.
 */
#include "soak_window.h"

#include <utility>

#include "norlen.h"

namespace {

SoakWindow::Handler* g_pHandler = nullptr;
const char kClassName[] = "NorlenSoakWindow";

}  // namespace

SoakWindow::SoakWindow(Handler handler) : m_handler(std::move(handler)) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &SoakWindow::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);
  // Points at the member, since the parameter was moved from, and is set before the window exists
  // so that its first message already finds the handler.
  g_pHandler = &m_handler;
  m_hWnd = CreateWindowExA(0, kClassName, "norlen-soak", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

SoakWindow::~SoakWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  g_pHandler = nullptr;
}

int SoakWindow::Pump(int nMax) {
  int n = 0;
  MSG msg;
  while (n < nMax && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
    ++n;
  }
  return n;
}

LRESULT CALLBACK SoakWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (g_pHandler != nullptr && (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY)) {
    (*g_pHandler)(nMessage, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}
