// The engine's client-facing operations and its control interface. The library threads and
// the sink calls are in engine_worker.cpp.
#include "engine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/afx/except.h"

namespace plexom {

namespace {

// RefusedLocked and ExecReq read a status below zero as a refusal, so new codes here must be
// negative too; -9 is already taken by CCApplication for want of memory.
constexpr long kStatusBadArgument = -1;
constexpr long kStatusNotSubscribed = -2;
constexpr long kStatusBadSymbol = -3;

// Copies at most nSize-1 bytes and a NUL; returns the full length.
int CopyOut(const std::string& text, char* pBuffer, int nSize) {
  // A null buffer or a size of 0 skips the copy, so a caller can ask for the length alone. With
  // "ABCDEF" and nSize 4, three bytes and the NUL are written and 6 is returned; a result of nSize
  // or more means the text was cut.
  if (pBuffer != nullptr && nSize > 0) {
    const std::size_t nCopy = std::min(text.size(), static_cast<std::size_t>(nSize - 1));
    std::memcpy(pBuffer, text.data(), nCopy);
    pBuffer[nCopy] = '\0';
  }
  return static_cast<int>(text.size());
}

// Writes no NUL and no padding, so the field must be zeroed beforehand, as GetSymbol does. A name
// that is too long is cut to leave the last byte zero. nWidth must be at least 1, or nWidth - 1
// wraps round.
void CopyName(const std::string& name, char* pField, std::size_t nWidth) {
  const std::size_t nCopy = std::min(name.size(), nWidth - 1);
  std::memcpy(pField, name.data(), nCopy);
}

// A rate of 4 per second gives 250 ms. Zero or less gives a zero period instead of a division by
// zero.
Clock::duration PeriodFor(int nRate) {
  if (nRate <= 0) return Clock::duration::zero();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / nRate;
}

}  // namespace

// Starts no thread: the pool comes up when the first operation needs it. The engine's own random
// sequence is seeded from nSeed + 1, mixed, so it does not start from the number handed to the
// market.
Engine::Engine(const SimConfig& config)
    : m_config(config),
      m_period(PeriodFor(config.nRate)),
      m_market(config.symbols, config.nSeed),
      m_rng(Mix64(config.nSeed + 1)) {
  const Clock::time_point now = Clock::now();
  m_keepAliveDue = now + kKeepAliveInterval;
  m_textDue = now + std::chrono::milliseconds(m_rng.Between(1000, 3000));
  // The recording is read once, here, and the reports are passed on whether or not the load
  // succeeded. Its clock does not run until AddSink starts it.
  if (!config.replayPath.empty()) {
    std::vector<std::string> reports;
    m_bReplay = LoadReplay(config.replayPath, &m_replay, &reports);
    for (const std::string& line : reports) ReportSetting(line);
  }
}

// Counts before it looks at the script, so refused calls show in CallCount as well; call it once
// per operation. A scripted status of 0 or more is no refusal: the operation does its work and the
// status is given back at the end through Outcome.
bool Engine::RefusedLocked(Op op, long* pStatus) {
  m_script.Count(op);
  return m_script.Scripted(op, pStatus) && *pStatus < 0;
}

// The draw is below 1000, so the offset stays short of a full period: 250 ms and a draw of 400
// give 100 ms. A zero period gives no offset.
Clock::duration Engine::PhaseLocked() {
  // Spread the symbols over the period, so the feed is steady rather than in bursts.
  return m_period * m_rng.Below(1000) / 1000;
}

void Engine::SubscribeLocked(Symbol* pSymbol, Clock::time_point now) {
  // Subscribing again must not move nextDue, or a client that repeats the call would keep putting
  // off the symbol's next notification.
  if (pSymbol->bSubscribed) return;
  pSymbol->bSubscribed = true;
  pSymbol->nextDue = now + PhaseLocked();
  // With the feed off there is nothing to wake for; SetFeed gives every symbol a new due time when
  // it turns the feed on.
  if (m_bFeedOn) {
    EnsureStartedLocked();
    m_cvWork.notify_all();
  }
}

// Dropping the pending publications keeps an earlier UpdateData from surfacing after a later
// subscription. The buffered records stay, and SubscribeLocked sets a new due time.
void Engine::UnsubscribeLocked(Symbol* pSymbol) {
  pSymbol->bSubscribed = false;
  pSymbol->nPendingPublishes = 0;
}

long Engine::Load() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.Count(Op::kLoad);
  return m_script.Outcome(Op::kLoad, 0);
}

