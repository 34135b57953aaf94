/*
 * Runs one monitoring session against the messaging library: it creates a message window, starts
 * the library, subscribes, sends the queries and pumps messages until a stop condition holds. A
 * window message reaches OnMessage, which passes it to the handler for a record, a text or an
 * answer; that handler pulls the data from the library, updates m_summary and gives an event to
 * each output. The handlers, the timers and Run share m_bStopping: once it is set, the loop ends
 * and later messages are ignored. The window must exist before QZMInit, which takes its handle,
 * and the library is stopped before the summary is printed.
 */
#include "monitor_client.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ostream>

#include "json_writer.h"
#include "library_stats.h"
#include "notify_decode.h"
#include "monitor_platform.h"
#include "simulator_symbols.h"

namespace {

// The wait is cut into short steps so that Ctrl+C ends the run promptly even when nothing
// arrives.
constexpr DWORD kMaxWaitMs = 50;

// Answers larger than this are described but their records are not copied.
constexpr uint64_t kMaxRecordBytes = 64u << 20;

}  // namespace

MonitorClient::MonitorClient(const MonitorOptions& options, std::vector<MonitorOutput*> outputs,
                             const volatile std::sig_atomic_t* pInterrupted)
    : m_options(options), m_outputs(std::move(outputs)), m_pInterrupted(pInterrupted) {}

int MonitorClient::Run(std::ostream& err) {
  m_start = Clock::now();
  // The option is a fractional number of seconds, so it is cast to the clock's own ticks; a
  // floating-point duration does not convert implicitly to the type of m_deadline.
  m_deadline = m_start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(m_options.dDurationSeconds));
  m_nextCheck = m_start + std::chrono::milliseconds(m_options.nCheckIntervalMs);
  m_nextTick = m_start + std::chrono::milliseconds(m_options.nRefreshMs);
  const bool bSimulator = SimulatorPresent();
  m_keys = m_options.keys;
  // Either --id or --key is enough to suppress the default market: with --id alone, m_keys stays
  // empty and no simulator symbols are added.
  if (m_options.ids.empty() && m_keys.empty()) {
    if (!bSimulator) {
      err << "norlen-monitor: the messaging library is not the simulator, so it has no market to "
             "offer: pass --id ID or --key ID:KEY\n"
             "Run 'norlen-monitor --help' for the options.\n";
      return kExitUsage;
    }
    m_keys = ParseKeyList(SimulatorSymbolList());
  }
  MessageWindow window(
      [this](UINT nMessage, WPARAM wParam, LPARAM lParam) { OnMessage(nMessage, wParam, lParam); });
  if (window.Handle() == nullptr) {
    err << "norlen-monitor: cannot create the message window (error " << GetLastError() << ")\n";
    return kExitFailure;
  }
  if (QZMInit(window.Handle(), 0, "norlen-monitor", nullptr) != 1) {
    QZMFini();  // a failed start can leave a messaging client behind
    err << "norlen-monitor: QZMInit failed: the messaging library could not be loaded or "
           "the notification sink not registered\n";
    return kExitFailure;
  }
  StartEvent start;
  start.dSeconds = Elapsed();
  start.nWallMs = WallClockMs();
  start.libraryVersion = LoadedLibraryVersion();
  start.bSimulator = bSimulator;
  // Begin comes first because SendQueries already produces events. A query's own event also
  // precedes its answer, since answers are handled only once Loop pumps the window.
  try {
    ToOutputs([&](MonitorOutput& output) { output.Begin(start); });
    Subscribe(err);
    SendQueries();
  } catch (const std::exception& e) {
    // The failure is kept rather than returned at once: with m_bStopping set, Loop ends
    // immediately and the run still passes through QZMFini below.
    m_failure = e.what();
    m_bStopping = true;
  }
  m_pWindow = &window;
  Loop();
  m_pWindow = nullptr;
  m_summary.dSeconds = Elapsed();
  // The counters are taken before QZMFini, so they describe the library while it is still running.
  m_summary.bHaveStats = ReadStats(&m_summary.stats);
  QZMFini();
  // PeekMessageA can itself deliver messages sent from other threads, so OnMessage has to be
  // turned off before the queue is emptied. Posted messages are removed without being dispatched.
  m_bStopping = true;
  // The library is stopped, so nothing is posted any more; what is still queued goes unread.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // After a failure no summary is attempted, because the output may be the very thing that failed.
  if (!m_failure.empty()) {
    err << "norlen-monitor: " << m_failure << '\n';
    return kExitFailure;
  }
  m_summary.bInterrupted = *m_pInterrupted != 0;
  m_summary.nWallMs = WallClockMs();
  m_summary.unanswered = m_pendingCookies;
  ToOutputs([&](MonitorOutput& output) { output.Summary(m_summary, m_options.bFullStats); });
  // An unanswered query makes the exit status 1 even when the run ended by its deadline, count or
  // an interrupt. With cookies 7 and 9 left, the line reads "2 queries were never answered (cookie
  // 7 9)".
  if (!m_pendingCookies.empty()) {
    err << "norlen-monitor: " << m_pendingCookies.size()
        << (m_pendingCookies.size() == 1 ? " query was" : " queries were")
        << " never answered (cookie";
    for (const unsigned long nCookie : m_pendingCookies) err << ' ' << nCookie;
    err << ")\n";
    return kExitFailure;
  }
  return kExitClean;
}

