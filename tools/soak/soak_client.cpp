#include "soak_client.h"

#include <cstdio>
#include <cstring>

#include "plexom_sim.h"
#include "message_window.h"
#include "stamp.h"

namespace {

// Pauses that make the connection check register a fresh sink, spread over the run.
constexpr int kPauses = 7;
// Answers the soak lets wait at most; a query that falls due beyond them is skipped.
constexpr std::size_t kMaxOutstanding = 64;
constexpr auto kCheckInterval = std::chrono::milliseconds(10);
constexpr auto kDrainLimit = std::chrono::seconds(60);
constexpr int kTextBufferSize = 4096;
constexpr int kPumpBatch = 256;
constexpr int kMaxReports = 5;
// Every eighth text is left in the table, for the library to evict or drop with its sink.
constexpr uint64_t kLeaveEveryText = 8;
constexpr int kAnswerRecordSize = 16;
constexpr int kMaxRecCount = 4;

}  // namespace

SoakClient::SoakClient(const SoakOptions& options)
    : m_options(options), m_pulled(options.nNotifications), m_textBuffer(kTextBufferSize) {
  m_result.options = options;
  m_bQueries = options.nQueryIntervalMs > 0;
  m_outstanding.reserve(2 * kMaxOutstanding);
}

SoakResult SoakClient::Run() {
  MessageWindow window(
      [this](UINT nMessage, WPARAM wParam, LPARAM lParam) { OnMessage(nMessage, wParam, lParam); });
  if (window.Handle() == nullptr || !QZMInit(window.Handle(), 0, "norlen-soak", nullptr)) {
    return m_result;
  }
  m_pWindow = &window;
  m_result.bStarted = true;
  PlexomSim_Reset();  // no generated feed: every notification is one of the soak's tickets
  PlexomSim_SetAutoAnswer(1);

  const uint64_t nTotal = m_options.nNotifications;
  const auto start = Clock::now();
  m_nextQuery = start;
  m_nextCheck = start + kCheckInterval;
  {
    SenderPool pool(m_options.nThreads, nTotal);
    for (int nPart = 1; nPart <= kPauses + 1; ++nPart) {
      const uint64_t nGate = nTotal * static_cast<uint64_t>(nPart) / (kPauses + 1);
      pool.OpenUpTo(nGate);
      RunUpTo(pool, nGate);
      Drain();
      Sweep();
      if (nGate < nTotal) ForceReRegistration(pool);
    }
    pool.Join();
    m_result.sent = pool.Tally();
    m_result.nCompleted = pool.Completed();
  }
  m_result.dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  Sample(2, nTotal);
  m_result.stats = Stats();
  m_result.bStats = m_result.stats.cbSize != 0;
  m_pWindow = nullptr;
  QZMFini();
  return m_result;
}

void SoakClient::RunUpTo(const SenderPool& pool, uint64_t nGate) {
  const uint64_t nTotal = m_options.nNotifications;
  while (pool.Completed() < nGate) {
    const int nPumped = m_pWindow->Pump(kPumpBatch);
    const uint64_t nDone = pool.Completed();
    if (m_result.samples[0].nAt == 0 && nDone >= nTotal / 10) Sample(0, nDone);
    if (m_result.samples[1].nAt == 0 && nDone >= nTotal / 2) Sample(1, nDone);
    Tick(pool, Clock::now());
    if (nPumped == 0) Sleep(1);
  }
}

void SoakClient::Drain() {
  const bool bQueries = m_bQueries;
  m_bQueries = false;
  const auto deadline = Clock::now() + kDrainLimit;
  for (;;) {
    const NorlenStats stats = Stats();
    // Every answer is in and every post has been made (accepted or refused), and every message
    // that was accepted has been read: what is still outstanding lost its message to a full
    // queue, and its result waits in the store.
    if (stats.CompletionsAccepted == m_result.tally.nQueriesSent &&
        stats.Posted + stats.PostsFailed == PostsAttempted(stats) &&
        stats.Posted == m_result.tally.nMessages) {
      break;
    }
    if (Clock::now() > deadline) {
      ++m_result.tally.nDrainTimeouts;
      break;
    }
    if (m_pWindow->Pump(kPumpBatch) == 0) Sleep(1);
  }
  while (!m_outstanding.empty()) {
    ++m_result.tally.nAnswersUnannounced;
    TakeAnswer(m_outstanding.begin(), static_cast<WPARAM>(m_outstanding.begin()->second.RecCount));
  }
  m_bQueries = bQueries;
  m_nextQuery = Clock::now();
}

