// The engine's library threads: they take work under the lock (scripted calls, answers due,
// publications, the generated feed, keep-alives and texts), then call the sink without it.
#include <algorithm>
#include <atomic>

#include "engine.h"
#include "platform/module.h"

namespace plexom {

namespace {

// Library threads call sinks; a call made from one of them runs at once on that thread.
thread_local bool t_bLibraryThread = false;
// The registration this thread is calling into, so that a sink that unregisters itself
// during its own call is not waited for.
thread_local Registration* t_pCallingInto = nullptr;

std::atomic<Engine*> g_pEngine{nullptr};

// Stops and joins the threads when the library goes, unless its entry point has said that it
// is being unloaded: then (Windows) the loader lock is held and no thread can end. There the
// library was pinned when its first thread started, so this is the process's exit, and its
// threads are already gone.
struct EngineReaper {
  ~EngineReaper() {
    if (!ModuleIsUnloading()) Engine::ShutdownAtUnload();
  }
} g_reaper;

// At the process's exit threads may vanish in the middle of a call: nothing waits for them.
bool ProcessIsExiting() noexcept { return ModuleIsProcessExiting() || LoaderIsEndingProcess(); }

// The slots of generated symbol notifications, weighted: mostly values, now and then texts.
const int kFeedSlots[] = {1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 0, 0, 4, 4, 7, 7, 8, 10};

Clock::time_point NextDue(Clock::time_point due, Clock::duration period, Clock::time_point now) {
  due += period;
  // A thread that fell behind does not catch up in a burst.
  return due <= now ? now + period : due;
}

}  // namespace

Engine& Engine::Get() {
  static Engine* const s_pEngine = [] {
    Engine* pEngine = new Engine(ReadConfig());
    g_pEngine.store(pEngine);
    return pEngine;
  }();
  return *s_pEngine;
}

void Engine::ShutdownAtUnload() noexcept {
  Engine* pEngine = g_pEngine.load();
  if (pEngine != nullptr) pEngine->Shutdown();
}

bool Engine::EnsureStartedLocked() {
  if (m_bStop) return false;
  if (!m_threads.empty()) return true;
  ModulePinForProcess();
  try {
    for (int i = 0; i < m_config.nThreads; ++i) {
      m_threads.emplace_back([this] { WorkerMain(); });
    }
  } catch (...) {
    // Fewer threads than configured still work; none means no sink can be called.
  }
  return !m_threads.empty();
}

void Engine::Shutdown() noexcept {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
    for (Job* pJob = m_pJobHead; pJob != nullptr; pJob = pJob->pNext) pJob->bDone = true;
    m_pJobHead = m_pJobTail = nullptr;
    threads.swap(m_threads);
    m_cvWork.notify_all();
    m_cvDone.notify_all();
  }
  for (std::thread& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

void Engine::WorkerMain() noexcept {
  t_bLibraryThread = true;
  Scratch scratch;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_bStop) {
    Work work;
    bool bTaken = false;
    try {
      bTaken = TakeWorkLocked(Clock::now(), &work);
    } catch (...) {
      // Out of memory while taking work: try again at the next wake-up.
    }
    if (bTaken) {
      lock.unlock();
      const long nResult = Perform(&work, &scratch);
      lock.lock();
      FinishLocked(work, nResult);
      continue;
    }
    Clock::time_point wake;
    if (NextWakeLocked(&wake)) {
      m_cvWork.wait_until(lock, wake);
    } else {
      m_cvWork.wait(lock);
    }
  }
}

long Engine::CallLatest(const SinkCall& call) {
  Job job;
  job.call = call;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (t_bLibraryThread) {
    Work work;
    work.pJob = &job;
    work.pRegistration = AcquireLocked();
    lock.unlock();
    const long nResult =
        work.pRegistration != nullptr ? CallInto(work.pRegistration, call, &work.bThrew) : -1;
    lock.lock();
    FinishLocked(work, nResult);
    return nResult;
  }
  if (!EnsureStartedLocked()) return -1;
  if (m_pJobTail != nullptr) {
    m_pJobTail->pNext = &job;
  } else {
    m_pJobHead = &job;
  }
  m_pJobTail = &job;
  m_cvWork.notify_one();
  m_cvDone.wait(lock, [&job] { return job.bDone; });
  return job.nResult;
}

bool Engine::TakeWorkLocked(Clock::time_point now, Work* pWork) {
  if (m_pJobHead != nullptr) {
    pWork->kind = Work::Kind::kJob;
    pWork->pJob = m_pJobHead;
    m_pJobHead = m_pJobHead->pNext;
    if (m_pJobHead == nullptr) m_pJobTail = nullptr;
    pWork->pRegistration = AcquireLocked();
    return true;
  }
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (it->due > now) continue;
    pWork->kind = Work::Kind::kAnswer;
    pWork->dwCookie = it->dwCookie;
    pWork->query = std::move(it->query);
    m_pending.erase(it);
    pWork->pRegistration = AcquireLocked();
    return true;
  }
  for (Symbol& symbol : m_market.Symbols()) {
    if (symbol.nPendingPublishes <= 0) continue;
    --symbol.nPendingPublishes;
    pWork->kind = Work::Kind::kSymbol;
    pWork->pSymbol = &symbol;
    pWork->nSlot = 1;
    pWork->values = FeedValues{symbol.Value(), symbol.Volume(), symbol.Seq()};
    pWork->pRegistration = AcquireLocked();
    return true;
  }
  if (m_bReplay && TakeReplayLocked(now, pWork)) return true;
  return m_bFeedOn && TakeFeedLocked(now, pWork);
}