// A refused subscription is reported on err but does not end the run; the remaining identifiers
// and keys are still tried.
void MonitorClient::Subscribe(std::ostream& err) {
  const std::vector<KeySpec>& keys = m_keys;
  for (const std::string& id : m_options.ids) {
    if (QZMsgConnect(id.c_str(), 0) != 1) {
      err << "norlen-monitor: QZMsgConnect(" << id << ") failed\n";
    }
  }
  for (const KeySpec& wanted : keys) {
    if (QZAddMsg(wanted.id.c_str(), wanted.key.c_str(), 0) != 1) {
      err << "norlen-monitor: QZAddMsg(" << wanted.id << ", " << wanted.key << ") failed\n";
    }
  }
}

void MonitorClient::SendQueries() {
  for (const QuerySpec& wanted : m_options.queries) {
    // Zeroed so that a text shorter than its field is followed by zero bytes; the copies below
    // write at most the field size less one.
    MSGParamQuery query = {};
    // The lengths were checked with the options, so each text keeps its terminator.
    std::memcpy(query.BID, wanted.bid.data(), std::min(wanted.bid.size(), sizeof(query.BID) - 1));
    std::memcpy(query.Key, wanted.key.data(), std::min(wanted.key.size(), sizeof(query.Key) - 1));
    query.TradeDate = wanted.nTradeDate;
    query.ResetSeed = wanted.nResetSeed;
    query.RecCount = wanted.nRecCount;
    unsigned long nCookie = 0;
    QueryEvent event;
    event.bAccepted = QZMQuery(&query, &nCookie) == 1;
    event.dSeconds = Elapsed();
    event.nWallMs = WallClockMs();
    event.nCookie = nCookie;
    event.bid = wanted.bid;
    event.key = wanted.key;
    event.nTradeDate = wanted.nTradeDate;
    event.nResetSeed = wanted.nResetSeed;
    event.nRecCount = wanted.nRecCount;
    // Only an accepted query is owed an answer. A refused one is still shown to the outputs, but
    // it is not counted as sent and cannot make the run end as unanswered.
    if (event.bAccepted) {
      ++m_summary.nQueriesSent;
      m_pendingCookies.push_back(nCookie);
    }
    ToOutputs([&](MonitorOutput& output) { output.Query(event); });
  }
}

// Messages are pumped one at a time, so the stop conditions and the connection check are looked at
// between two messages and a long queue cannot delay the end of the run.
void MonitorClient::Loop() {
  while (!ShouldStop()) {
    MessageWindow::WaitForMessage(NextWaitMs());
    while (!ShouldStop() && m_pWindow->Pump(1) == 1) CheckConnectWhenDue();
    if (m_pWindow->QuitReceived()) m_bStopping = true;
    CheckConnectWhenDue();
    TickWhenDue();
  }
}

void MonitorClient::TickWhenDue() {
  const Clock::time_point now = Clock::now();
  if (now < m_nextTick || m_bStopping) return;
  const std::chrono::milliseconds interval(m_options.nRefreshMs);
  // Ticks stay on their original grid after a small delay and skip what was missed after a large
  // one. With a 500 ms interval and a tick due at 1000, running at 1200 sets the next to 1500;
  // running at 1700 finds 1500 already past and sets 2200, so no burst of late ticks follows.
  m_nextTick += interval;
  if (m_nextTick <= now) m_nextTick = now + interval;
  TickEvent tick;
  tick.dSeconds = Elapsed();
  tick.bHaveStats = ReadStats(&tick.stats);
  tick.nQueriesSent = m_summary.nQueriesSent;
  tick.nQueriesAnswered = m_summary.nQueriesAnswered;
  tick.nReconnects = m_summary.nReconnects;
  try {
    ToOutputs([&](MonitorOutput& output) { output.Tick(tick); });
  } catch (const std::exception& e) {
    m_failure = e.what();
    m_bStopping = true;
  }
}