long Engine::AddSink(IIQZMsgNotify* pSink, long* pId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  if (RefusedLocked(Op::kAddNotifyInProc, &nStatus)) return nStatus;
  // Tested after the script, so a scripted refusal wins even over null arguments.
  if (pSink == nullptr || pId == nullptr) {
    return m_script.Outcome(Op::kAddNotifyInProc, kStatusBadArgument);
  }
  *pId = m_registry.Add(pSink);
  // Recorded times count from the first sink, so no step falls due before there is someone to
  // call. The flag keeps later sinks from restarting the clock.
  if (m_bReplay && !m_bReplayStarted) {
    m_bReplayStarted = true;
    m_replayStart = Clock::now();
  }
  EnsureStartedLocked();
  m_cvWork.notify_all();
  return m_script.Outcome(Op::kAddNotifyInProc, 0);
}

long Engine::MsgConnect(const std::string& id, long nMode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  // The arguments are noted before the refusal test, so LastArgs also shows those of a refused
  // call; the operations below keep the same order.
  m_script.SetLastArgs(Op::kMsgConnect, id, std::string(), nMode);
  if (RefusedLocked(Op::kMsgConnect, &nStatus)) return nStatus;
  const Clock::time_point now = Clock::now();
  // An identifier that matches no symbol still succeeds. All keys share one time, and the random
  // phase in SubscribeLocked spreads them.
  for (Symbol& symbol : m_market.Symbols()) {
    if (symbol.Id() == id) SubscribeLocked(&symbol, now);
  }
  return m_script.Outcome(Op::kMsgConnect, 0);
}

long Engine::AddMsg(const std::string& id, const std::string& key, long nMode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kAddMsg, id, key, nMode);
  if (RefusedLocked(Op::kAddMsg, &nStatus)) return nStatus;
  // Must come before Join, which would otherwise put a symbol without a name into the market.
  if (id.empty() || key.empty()) return m_script.Outcome(Op::kAddMsg, kStatusBadSymbol);
  SubscribeLocked(&m_market.Join(id, key), Clock::now());
  return m_script.Outcome(Op::kAddMsg, 0);
}

long Engine::MsgDisconnect(const std::string& id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kMsgDisconnect, id, std::string(), 0);
  if (RefusedLocked(Op::kMsgDisconnect, &nStatus)) return nStatus;
  bool bRemoved = false;
  // One subscribed key is enough for success: with three keys of which one is subscribed, the
  // result is 0, and a second call gives -2.
  for (Symbol& symbol : m_market.Symbols()) {
    if (symbol.Id() == id && symbol.bSubscribed) {
      UnsubscribeLocked(&symbol);
      bRemoved = true;
    }
  }
  return m_script.Outcome(Op::kMsgDisconnect, bRemoved ? 0 : kStatusNotSubscribed);
}

long Engine::RemoveMsg(const std::string& id, const std::string& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kRemoveMsg, id, key, 0);
  if (RefusedLocked(Op::kRemoveMsg, &nStatus)) return nStatus;
  Symbol* pSymbol = m_market.Find(id, key);
  // Read before UnsubscribeLocked clears the flag, because the status depends on the state before
  // the call.
  const bool bSubscribed = pSymbol != nullptr && pSymbol->bSubscribed;
  if (bSubscribed) UnsubscribeLocked(pSymbol);
  return m_script.Outcome(Op::kRemoveMsg, bSubscribed ? 0 : kStatusNotSubscribed);
}

long Engine::ClearBuffer(const std::string& id, const std::string& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kClearBuffer, id, key, 0);
  if (RefusedLocked(Op::kClearBuffer, &nStatus)) return nStatus;
  Symbol* pSymbol = m_market.Find(id, key);
  // Needs no subscription, and an unknown symbol is no error.
  if (pSymbol != nullptr) pSymbol->Clear();
  return m_script.Outcome(Op::kClearBuffer, 0);
}

