// The client window of the fault scenarios: a message-only window on the thread that makes it,
// whose procedure hands every WM_QZNOTIFY and WM_QZREQNOTIFY to the scenario's handler. The
// scenario decides when the window pumps, and may destroy it while the library still posts.
#ifndef NORLEN_TESTS_FAULTS_FAULT_WINDOW_H_
#define NORLEN_TESTS_FAULTS_FAULT_WINDOW_H_

#include <cstddef>
#include <functional>

#include "platform/win.h"

class FaultWindow {
 public:
  using Handler = std::function<void(UINT nMessage, WPARAM wParam, LPARAM lParam)>;

  // Creates the window on the calling thread; Handle() is null when that failed. At most one
  // FaultWindow exists at a time.
  explicit FaultWindow(Handler handler);
  FaultWindow(const FaultWindow&) = delete;
  FaultWindow& operator=(const FaultWindow&) = delete;
  // Destroys the window if it is still there and drops what is left in the thread's queue.
  ~FaultWindow();

  HWND Handle() const { return m_hWnd; }
  // Destroys the window now; every later post to its handle fails. Owner thread.
  void Destroy();
  // Dispatches queued messages until done() holds or nTimeoutMs passed; returns done().
  // Owner thread.
  bool PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs);

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

  Handler m_handler;
  HWND m_hWnd = nullptr;
};

// How many messages the calling thread's queue accepts while nobody reads it, counting up to
// nCap at most (a queue without a limit gives nCap). The probe's messages are removed again.
std::size_t QueueLimit(std::size_t nCap);

#endif  // NORLEN_TESTS_FAULTS_FAULT_WINDOW_H_