bool MonitorClient::ShouldStop() const {
  return m_bStopping || *m_pInterrupted != 0 || Clock::now() >= m_deadline;
}

// Waits until the earliest of the deadline, the next check and the next tick, within 0 to
// kMaxWaitMs. An event 320 ms away gives 50, one 12.7 ms away gives 12, and one already past gives
// 0. The upper limit matters because the interrupt flag is polled and does not wake the wait.
DWORD MonitorClient::NextWaitMs() const {
  const Clock::time_point until = std::min({m_deadline, m_nextCheck, m_nextTick});
  const auto nMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(nMs, 0, kMaxWaitMs));
}

void MonitorClient::CheckConnectWhenDue() {
  const Clock::time_point now = Clock::now();
  if (now < m_nextCheck || m_bStopping) return;
  const std::chrono::milliseconds interval(m_options.nCheckIntervalMs);
  m_nextCheck += interval;
  if (m_nextCheck <= now) m_nextCheck = now + interval;
  NorlenStats before;
  NorlenStats after;
  // The check's effect is seen by comparing the SinkRegistrations counter on both sides of the
  // call. If either reading fails, the check still runs but no reconnect is reported.
  const bool bBefore = ReadStats(&before);
  QZMCheckConnect();
  if (bBefore && ReadStats(&after) && after.SinkRegistrations > before.SinkRegistrations) {
    ++m_summary.nReconnects;
    ReconnectEvent event;
    event.dSeconds = Elapsed();
    event.nWallMs = WallClockMs();
    event.nRegistrations = after.SinkRegistrations;
    ToOutputs([&](MonitorOutput& output) { output.Reconnect(event); });
  }
}

void MonitorClient::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  if (m_bStopping) return;
  // An exception must not unwind through the system's dispatch code: stop the run instead.
  try {
    // The window's handler gets just two messages, so whatever is not WM_QZNOTIFY is taken as a
    // query's answer.
    if (nMessage == WM_QZNOTIFY) {
      OnNotify(wParam, lParam);
    } else {
      OnResult(wParam, lParam);
    }
  } catch (const std::exception& e) {
    m_failure = e.what();
    m_bStopping = true;
  }
}

void MonitorClient::OnNotify(WPARAM wParam, LPARAM lParam) {
  // Only a text arrives without a ring record; every other message names a slot to pull.
  if (wParam == NORLEN_KIND_TEXT) {
    OnText(lParam);
  } else {
    OnRecord(static_cast<int>(wParam), lParam);
  }
  // Counted after the outputs have seen the event, so with --count 3 the third notification is
  // still shown before the run stops. Answers to queries do not count towards the limit.
  ++m_summary.nNotifications;
  if (m_options.nCount != 0 && m_summary.nNotifications >= m_options.nCount) m_bStopping = true;
}

void MonitorClient::OnRecord(int nPostedKind, LPARAM lParam) {
  // Zeroed because a pull copies only the record's Length bytes (none for an unwritten slot).
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY] = {};
  int nKind = -1;  // stays -1 when the pull writes nothing
  QZMGetNotify(static_cast<int>(lParam), payload, &nKind);
  m_notify.dSeconds = Elapsed();
  m_notify.nWallMs = WallClockMs();
  // The posted kind and the pulled kind are both kept, since the slot may have been overwritten
  // between the post and the pull; RecordOutput compares them to detect that.
  m_notify.nPostedKind = nPostedKind;
  m_notify.nKind = nKind;
  m_notify.nSlot = static_cast<long>(lParam);
  DecodeRecord(nKind, payload, &m_notify);
  // These tests also guard the array index: perKind is reached only with a kind from 0 to
  // NORLEN_KIND_TEXT.
  if (nKind < 0) {
    ++m_summary.nRefused;
  } else if (nKind <= NORLEN_KIND_TEXT) {
    ++m_summary.perKind[nKind];
  } else {
    ++m_summary.nOtherKinds;
  }
  ToOutputs([&](MonitorOutput& output) { output.Notify(m_notify); });
}