long Engine::UpdateData(const std::string& id, const std::string& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kUpdateData, id, key, 0);
  if (RefusedLocked(Op::kUpdateData, &nStatus)) return nStatus;
  Symbol* pSymbol = m_market.Find(id, key);
  // A symbol that is unknown or not subscribed is passed over with status 0. Publications are
  // counted rather than flagged, so two quick calls leave two pending, and they are queued even
  // while the feed is off.
  if (pSymbol != nullptr && pSymbol->bSubscribed) {
    pSymbol->Refresh();
    ++pSymbol->nPendingPublishes;
    EnsureStartedLocked();
    m_cvWork.notify_all();
  }
  return m_script.Outcome(Op::kUpdateData, 0);
}

long Engine::GetSymbol(const std::string& id, const std::string& key,
                       std::unique_ptr<SnapshotData>* pSnapshot) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  m_script.SetLastArgs(Op::kGetSymbol, id, key, 0);
  if (RefusedLocked(Op::kGetSymbol, &nStatus)) return nStatus;
  const Symbol* pSymbol = m_market.Find(id, key);
  // A negative script has already returned above, so this finds only a status of 0 or more. Such a
  // status forces a snapshot even for an unknown or unsubscribed symbol.
  const bool bScripted = m_script.Scripted(Op::kGetSymbol, &nStatus);
  if (!bScripted && (pSymbol == nullptr || !pSymbol->bSubscribed)) return kStatusNotSubscribed;

  std::unique_ptr<SnapshotData> pData(new SnapshotData);
  // CopyName relies on these zeros for its terminator, and an unknown symbol keeps them as its
  // count, value and sequence.
  std::memset(&pData->header, 0, sizeof(pData->header));
  CopyName(id, pData->header.Id, sizeof(pData->header.Id));
  CopyName(key, pData->header.Key, sizeof(pData->header.Key));
  pData->header.RecSize = static_cast<int32_t>(sizeof(SymbolRecord));
  pData->header.ResetSeed = 1;  // a symbol the market does not know, given on a scripted status
  if (pSymbol != nullptr) {
    // Records and header are taken under the same lock, and Count comes from the copied vector, so
    // the snapshot agrees with itself.
    pSymbol->CopyRecords(&pData->records);
    pData->header.Count = static_cast<int32_t>(pData->records.size());
    pData->header.ResetSeed = pSymbol->ResetSeed();
    pData->header.LastValue = pSymbol->Value();
    pData->header.UpdateSeq = pSymbol->Seq();
  }
  *pSnapshot = std::move(pData);
  return m_script.Outcome(Op::kGetSymbol, 0);
}

long Engine::ExecReq(const std::string& text, unsigned long dwCookie) {
  // Parsed before the lock is taken: the lock guards only the engine's own state.
  ParsedRequest parsed;
  const bool bParsed = ParseRequest(text, &parsed);
  AnswerQuery query;
  const bool bUnderstood = bParsed && QueryFromRequest(parsed, &query);

  long nStatus = 0;
  bool bAnswerNow = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted directly instead of through RefusedLocked, because the request is recorded even when
    // a negative status is scripted; that status only suppresses the answer.
    m_script.Count(Op::kExecReq);
    m_bHasLastRequest = true;
    m_lastRequest = text;
    m_dwLastCookie = dwCookie;
    m_bLastParsed = bParsed;
    m_lastParsed = std::move(parsed);
    nStatus = m_script.Outcome(Op::kExecReq, 0);
    // The order sets the precedence: recording, answer within the call, delayed answer. The match
    // comes last in its condition because it uses up a recorded query. A query that the recording
    // does not match falls through to the other two.
    if (nStatus >= 0 && bUnderstood && m_bReplay && MatchReplayQueryLocked(query, dwCookie)) {
      // The recording answers it (or, when it recorded no answer, nothing does).
    } else if (nStatus >= 0 && bUnderstood && m_bAnswerInExecReq) {
      // Only noted here, since the call has to wait until the lock is released. This mode works
      // even with automatic answers turned off.
      bAnswerNow = true;
    } else if (nStatus >= 0 && m_bAutoAnswer && bUnderstood) {
      const Clock::time_point due = Clock::now() + std::chrono::milliseconds(m_nAnswerDelayMs);
      m_pending.push_back(PendingAnswer{dwCookie, due, std::move(query)});
      EnsureStartedLocked();
      m_cvWork.notify_all();
    }
  }
  // CallLatest waits for a library thread, which needs the lock to take the job, so calling it
  // inside the block above would deadlock. The wait also keeps the local block alive while the
  // sink reads it. Its result is dropped: without a sink, ExecReq still returns its own status.
  if (bAnswerNow) {
    // On a library thread, as every answer, while the caller is still inside this call.
    std::vector<unsigned char> block;
    SinkCall call;
    call.nSlot = kSlotReqNotify;
    call.nStatus = 0;
    call.dwCookie = dwCookie;
    call.nValue = BuildAnswerBlock(query, &block);
    call.pData = block.data();
    call.nLength = static_cast<unsigned long>(block.size());
    CallLatest(call);
  }
  return nStatus;
}

