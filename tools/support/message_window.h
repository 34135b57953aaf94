// The client window of the tools and the tests: a message-only window on the thread that makes
// it, whose procedure hands every WM_QZNOTIFY and WM_QZREQNOTIFY to a handler, and the message
// pump around it. The owner decides when the window pumps, and may destroy it while the
// library still posts to it.
#ifndef NORLEN_TOOLS_SUPPORT_MESSAGE_WINDOW_H_
#define NORLEN_TOOLS_SUPPORT_MESSAGE_WINDOW_H_

#include <functional>

#include <windows.h>

class MessageWindow {
 public:
  // Called on the owner thread, inside the dispatch of a message. It must not throw: the
  // exception would unwind through the system's dispatch code.
  using Handler = std::function<void(UINT nMessage, WPARAM wParam, LPARAM lParam)>;

  // Creates the window on the calling thread (the owner); Handle() is null when that failed.
  // A null handler answers nothing (the messages are dropped). Any number may exist; a pump
  // dispatches every message of the owner thread's queue, whichever of its windows it is for.
  explicit MessageWindow(Handler handler);
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  // Destroys the window if it is still there and drops what is left in the owner's queue
  // without dispatching it. Owner thread.
  ~MessageWindow();

  HWND Handle() const { return m_hWnd; }
  // Destroys the window now; every later post to its handle fails. Owner thread.
  void Destroy();
  // Dispatches up to nMax queued messages and returns how many there were. Stops early, and
  // sets QuitReceived(), at a WM_QUIT. Owner thread.
  int Pump(int nMax);
  // Dispatches queued messages until done() holds or nTimeoutMs passed, sleeping 1 ms whenever
  // the queue is empty; returns done(). Owner thread.
  bool PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs);
  // Whether a pump took a WM_QUIT from the queue.
  bool QuitReceived() const { return m_bQuit; }

  // Returns when a message waits in the calling thread's queue, or after nTimeoutMs. Takes
  // nothing from the queue. Any thread with a queue.
  static void WaitForMessage(DWORD nTimeoutMs);

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

  Handler m_handler;
  HWND m_hWnd = nullptr;
  bool m_bQuit = false;
};

#endif  // NORLEN_TOOLS_SUPPORT_MESSAGE_WINDOW_H_