Clock::time_point Engine::ReplayDueLocked(const ReplayStep& step) const {
  if (m_config.dReplaySpeed <= 0) return m_replayStart;
  return m_replayStart + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(step.dSeconds / m_config.dReplaySpeed));
}

bool Engine::TakeReplayLocked(Clock::time_point now, Work* pWork) {
  if (!m_bReplayStarted || m_bReplayBusy) return false;
  const ReplayStep* pStep = nullptr;
  unsigned long dwCookie = 0;
  if (!m_replayReady.empty()) {
    pStep = &m_replay.steps[m_replayReady.front()];
    m_replayReady.erase(m_replayReady.begin());
  }
  while (pStep == nullptr && m_nReplayNext < m_replay.steps.size()) {
    const ReplayStep& next = m_replay.steps[m_nReplayNext];
    if (ReplayDueLocked(next) > now) return false;
    if (next.nSlot == kSlotReqNotify) {
      const auto recorded = std::find_if(
          m_replay.queries.begin(), m_replay.queries.end(),
          [&](const ReplayQuery& q) { return q.dwRecordedCookie == next.dwRecordedCookie; });
      if (recorded == m_replay.queries.end()) {
        ++m_nReplayNext;  // an answer to no recorded query: nothing can take it
        continue;
      }
      if (!recorded->bMatched) {
        // The client has not sent the query yet. Waiting for it a while keeps the recorded
        // order; after that the answer is held until the query comes, and the replay goes on.
        if (!m_bReplayWaiting) {
          m_bReplayWaiting = true;
          m_replayWaitSince = now;
        }
        if (now - m_replayWaitSince < kReplayAnswerWait) return false;
        m_bReplayWaiting = false;
        m_replayHeld.push_back(m_nReplayNext++);
        continue;
      }
      m_bReplayWaiting = false;
    }
    pStep = &next;
    ++m_nReplayNext;
  }
  if (pStep == nullptr) return false;
  if (pStep->nSlot == kSlotReqNotify) {
    for (const ReplayQuery& q : m_replay.queries) {
      if (q.bMatched && q.dwRecordedCookie == pStep->dwRecordedCookie) dwCookie = q.dwLiveCookie;
    }
  }
  pWork->kind = Work::Kind::kReplay;
  pWork->pStep = pStep;
  pWork->dwCookie = dwCookie;
  if (pStep->nSlot == 9 && pStep->bNumberTexts) {
    m_nReplayTextNumber = m_nReplayTextNumber < 0x7FFFFFFF ? m_nReplayTextNumber + 1 : 1;
    pWork->nTextNumber = m_nReplayTextNumber;
  }
  m_bReplayBusy = true;
  pWork->pRegistration = AcquireLocked();
  return true;
}