long Engine::CancelReq(unsigned long dwCookie) {
  std::lock_guard<std::mutex> lock(m_mutex);
  long nStatus = 0;
  if (RefusedLocked(Op::kCancelReq, &nStatus)) return nStatus;
  // Removes every pending answer with this cookie, should several requests share it; finding none
  // is still a success. Answers of a recording are not held in this list.
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [&](const PendingAnswer& p) { return p.dwCookie == dwCookie; }),
                  m_pending.end());
  return m_script.Outcome(Op::kCancelReq, 0);
}

// The cookie is ignored, so an answer still pending for it stays scheduled.
long Engine::ReleaseReq(unsigned long /*dwCookie*/) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.Count(Op::kReleaseReq);
  return m_script.Outcome(Op::kReleaseReq, 0);
}

long Engine::SnapshotCall(Op op) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.Count(op);
  return m_script.Outcome(op, 0);
}

// Registered sinks, the library threads and the market's symbols, including those AddMsg joined,
// stay; only their subscriptions end.
void Engine::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.Reset();
  for (Symbol& symbol : m_market.Symbols()) UnsubscribeLocked(&symbol);
  m_pending.clear();
  m_bHasLastRequest = false;
  m_lastRequest.clear();
  m_dwLastCookie = 0;
  m_bLastParsed = false;
  m_lastParsed = ParsedRequest();
  m_bAutoAnswer = true;
  m_nAnswerDelayMs = 10;
  m_bAnswerInExecReq = false;
  // A new engine starts with the feed on, but after a reset it stays off until SetFeed turns it
  // on.
  m_bFeedOn = false;
  m_bReplay = false;
  m_bReplayWaiting = false;
  m_replayHeld.clear();
  m_replayReady.clear();
}

bool Engine::MatchReplayQueryLocked(const AnswerQuery& query, unsigned long dwCookie) {
  for (ReplayQuery& recorded : m_replay.queries) {
    const AnswerQuery& q = recorded.query;
    // Each recorded query matches once, so a query sent twice takes the first equal recording and
    // then the next one.
    if (recorded.bMatched || q.bid != query.bid || q.key != query.key ||
        q.nTradeDate != query.nTradeDate || q.nResetSeed != query.nResetSeed ||
        q.nRecCount != query.nRecCount) {
      continue;
    }
    recorded.bMatched = true;
    recorded.dwLiveCookie = dwCookie;
    // Moves the answers that came due too early, keeping their order: with steps 3, 5 and 8 held
    // and 5 belonging to another query, 3 and 8 become ready and 5 stays. The comparison uses the
    // recorded cookie, which is why the live one is stored beside it.
    for (auto it = m_replayHeld.begin(); it != m_replayHeld.end();) {
      if (m_replay.steps[*it].dwRecordedCookie == recorded.dwRecordedCookie) {
        m_replayReady.push_back(*it);
        it = m_replayHeld.erase(it);
      } else {
        ++it;
      }
    }
    if (!m_replayReady.empty()) {
      EnsureStartedLocked();
      m_cvWork.notify_all();
    }
    // True even when no answer was held; ExecReq then makes no automatic answer.
    return true;
  }
  return false;
}

void Engine::SetStatus(const char* pszOp, long nStatus) {
  Op op;
  // An unknown name is ignored without a sign to the caller.
  if (!OpFromName(pszOp, &op)) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.SetStatus(op, nStatus);
}

