/*
 * Owns a message-only window whose procedure adds the two library notifications to a list that
 * tests count and search. They are recorded only while the thread that created the window pumps,
 * so PumpUntil and WaitFor belong on that thread. The object's address, kept in the window's user
 * data, leads the static procedure to the list.
 */
#include "client64_window.h"

namespace {
constexpr char kClass[] = "NorlenClient64TestWindow";
}

Client64Window::Client64Window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &Client64Window::Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);  // a second window finds the class registered already
  m_hWnd =
      CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Client64Window::~Client64Window() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

LRESULT CALLBACK Client64Window::Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (nMessage == WM_QZNOTIFY || nMessage == WM_QZREQNOTIFY) {
    auto* pSelf = reinterpret_cast<Client64Window*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    // Until the constructor has stored the address, a notification is swallowed unrecorded.
    if (pSelf != nullptr) pSelf->m_posted.push_back(Posted{nMessage, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

// A condition that holds already returns true without pumping. At the deadline done() is asked
// once more, as another thread may have just met it.
bool Client64Window::PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs) {
  const ULONGLONG nEnd = GetTickCount64() + nTimeoutMs;
  while (!done()) {
    const ULONGLONG nNow = GetTickCount64();
    if (nNow >= nEnd) return done();
    // In slices: what done() waits for may come from another thread, not as a message.
    const ULONGLONG nLeft = nEnd - nNow;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(nLeft < 10 ? nLeft : 10),
                              QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  return true;
}

bool Client64Window::WaitFor(UINT nMessage, std::size_t n, unsigned nTimeoutMs) {
  return PumpUntil([&] { return Count(nMessage) >= n; }, nTimeoutMs);
}

std::size_t Client64Window::Count(UINT nMessage) const {
  std::size_t n = 0;
  for (const Posted& posted : m_posted) n += posted.nMessage == nMessage ? 1 : 0;
  return n;
}

Posted Client64Window::Last(UINT nMessage) const {
  // Searched from the end, so the newest match wins.
  for (auto it = m_posted.rbegin(); it != m_posted.rend(); ++it) {
    if (it->nMessage == nMessage) return *it;
  }
  return Posted{0, 0, 0};
}