void MonitorClient::OnText(LPARAM lParam) {
  const int nId = static_cast<int>(lParam);
  m_text.dSeconds = Elapsed();
  m_text.nWallMs = WallClockMs();
  m_text.nTextId = nId;
  // m_text is reused, so what the previous text left behind is reset here. A text with no positive
  // length is not taken, yet it is still counted and shown.
  m_text.pWhole = nullptr;
  m_text.nLength = QZMGetTextLength(nId);
  m_text.bTaken = false;
  m_text.bAbbreviated = false;
  m_text.preview.clear();
  if (m_text.nLength > 0) {
    const std::size_t nLength = static_cast<std::size_t>(m_text.nLength);
    // The buffer only grows, so it may be longer than the current text; nLength, not the buffer's
    // size, says how much is valid.
    if (m_textBuffer.size() < nLength) m_textBuffer.resize(nLength);
    m_text.bTaken = QZMTakeText(nId, m_textBuffer.data(), m_text.nLength) == 1;
    if (m_text.bTaken) {
      const std::size_t nShown = std::min(nLength, kTextPreviewBytes);
      m_text.preview.assign(reinterpret_cast<const char*>(m_textBuffer.data()), nShown);
      m_text.bAbbreviated = nShown < nLength;
      // Points into the reused buffer, so an output must finish with it during its Text call; the
      // next text overwrites it.
      m_text.pWhole = m_textBuffer.data();
    }
  }
  ++m_summary.perKind[NORLEN_KIND_TEXT];
  ToOutputs([&](MonitorOutput& output) { output.Text(m_text); });
}

void MonitorClient::OnResult(WPARAM wParam, LPARAM lParam) {
  // Both travel as 32-bit numbers; the casts undo the widening of the message parameters.
  const unsigned long nCookie = static_cast<uint32_t>(lParam);
  ResultEvent result;
  result.dSeconds = Elapsed();
  result.nWallMs = WallClockMs();
  result.nCookie = nCookie;
  // The cast through 32 bits restores the sign: a wParam of 0xFFFFFFFF becomes -1.
  result.nValue = static_cast<int32_t>(wParam);
  IMSGData* pData = nullptr;
  result.bFound = QZMGetInterfaceQuery(nCookie, &pData) == 1 && pData != nullptr;
  if (result.bFound) {
    result.chRebuild = pData->GetRebuild();
    result.nRecCount = pData->GetRecCount();
    result.nCount = pData->GetCount();
    result.nRecSize = pData->GetRecSize();
    std::memcpy(result.head, pData->GetHead(), sizeof(result.head));
    // The records have to be copied while the answer is still held, that is, before QZMRelease.
    ReadRecords(pData, &result);
    // The pointer is not touched after this: the result belongs to the library again.
    result.bReleased = QZMRelease(nCookie) == 1;
  }
  // The arrival of the message settles the query, even when its data could not be fetched. A
  // cookie that is not pending changes no count.
  const auto it = std::find(m_pendingCookies.begin(), m_pendingCookies.end(), nCookie);
  if (it != m_pendingCookies.end()) {
    m_pendingCookies.erase(it);
    ++m_summary.nQueriesAnswered;
  }
  ToOutputs([&](MonitorOutput& output) { output.Result(result); });
}

void MonitorClient::ReadRecords(IMSGData* pData, ResultEvent* pResult) {
  const int nCount = pResult->nCount;
  const int nRecSize = pResult->nRecSize;
  if (nCount <= 0 || nRecSize < 0) return;
  // Multiplied in 64 bits, because two int values can exceed 32: 100000 records of 50000 bytes
  // make 5000000000, which is then refused by the limit of 67108864.
  const uint64_t nTotal = static_cast<uint64_t>(nCount) * static_cast<uint64_t>(nRecSize);
  if (nTotal > kMaxRecordBytes) return;
  m_recordBuffer.resize(static_cast<std::size_t>(nTotal) + 1);  // never empty: data() is valid
  pResult->bRecordsRead =
      pData->GetRecords(m_recordBuffer.data(), static_cast<unsigned long>(nTotal)) == 1;
  if (!pResult->bRecordsRead) return;
  pResult->pAllRecords = m_recordBuffer.data();
  pResult->nShownRecords = std::min(nCount, kShownRecords);
  // The shown records are copied out, while pAllRecords refers to m_recordBuffer and lasts only
  // until the next answer is read.
  pResult->shownRecords.assign(
      m_recordBuffer.begin(),
      m_recordBuffer.begin() + static_cast<std::ptrdiff_t>(pResult->nShownRecords) * nRecSize);
}

// Measured on the steady clock, so a change of the system time does not disturb it.
double MonitorClient::Elapsed() const {
  return std::chrono::duration<double>(Clock::now() - m_start).count();
}
