// A client as a real program is one: a message-only window on the test thread and its message
// pump. By default it records every message and answers every WM_QZNOTIFY with QZMGetNotify at
// once; a test that needs its own answers hands it a handler instead. The test decides when
// the window pumps, and may destroy it while the library still posts.
#ifndef NORLEN_TESTS_SUPPORT_CLIENT_WINDOW_H_
#define NORLEN_TESTS_SUPPORT_CLIENT_WINDOW_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "message_window.h"
#include "norlen.h"

struct Received {
  UINT nMessage = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int nPulledKind = -1;                // kind that QZMGetNotify returned (-1: not pulled)
  std::vector<unsigned char> payload;  // the pulled bytes, up to the layout's length
};

class ClientWindow {
 public:
  // Creates the window on the calling thread (the owner); Handle() is null when that failed.
  // It records every message.
  ClientWindow();
  // The same, but every WM_QZNOTIFY and WM_QZREQNOTIFY goes to handler, and nothing is
  // recorded or pulled.
  explicit ClientWindow(MessageWindow::Handler handler);
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  HWND Handle() const { return m_window.Handle(); }
  // Destroys the window now; every later post to its handle fails. Owner thread.
  void Destroy() { m_window.Destroy(); }
  // Pumps the queue until done() holds or nTimeoutMs passed. Returns done(). Owner thread.
  bool PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs = 5000) {
    return m_window.PumpUntil(done, nTimeoutMs);
  }
  // Pumps for a fixed time (to show that nothing arrives). Owner thread.
  void PumpFor(unsigned nMs);
  // Messages recorded so far, in order.
  std::vector<Received>& Messages() { return m_received; }
  std::size_t Count(UINT nMessage) const;
  // Recorded messages of this kind whose lParam is this one (a cookie, a slot).
  std::size_t Count(UINT nMessage, LPARAM lParam) const;
  // Whether a recorded WM_QZNOTIFY is answered with a pull at once (the default).
  void SetAutoPull(bool bPull) { m_bAutoPull = bPull; }

 private:
  void Record(UINT nMessage, WPARAM wParam, LPARAM lParam);

  bool m_bAutoPull = true;
  std::vector<Received> m_received;
  MessageWindow m_window;  // last: its handler may use the members above
};

// How many messages the calling thread's queue accepts while nobody reads it, counting up to
// nCap at most (a queue without a limit gives nCap). The probe's messages are removed again.
std::size_t QueueLimit(std::size_t nCap);

#endif  // NORLEN_TESTS_SUPPORT_CLIENT_WINDOW_H_
