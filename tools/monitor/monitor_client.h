// The monitor as the client program that it is: a message-only window, QZMInit, and from then on
// only the exports and the two window messages, in one message loop on one thread.
#ifndef NORLEN_TOOLS_MONITOR_MONITOR_CLIENT_H_
#define NORLEN_TOOLS_MONITOR_MONITOR_CLIENT_H_

#include <chrono>
#include <csignal>
#include <iosfwd>
#include <string>
#include <vector>

#include "events.h"
#include "message_window.h"
#include "monitor_output.h"
#include "options.h"

class MonitorClient {
 public:
  // Keeps references to the options, the outputs (every event goes to each, in order) and the
  // flag; they must outlive the client. *pInterrupted becoming non-zero (from a signal or console
  // handler) ends the run early, as the deadline does.
  MonitorClient(const MonitorOptions& options, std::vector<MonitorOutput*> outputs,
                const volatile std::sig_atomic_t* pInterrupted);
  MonitorClient(const MonitorClient&) = delete;
  MonitorClient& operator=(const MonitorClient&) = delete;

  // Creates the window, starts the library, subscribes, sends the queries, runs the message loop
  // until --duration, --count or an interrupt ends it, stops the library and prints the summary.
  // Returns kExitClean after a clean run; kExitFailure when the window or the library could not
  // be started, an event could not be shown or recorded, or a query was never answered;
  // kExitUsage when there is nothing to subscribe to (no --id or --key, and no simulator to ask).
  // The reason goes to err as one line. Call once, on the thread that is to own the window.
  int Run(std::ostream& err);

 private:
  using Clock = std::chrono::steady_clock;

  // The window's handler: every WM_QZNOTIFY and WM_QZREQNOTIFY while the run is not stopping.
  void OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
  void Subscribe(std::ostream& err);
  void SendQueries();
  void Loop();
  void TickWhenDue();
  bool ShouldStop() const;
  DWORD NextWaitMs() const;
  void CheckConnectWhenDue();
  void OnNotify(WPARAM wParam, LPARAM lParam);
  void OnRecord(int nPostedKind, LPARAM lParam);
  void OnText(LPARAM lParam);
  void OnResult(WPARAM wParam, LPARAM lParam);
  // Copies the answer's records and keeps the first few in *pResult.
  void ReadRecords(IMSGData* pData, ResultEvent* pResult);
  double Elapsed() const;
  // Calls fn(output) for every output.
  template <class Fn>
  void ToOutputs(Fn fn) {
    for (MonitorOutput* pOutput : m_outputs) fn(*pOutput);
  }

  const MonitorOptions& m_options;
  std::vector<MonitorOutput*> m_outputs;
  const volatile std::sig_atomic_t* m_pInterrupted;
  MessageWindow* m_pWindow = nullptr;  // the window of Run, while it runs
  bool m_bStopping = false;
  std::string m_failure;  // what went wrong inside the window procedure; empty when nothing did
  Clock::time_point m_start;
  Clock::time_point m_deadline;
  Clock::time_point m_nextCheck;
  Clock::time_point m_nextTick;
  std::vector<KeySpec> m_keys;  // what Subscribe adds: --key, or the simulator's market
  std::vector<unsigned long> m_pendingCookies;  // queries sent and not answered yet
  // Reused for every event, so a warm monitor allocates little per notification.
  NotifyEvent m_notify;
  TextEvent m_text;
  std::vector<unsigned char> m_textBuffer;
  std::vector<unsigned char> m_recordBuffer;
  SummaryEvent m_summary;
};

#endif  // NORLEN_TOOLS_MONITOR_MONITOR_CLIENT_H_