bool Engine::TakeFeedLocked(Clock::time_point now, Work* pWork) {
  // A replay stands in for the generated symbol notifications and texts.
  if (m_period > Clock::duration::zero() && !m_bReplay) {
    for (Symbol& symbol : m_market.Symbols()) {
      if (!symbol.bSubscribed || symbol.nextDue > now) continue;
      symbol.nextDue = NextDue(symbol.nextDue, m_period, now);
      symbol.Step();
      Rng& rng = symbol.Random();
      pWork->kind = Work::Kind::kSymbol;
      pWork->pSymbol = &symbol;
      pWork->nSlot = kFeedSlots[rng.Below(sizeof(kFeedSlots) / sizeof(kFeedSlots[0]))];
      pWork->values = FeedValues{symbol.Value(), symbol.Volume(), symbol.Seq()};
      pWork->pRegistration = AcquireLocked();
      return true;
    }
  }
  if (m_keepAliveDue <= now) {
    m_keepAliveDue = NextDue(m_keepAliveDue, kKeepAliveInterval, now);
    pWork->kind = Work::Kind::kKeepAlive;
    pWork->pRegistration = AcquireLocked();
    return true;
  }
  if (m_textDue <= now && !m_bReplay) {
    m_textDue = now + std::chrono::milliseconds(m_rng.Between(1000, 3000));
    int nSubscribed = 0;
    for (const Symbol& symbol : m_market.Symbols()) nSubscribed += symbol.bSubscribed ? 1 : 0;
    if (nSubscribed == 0) return false;
    int nChosen = m_rng.Below(nSubscribed);
    for (Symbol& symbol : m_market.Symbols()) {
      if (symbol.bSubscribed && nChosen-- == 0) pWork->pSymbol = &symbol;
    }
    pWork->kind = Work::Kind::kText;
    pWork->nTextSeed = m_rng.Next();
    pWork->nTextLength = m_rng.Between(40, 300);
    m_nTextNumber = m_nTextNumber < 0x7FFFFFFF ? m_nTextNumber + 1 : 1;
    pWork->nTextNumber = m_nTextNumber;
    pWork->pRegistration = AcquireLocked();
    return true;
  }
  return false;
}

bool Engine::NextWakeLocked(Clock::time_point* pWake) const {
  bool bAny = false;
  const auto Consider = [&](Clock::time_point due) {
    if (!bAny || due < *pWake) *pWake = due;
    bAny = true;
  };
  for (const PendingAnswer& pending : m_pending) Consider(pending.due);
  if (m_bReplay && m_bReplayStarted && !m_bReplayBusy) {
    if (!m_replayReady.empty()) {
      Consider(Clock::now());
    } else if (m_bReplayWaiting) {
      Consider(m_replayWaitSince + kReplayAnswerWait);
    } else if (m_nReplayNext < m_replay.steps.size()) {
      Consider(ReplayDueLocked(m_replay.steps[m_nReplayNext]));
    }
  }
  if (m_bFeedOn) {
    Consider(m_keepAliveDue);
    bool bSubscribed = false;
    for (const Symbol& symbol : m_market.Symbols()) {
      if (!symbol.bSubscribed || m_bReplay) continue;
      bSubscribed = true;
      if (m_period > Clock::duration::zero()) Consider(symbol.nextDue);
    }
    if (bSubscribed) Consider(m_textDue);
  }
  return bAny;
}

