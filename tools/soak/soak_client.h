// The soak's client: a window on the main thread that pulls every record, takes most texts,
// sends a query per interval and reads and releases every answer, checks the connection now and
// then, and once in a while lets the senders run dry so that the connection check registers a
// fresh sink. It checks every record and text it reads and keeps its own counts.
#ifndef NORLEN_TOOLS_SOAK_SOAK_CLIENT_H_
#define NORLEN_TOOLS_SOAK_SOAK_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "norlen.h"
#include "sender_pool.h"
#include "soak_options.h"
#include "soak_result.h"
#include "ticket_set.h"

class MessageWindow;

class SoakClient {
 public:
  explicit SoakClient(const SoakOptions& options);
  SoakClient(const SoakClient&) = delete;
  SoakClient& operator=(const SoakClient&) = delete;

  // Runs the whole soak on the calling thread, which becomes the client's window thread, and
  // returns what it measured. Call once.
  SoakResult Run();

 private:
  using Clock = std::chrono::steady_clock;
  // The queries whose answer has not been read yet, by cookie.
  using Outstanding = std::unordered_map<unsigned long, MSGParamQuery>;

  // Pumps, queries and checks until the senders have completed every ticket below nGate.
  void RunUpTo(const SenderPool& pool, uint64_t nGate);
  // With the senders idle: reads every message still to come and every answer still due,
  // also answers whose message the full queue refused.
  void Drain();
  // Pulls every slot of the ring; unread records count as swept.
  void Sweep();
  // Two connection checks with no notification between them: exactly one fresh sink.
  void ForceReRegistration(const SenderPool& pool);
  // The periodic work of the main loop: a query when one is due, a connection check when one
  // is due and notifications have certainly marked the sink active since the last one.
  void Tick(const SenderPool& pool, Clock::time_point now);
  void SendQuery();
  void Sample(int nIndex, uint64_t nAt);

  void OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
  void OnRecord(int nSlot, bool bSweep);
  void OnText(int nId);
  void OnAnswer(WPARAM wParam, unsigned long cookie);
  // Reads the answer of an outstanding query whole (nValue: the completion value), releases it
  // and forgets the query.
  void TakeAnswer(Outstanding::iterator it, WPARAM nValue);
  static bool AnswerIsWhole(IMSGData* pData, WPARAM nValue, const MSGParamQuery& param);
  void ReportBroken(int nSlot, int nKind, const unsigned char* pPayload);
  // The counters now; all zero when QZMGetStats refuses.
  static NorlenStats Stats();

  const SoakOptions m_options;
  MessageWindow* m_pWindow = nullptr;  // the window of Run, while it runs
  SoakResult m_result;
  TicketSet m_pulled;
  Outstanding m_outstanding;
  std::vector<unsigned char> m_textBuffer;
  bool m_bQueries = true;
  uint64_t m_nQueryNumber = 0;
  uint64_t m_nActiveAtCheck = 0;
  Clock::time_point m_nextQuery;
  Clock::time_point m_nextCheck;
  int m_nReports = 0;  // broken records described so far
};

#endif  // NORLEN_TOOLS_SOAK_SOAK_CLIENT_H_
