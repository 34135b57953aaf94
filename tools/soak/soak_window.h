// The soak's client window: a message-only window on the main thread whose procedure hands
// WM_QZNOTIFY and WM_QZREQNOTIFY to a handler.
#ifndef NORLEN_TOOLS_SOAK_SOAK_WINDOW_H_
#define NORLEN_TOOLS_SOAK_SOAK_WINDOW_H_

#include <functional>

#include "platform/win.h"

class SoakWindow {
 public:
  using Handler = std::function<void(UINT nMessage, WPARAM wParam, LPARAM lParam)>;

  // Creates the window on the calling thread; Handle() is null when that failed. One at a time.
  explicit SoakWindow(Handler handler);
  SoakWindow(const SoakWindow&) = delete;
  SoakWindow& operator=(const SoakWindow&) = delete;
  ~SoakWindow();

  HWND Handle() const { return m_hWnd; }
  // Dispatches up to nMax queued messages and returns how many there were. Owner thread.
  int Pump(int nMax);

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

  Handler m_handler;
  HWND m_hWnd = nullptr;
};

#endif  // NORLEN_TOOLS_SOAK_SOAK_WINDOW_H_