long Engine::Perform(Work* pWork, Scratch* pScratch) noexcept {
  if (pWork->pRegistration == nullptr) return -1;
  SinkCall call;
  try {
    switch (pWork->kind) {
      case Work::Kind::kJob:
        return CallInto(pWork->pRegistration, pWork->pJob->call, &pWork->bThrew);
      case Work::Kind::kAnswer: {
        const int32_t nRecords = BuildAnswerBlock(pWork->query, &pScratch->block);
        call.nSlot = kSlotReqNotify;
        call.nStatus = 0;
        call.dwCookie = pWork->dwCookie;
        call.nValue = nRecords;
        call.pData = pScratch->block.data();
        call.nLength = static_cast<unsigned long>(pScratch->block.size());
        break;
      }
      case Work::Kind::kSymbol: {
        const Symbol& symbol = *pWork->pSymbol;
        const FeedValues& values = pWork->values;
        call.nSlot = pWork->nSlot;
        call.pText[0] = &symbol.IdText();
        call.pText[1] = &symbol.KeyText();
        if (FormatSymbolText(call.nSlot, symbol.Key(), values, pScratch->szText) > 0) {
          pScratch->text = pScratch->szText;
          call.pText[2] = &pScratch->text;
        }
        const bool bVolume = call.nSlot == 2;
        const bool bSeq = call.nSlot == 4;
        call.nInt[0] = bVolume ? values.nVolume : bSeq ? values.nSeq : values.nValue;
        call.nInt[1] = values.nVolume;
        break;
      }
      case Work::Kind::kKeepAlive:
        call.nSlot = 5;
        break;
      case Work::Kind::kReplay: {
        const ReplayStep& step = *pWork->pStep;
        call.nSlot = step.nSlot;
        for (int i = 0; i < 3; ++i) call.pText[i] = &step.texts[i];
        call.nInt[0] = step.bNumberTexts ? pWork->nTextNumber : step.ints[0];
        call.nInt[1] = step.ints[1];
        if (step.nSlot == kSlotReqNotify) {
          // The sink takes the block as writable bytes: it gets a copy.
          pScratch->block = step.block;
          call.nStatus = step.nStatus;
          call.dwCookie = pWork->dwCookie;
          call.nValue = step.nValue;
          call.pData = pScratch->block.data();
          call.nLength = static_cast<unsigned long>(pScratch->block.size());
        }
        break;
      }
      case Work::Kind::kText: {
        const int nLength = FormatNewsText(pWork->pSymbol->Id(), pWork->pSymbol->Key(),
                                           pWork->nTextSeed, pWork->nTextLength, pScratch->szText);
        pScratch->text = pScratch->szText;
        call.nSlot = 9;
        call.pText[0] = &pScratch->text;
        call.nInt[0] = pWork->nTextNumber;
        call.nInt[1] = nLength;
        break;
      }
    }
  } catch (...) {
    return -1;  // a text that could not be held: this notification is skipped
  }
  return CallInto(pWork->pRegistration, call, &pWork->bThrew);
}

long Engine::CallInto(Registration* pRegistration, const SinkCall& call, bool* pThrew) noexcept {
  t_pCallingInto = pRegistration;
  const long nResult = CallSink(pRegistration->pSink, call, pThrew);
  t_pCallingInto = nullptr;
  return nResult;
}

void Engine::FinishLocked(const Work& work, long nResult) {
  if (work.bThrew) m_script.Count(Op::kSinkExceptions);
  if (work.kind == Work::Kind::kReplay) {
    m_bReplayBusy = false;
    m_cvWork.notify_all();  // the next replayed call may be due already
  }
  if (work.pRegistration != nullptr) ReleaseLocked(work.pRegistration);
  if (work.kind == Work::Kind::kJob && work.pJob != nullptr) {
    work.pJob->nResult = nResult;
    work.pJob->bDone = true;
    m_cvDone.notify_all();
  }
}

Registration* Engine::AcquireLocked() {
  Registration* pRegistration = m_registry.Latest();
  if (pRegistration != nullptr) ++pRegistration->nInFlight;
  return pRegistration;
}

void Engine::ReleaseLocked(Registration* pRegistration) {
  --pRegistration->nInFlight;
  if (!pRegistration->bRemoved || pRegistration->nInFlight > 0) return;
  if (pRegistration->bEraseWhenIdle) {
    m_registry.Erase(pRegistration);
  } else {
    m_cvDone.notify_all();  // its remover is waiting
  }
}

long Engine::RemoveSink(long nId) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_script.Count(Op::kRemoveNotifyInProc);
  Registration* pRegistration = m_registry.FindActive(nId);
  if (pRegistration == nullptr) return m_script.Outcome(Op::kRemoveNotifyInProc, -1);
  pRegistration->bRemoved = true;
  // A sink that unregisters itself from inside one of its calls has that call under way.
  const int nOwn = t_pCallingInto == pRegistration ? 1 : 0;
  if (!ProcessIsExiting()) {
    m_cvDone.wait(lock, [&] { return pRegistration->nInFlight <= nOwn; });
  }
  if (pRegistration->nInFlight == 0) {
    m_registry.Erase(pRegistration);
  } else {
    pRegistration->bEraseWhenIdle = true;
  }
  return m_script.Outcome(Op::kRemoveNotifyInProc, 0);
}

}  // namespace plexom
