// A client as a real program is one: a message-only window on the test thread, a message loop,
// and every WM_QZNOTIFY answered with QZMGetNotify at once.
#ifndef NORLEN_TESTS_CLIENT_CLIENT_WINDOW_H_
#define NORLEN_TESTS_CLIENT_CLIENT_WINDOW_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;
  ~ClientWindow();

  HWND Handle() const { return m_hWnd; }
  // Pumps the queue until done() holds or nTimeoutMs passed. Returns done().
  bool PumpUntil(const std::function<bool()>& done, unsigned nTimeoutMs = 5000);
  // Pumps for a fixed time (to show that nothing arrives).
  void PumpFor(unsigned nMs);
  // Messages received so far, in order.
  std::vector<Received>& Messages() { return m_received; }
  std::size_t Count(UINT nMessage) const;
  // Whether WM_QZNOTIFY is answered with a pull at once (the default).
  void SetAutoPull(bool bPull) { m_bAutoPull = bPull; }

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
  void OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  bool m_bAutoPull = true;
  std::vector<Received> m_received;
};

// Length of the payload layout of a kind (0 for kinds without a record).
uint32_t LayoutLength(int nKind);

// The lines of today's Norlen log file beside this test executable.
std::vector<std::string> LogLines();
// The level and message of each log line ("<date> <time> <level> <thread> <message>").
struct LogEntry {
  int nLevel = 0;
  std::string message;
};
std::vector<LogEntry> LogEntries();
// How many log entries carry exactly this level and message.
std::size_t LogCount(int nLevel, const std::string& message);

// The folder of this test executable, with its trailing separator.
std::string ExecutableFolder();

#endif  // NORLEN_TESTS_CLIENT_CLIENT_WINDOW_H_
