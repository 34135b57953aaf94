#include "message_window.h"

#include <chrono>
#include <utility>

#include "norlen.h"

namespace {

MessageWindow::Handler* g_pHandler = nullptr;
const char kClassName[] = "NorlenMessageWindow";

}  // namespace

MessageWindow::MessageWindow(Handler handler) : m_handler(std::move(handler)) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &MessageWindow::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // the class stays registered from the first window on
  g_pHandler = &m_handler;
  m_hWnd = CreateWindowExA(0, kClassName, "norlen", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

MessageWindow::~MessageWindow() {
  Destroy();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  if (g_pHandler == &m_handler) g_pHandler = nullptr;
}

void MessageWindow::Destroy() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

int MessageWindow::Pump(int nMax) {
  int n = 0;
  MSG msg;
  while (n < nMax && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      m_bQuit = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++n;
  }
  return n;
}

bool MessageWindow::PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    if (Pump(1) == 0) Sleep(1);
  }
  return true;
}

void MessageWindow::WaitForMessage(DWORD nTimeoutMs) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, nTimeoutMs, QS_ALLINPUT);
}

LRESULT CALLBACK MessageWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY) {
    if (g_pHandler != nullptr && *g_pHandler) (*g_pHandler)(nMessage, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}