void SoakClient::Sweep() {
  for (int nSlot = 0; nSlot < NORLEN_RING_CAPACITY; ++nSlot) OnRecord(nSlot, true);
}

void SoakClient::ForceReRegistration(const SenderPool& pool) {
  const uint64_t nBefore = Stats().SinkRegistrations;
  // Whether or not the sink is marked active now, one of two checks in a row finds it idle.
  QZMCheckConnect();
  QZMCheckConnect();
  if (Stats().SinkRegistrations != nBefore + 1) ++m_result.tally.nRegistrationsWrong;
  ++m_result.tally.nForcedRegistrations;
  m_nActiveAtCheck = pool.CompletedActive();
}

void SoakClient::Tick(const SenderPool& pool, Clock::time_point now) {
  if (m_bQueries) {
    const auto interval = std::chrono::milliseconds(m_options.nQueryIntervalMs);
    // Queries that fell due while the loop was busy go out now, so the rate holds on average;
    // with the most answers outstanding, what is due is skipped.
    while (now >= m_nextQuery && m_outstanding.size() < kMaxOutstanding) {
      SendQuery();
      m_nextQuery += interval;
    }
    if (now >= m_nextQuery) m_nextQuery = now + interval;
  }
  if (now < m_nextCheck) return;
  m_nextCheck = now + kCheckInterval;
  // A sender has at most one call under way. So only when more calls than there are senders
  // have completed since the last check did one of them begin after it and mark the sink
  // active: this check then merely clears the mark and never registers a fresh sink.
  if (pool.CompletedActive() - m_nActiveAtCheck > static_cast<uint64_t>(m_options.nThreads)) {
    QZMCheckConnect();
    ++m_result.tally.nChecks;
    m_nActiveAtCheck = pool.CompletedActive();
  }
}

void SoakClient::SendQuery() {
  const uint64_t n = m_nQueryNumber++;
  MSGParamQuery param;
  std::memset(&param, 0, sizeof(param));
  std::memcpy(param.BID, "SOAK", 4);
  std::snprintf(param.Key, sizeof(param.Key), "Q%llu", static_cast<unsigned long long>(n));
  param.TradeDate = 20240101 + static_cast<int32_t>(n % 28);
  param.ResetSeed = static_cast<int32_t>(n % 2);
  param.RecCount = 1 + static_cast<int32_t>(n % kMaxRecCount);
  PlexomSim_SetAnswerDelay(static_cast<long>(n % 2));  // answers after 0 or 1 ms
  unsigned long cookie = 0;
  if (QZMQuery(&param, &cookie) != 1) {
    ++m_result.tally.nQueriesRefused;
    return;
  }
  ++m_result.tally.nQueriesSent;
  // The answer is a posted message, handled by this thread only after this returns.
  m_outstanding[cookie] = param;
}

void SoakClient::Sample(int nIndex, uint64_t nAt) {
  MemorySample& sample = m_result.samples[nIndex];
  sample.nAt = nAt;
  sample.bRead = ReadMemoryUsage(&sample.usage);
}

void SoakClient::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  ++m_result.tally.nMessages;
  if (nMessage == WM_QZREQNOTIFY) {
    OnAnswer(wParam, static_cast<unsigned long>(lParam));
  } else if (wParam == NORLEN_KIND_TEXT) {
    OnText(static_cast<int>(lParam));
  } else {
    OnRecord(static_cast<int>(lParam), false);
  }
}