void Engine::SetThrow(const char* pszOp, int nKind) {
  Op op;
  if (!OpFromName(pszOp, &op)) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.SetThrow(op, nKind);
}

int Engine::ThrowKindOf(Op op) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_script.ThrowKindOf(op);
}

long Engine::CallCount(const char* pszOp) {
  Op op;
  // An unknown name gives the same 0 as an operation that was never called.
  if (!OpFromName(pszOp, &op)) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_script.CallCount(op);
}

int Engine::SinkCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_registry.ActiveCount();
}

int Engine::LastRequest(char* pBuffer, int nSize, unsigned long* pCookie) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // -1 tells "no request yet" from an empty request, whose length is 0; the cookie is left
  // unwritten then.
  if (!m_bHasLastRequest) return -1;
  if (pCookie != nullptr) *pCookie = m_dwLastCookie;
  return CopyOut(m_lastRequest, pBuffer, nSize);
}

int Engine::LastRequestParam(int nIndex, char* pBuffer, int nSize) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A request that did not parse counts as having no parameters. A result of 0 is a parameter that
  // exists but is empty.
  if (!m_bHasLastRequest || !m_bLastParsed || nIndex < 0 ||
      static_cast<std::size_t>(nIndex) >= m_lastParsed.params.size()) {
    return -1;
  }
  return CopyOut(m_lastParsed.params[static_cast<std::size_t>(nIndex)], pBuffer, nSize);
}

int Engine::LastRequestCommand() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Command 0 is a real command, so its absence has to be -1.
  if (!m_bHasLastRequest || !m_bLastParsed) return -1;
  return static_cast<int>(m_lastParsed.nCommand);
}

void Engine::SetFeed(bool bOn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Repeating the current state leaves the schedule alone.
  if (bOn == m_bFeedOn) return;
  m_bFeedOn = bOn;
  if (!bOn) return;
  const Clock::time_point now = Clock::now();
  // Due times may have passed while the feed was off; new ones prevent a burst of overdue
  // notifications.
  for (Symbol& symbol : m_market.Symbols()) symbol.nextDue = now + PhaseLocked();
  m_keepAliveDue = now + kKeepAliveInterval;
  m_textDue = now + std::chrono::milliseconds(m_rng.Between(1000, 3000));
  EnsureStartedLocked();
  m_cvWork.notify_all();
}

int Engine::Symbols(char* pBuffer, int nSize) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return CopyOut(m_market.List(), pBuffer, nSize);
}

int Engine::LastArgs(const char* pszOp, char* pId, int nIdSize, char* pKey, int nKeySize,
                     long* pMode) {
  Op op;
  if (!OpFromName(pszOp, &op)) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  // The buffers are written even when the operation was never called; only the result tells the
  // two cases apart. An unknown name returns above and leaves them untouched.
  CopyOut(m_script.LastId(op), pId, nIdSize);
  CopyOut(m_script.LastKey(op), pKey, nKeySize);
  if (pMode != nullptr) *pMode = m_script.LastMode(op);
  return m_script.CallCount(op) > 0 ? 1 : 0;
}

void Engine::SetAutoAnswer(bool bOn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Read when a request arrives, so turning it off does not withdraw answers already pending.
  m_bAutoAnswer = bOn;
}

void Engine::SetAnswerInExecReq(bool bOn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bAnswerInExecReq = bOn;
}

void Engine::SetAnswerDelay(long nMilliseconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Negative delays become 0. Answers already pending keep the due time ExecReq gave them.
  m_nAnswerDelayMs = nMilliseconds > 0 ? nMilliseconds : 0;
}

void ThrowIfScripted(Op op) {
  int nKind = kNoThrow;
  try {
    // Only the kind is fetched inside the try; the scripted exception is thrown after it, or the
    // handlers here would swallow it. The lock is released by then as well.
    nKind = Engine::Get().ThrowKindOf(op);
  } catch (CException* e) {
    // MFC throws its exceptions by pointer, and the catcher has to free them with Delete.
    e->Delete();
  } catch (...) {
  }
  switch (nKind) {
    case kThrowFramework:
      // Does not return, so control cannot run on into the next case.
      AfxThrowMemoryException();
    case kThrowStandard:
      throw std::runtime_error("thrown as scripted by PlexomSim_SetThrow");
    default:
      return;
  }
}

}  // namespace plexom
