// The 64-bit client as a real program is one: a message-only window on the test thread that
// records every WM_QZNOTIFY and WM_QZREQNOTIFY, and its pump.
#ifndef NORLEN_TESTS_CLIENT64_WINDOW_H_
#define NORLEN_TESTS_CLIENT64_WINDOW_H_

#include <functional>
#include <vector>

#include "norlen.h"

struct Posted {
  UINT nMessage;
  WPARAM wParam;
  LPARAM lParam;
};

class Client64Window {
 public:
  Client64Window();
  ~Client64Window();
  Client64Window(const Client64Window&) = delete;
  Client64Window& operator=(const Client64Window&) = delete;

  HWND Handle() const { return m_hWnd; }
  // Pumps until done() holds or nTimeoutMs passed; returns done().
  bool PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs = 10000);
  // Pumps until n messages of this kind are in; returns whether they came.
  bool WaitFor(UINT nMessage, std::size_t n, unsigned nTimeoutMs = 10000);
  std::size_t Count(UINT nMessage) const;
  const std::vector<Posted>& Messages() const { return m_posted; }
  // The last recorded message of this kind (a zeroed one when none came).
  Posted Last(UINT nMessage) const;

 private:
  static LRESULT CALLBACK Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
  HWND m_hWnd = nullptr;
  std::vector<Posted> m_posted;
};

#endif  // NORLEN_TESTS_CLIENT64_WINDOW_H_