void SoakClient::OnRecord(int nSlot, bool bSweep) {
  SoakTally& tally = m_result.tally;
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
  std::memset(payload, 0xA5, sizeof(payload));
  int nKind = -1;
  QZMGetNotify(nSlot, payload, &nKind);
  if (nKind == -1) {
    ++tally.nRefused;
    return;
  }
  if (nKind == 0 && payload[0] == 0xA5) {  // a slot never written: kind 0, no bytes
    if (!bSweep) ++tally.nEmpty;
    return;
  }
  StampId stamp;
  if (CheckRecord(kFeedMix, nKind, payload, m_options.nNotifications, &stamp) !=
      StampCheck::kWhole) {
    ++tally.nBroken;
    ReportBroken(nSlot, nKind, payload);
    return;
  }
  if (m_pulled.TestAndSet(stamp.nTicket)) {
    if (!bSweep) ++tally.nPulledAgain;
  } else if (bSweep) {
    ++tally.nSwept;
  } else {
    ++tally.nPulledFirst;
  }
}

void SoakClient::OnText(int nId) {
  SoakTally& tally = m_result.tally;
  if (++tally.nTextMessages % kLeaveEveryText == 0) {
    ++tally.nTextsLeft;
    return;
  }
  const int nLength = QZMGetTextLength(nId);
  if (nLength == 0) {
    ++tally.nTextsMissing;
    return;
  }
  if (nLength > kTextBufferSize || QZMTakeText(nId, m_textBuffer.data(), kTextBufferSize) != 1) {
    ++tally.nTextsBroken;
    return;
  }
  ++tally.nTextsTaken;
  StampId stamp;
  if (CheckText(kFeedMix, m_textBuffer.data(), nLength, m_options.nNotifications, &stamp) !=
      StampCheck::kWhole) {
    ++tally.nTextsBroken;
  }
}

void SoakClient::OnAnswer(WPARAM wParam, unsigned long cookie) {
  const auto it = m_outstanding.find(cookie);
  if (it == m_outstanding.end()) {
    ++m_result.tally.nAnswersBroken;
    return;
  }
  TakeAnswer(it, wParam);
}

void SoakClient::TakeAnswer(Outstanding::iterator it, WPARAM nValue) {
  SoakTally& tally = m_result.tally;
  const unsigned long cookie = it->first;
  IMSGData* pData = nullptr;
  const bool bWhole = QZMGetInterfaceQuery(cookie, &pData) == 1 && pData != nullptr &&
                      AnswerIsWhole(pData, nValue, it->second);
  if (QZMRelease(cookie) != 1) ++tally.nReleasesFailed;
  m_outstanding.erase(it);
  ++(bWhole ? tally.nAnswered : tally.nAnswersBroken);
}

bool SoakClient::AnswerIsWhole(IMSGData* pData, WPARAM nValue, const MSGParamQuery& param) {
  const int nRecords = param.RecCount;
  if (nValue != static_cast<WPARAM>(nRecords) || pData->GetValue() != nRecords ||
      pData->GetCount() != nRecords || pData->GetRecCount() != param.RecCount ||
      pData->GetRebuild() != (param.ResetSeed != 0 ? '1' : '0') ||
      pData->GetRecSize() != kAnswerRecordSize) {
    return false;
  }
  // The head is the BID and Key fields as the query carried them, zero-padded.
  if (std::memcmp(pData->GetHead(), &param, sizeof(param.BID) + sizeof(param.Key)) != 0) {
    return false;
  }
  unsigned char records[kAnswerRecordSize * kMaxRecCount];
  if (pData->GetRecords(records, static_cast<unsigned long>(kAnswerRecordSize * nRecords)) != 1) {
    return false;
  }
  for (int i = 0; i < nRecords; ++i) {
    int32_t head[2];
    std::memcpy(head, records + i * kAnswerRecordSize, sizeof(head));
    if (head[0] != i || head[1] != param.TradeDate) return false;
  }
  return true;
}

void SoakClient::ReportBroken(int nSlot, int nKind, const unsigned char* pPayload) {
  if (m_nReports++ >= kMaxReports) return;
  std::fprintf(stderr, "norlen-soak: slot %d holds a record of kind %d that no ticket sent:", nSlot,
               nKind);
  for (int i = 0; i < 32; ++i) std::fprintf(stderr, " %02x", pPayload[i]);
  std::fprintf(stderr, "\n");
}

NorlenStats SoakClient::Stats() {
  NorlenStats stats;
  ReadStats(&stats);
  return stats;
}
