/*
 * Lets several message-only windows, on one or more threads, share one window procedure. The
 * constructor enters the window's handle and handler in a locked registry, WndProc looks the
 * handler up there, and Destroy takes the entry out again. Messages reach a handler only while the
 * owner thread pumps.
 */
#include "message_window.h"

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "norlen.h"

namespace {

const char kClassName[] = "NorlenMessageWindow";

// The windows that exist, by handle, so that the one window procedure finds each handler.
// Windows come and go on their owner threads; the procedure runs on them too.
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<HWND, MessageWindow::Handler*>> windows;

  void Add(HWND hWnd, MessageWindow::Handler* pHandler) {
    std::lock_guard<std::mutex> lock(mutex);
    windows.emplace_back(hWnd, pHandler);
  }
  void Remove(HWND hWnd) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = windows.begin(); it != windows.end(); ++it) {
      if (it->first == hWnd) {
        windows.erase(it);
        return;
      }
    }
  }
  // The lock is released on return, so the handler runs without it and can create or destroy
  // windows without deadlock.
  MessageWindow::Handler* Find(HWND hWnd) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& window : windows) {
      if (window.first == hWnd) return window.second;
    }
    return nullptr;
  }
};

Registry& Windows() {
  static Registry s_registry;
  return s_registry;
}

}  // namespace

MessageWindow::MessageWindow(Handler handler) : m_handler(std::move(handler)) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &MessageWindow::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // the class stays registered from the first window on
  m_hWnd = CreateWindowExA(0, kClassName, "norlen", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  if (m_hWnd != nullptr) Windows().Add(m_hWnd, &m_handler);
}

MessageWindow::~MessageWindow() {
  Destroy();
  // Discards what is still queued for the whole thread, WM_QUIT included, without dispatching it.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void MessageWindow::Destroy() {
  if (m_hWnd == nullptr) return;
  // Unregistered first, so that messages arriving during DestroyWindow no longer reach the
  // handler.
  Windows().Remove(m_hWnd);
  DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

int MessageWindow::Pump(int nMax) {
  int n = 0;
  MSG msg;
  while (n < nMax && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is not counted, so a return of 0 can also mean that m_bQuit was just set.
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
    // Asks once more at the deadline, as the condition may have come true since the loop tested
    // it.
    if (std::chrono::steady_clock::now() > deadline) return done();
    // Pumping one message at a time lets done() be tested after each, and the sleep happens only
    // when none was waiting.
    if (Pump(1) == 0) Sleep(1);
  }
  return true;
}

void MessageWindow::WaitForMessage(DWORD nTimeoutMs) {
  // Wakes for input that is new since the queue was last examined, so pump the queue empty before
  // waiting.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, nTimeoutMs, QS_ALLINPUT);
}

LRESULT CALLBACK MessageWindow::WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY) {
    MessageWindow::Handler* pHandler = Windows().Find(hWnd);
    if (pHandler != nullptr && *pHandler) (*pHandler)(nMessage, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}
