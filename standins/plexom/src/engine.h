// The simulated messaging library: one engine per process, shared by every CCApplication.
// It owns the market, the registered sinks, the scripted behaviour and a small pool of library
// threads, which make every call into a sink: scripted notifications, the generated feed,
// keep-alives and the automatic answers to queries.
//
// Every public operation is thread-safe. One lock guards all state; it is never held while a
// sink is called, so sink calls run concurrently on different library threads.
#ifndef PLEXOM_ENGINE_H_
#define PLEXOM_ENGINE_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "answer_block.h"
#include "feed_text.h"
#include "market.h"
#include "registry.h"
#include "replay.h"
#include "request_text.h"
#include "rng.h"
#include "script.h"
#include "sim_config.h"
#include "sink_call.h"
#include "snapshot.h"

namespace plexom {

// Keep-alives go out this often while the feed is on, whether anything is subscribed or not.
constexpr auto kKeepAliveInterval = std::chrono::milliseconds(500);

// How long a replay waits at a recorded answer for the client to send its query before it goes
// on without it (the answer then follows the query whenever that comes).
constexpr auto kReplayAnswerWait = std::chrono::seconds(2);

class Engine {
 public:
  // The engine, made on first use from the environment's settings (so never under the loader
  // lock). Throws CMemoryException* or std::bad_alloc when it cannot be made.
  static Engine& Get();
  // Stops and joins the library threads of the engine, if it was made. Only as the library
  // unloads.
  static void ShutdownAtUnload() noexcept;

  explicit Engine(const SimConfig& config);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The CCApplication operations. Each counts its call and returns the scripted status when
  // one is set; a scripted negative status means the operation does nothing, except for
  // RemoveSink, which always unregisters. Without a scripted status: 0, or a negative status
  // for what the operation refuses. They throw CMemoryException* or std::bad_alloc only when
  // memory runs out. Any client thread.
  long Load();
  // Registers the sink and writes its number; starts the library threads.
  long AddSink(IIQZMsgNotify* pSink, long* pId);
  // Unregisters; returns when no call into the sink is under way (the caller's own call into
  // it excepted). -1 for an unknown number.
  long RemoveSink(long nId);
  // Subscribes every market key of the identifier.
  long MsgConnect(const std::string& id, long nMode);
  // Subscribes one symbol; an unknown one joins the market. -3 for an empty identifier or key.
  long AddMsg(const std::string& id, const std::string& key, long nMode);
  // Take out every key of the identifier or one symbol; -2 when nothing of it is subscribed.
  long MsgDisconnect(const std::string& id);
  long RemoveMsg(const std::string& id, const std::string& key);
  // Empties the symbol's buffer and changes its reset seed.
  long ClearBuffer(const std::string& id, const std::string& key);
  // Buffers the subscribed symbol's state as a new record and publishes it through OnNotify1.
  long UpdateData(const std::string& id, const std::string& key);
  // A copy of the symbol in *pSnapshot; -2 (and none) for a symbol that is not subscribed.
  long GetSymbol(const std::string& id, const std::string& key,
                 std::unique_ptr<SnapshotData>* pSnapshot);
  // Records the text and cookie; answers an understood query later on a library thread, or,
  // when told to, on a library thread before it returns.
  long ExecReq(const std::string& text, unsigned long dwCookie);
  // Drops a pending automatic answer of the cookie.
  long CancelReq(unsigned long dwCookie);
  long ReleaseReq(unsigned long dwCookie);
  // A CCMsgSymbol getter: counted, the scripted status or 0.
  long SnapshotCall(Op op);

  // The control interface of plexom_sim.h; see there. Any thread.
  void Reset();
  void SetStatus(const char* pszOp, long nStatus);
  void SetThrow(const char* pszOp, int nKind);
  // The kind of exception that op is scripted to throw now (kNoThrow when none).
  int ThrowKindOf(Op op);
  long CallCount(const char* pszOp);
  int SinkCount();
  // Runs the call on a library thread into the most recently registered sink and waits;
  // -1 without a sink.
  long CallLatest(const SinkCall& call);
  int LastRequest(char* pBuffer, int nSize, unsigned long* pCookie);
  int LastRequestParam(int nIndex, char* pBuffer, int nSize);
  int LastRequestCommand();
  void SetFeed(bool bOn);
  int Symbols(char* pBuffer, int nSize);
  int LastArgs(const char* pszOp, char* pId, int nIdSize, char* pKey, int nKeySize, long* pMode);
  void SetAutoAnswer(bool bOn);
  void SetAnswerDelay(long nMilliseconds);
  void SetAnswerInExecReq(bool bOn);

 private:
  // A call waiting for a library thread; lives on its caller's stack until done.
  struct Job {
    SinkCall call;
    long nResult = -1;
    bool bDone = false;
    Job* pNext = nullptr;
  };
  struct PendingAnswer {
    unsigned long dwCookie;
    Clock::time_point due;
    AnswerQuery query;
  };
  // One unit of work that a library thread took under the lock and performs without it.
  struct Work {
    enum class Kind { kJob, kAnswer, kSymbol, kKeepAlive, kText, kReplay } kind = Kind::kJob;
    Registration* pRegistration = nullptr;  // the sink to call; null: none registered
    Job* pJob = nullptr;
    unsigned long dwCookie = 0;
    AnswerQuery query;
    const Symbol* pSymbol = nullptr;
    int nSlot = 0;
    FeedValues values = {0, 0, 0};
    uint64_t nTextSeed = 0;
    int nTextLength = 0;
    int nTextNumber = 0;
    const ReplayStep* pStep = nullptr;  // kReplay
    bool bThrew = false;
  };
  // What a library thread reuses from one call to the next, so a generated notification
  // allocates nothing once the buffers have grown.
  struct Scratch {
    CString text;
    char szText[kFeedTextSize];
    std::vector<unsigned char> block;
  };

  // The helpers below run with m_mutex held (the Locked ones) or are noted otherwise.

  // Counts op; true (with the status) when a negative status is scripted for it.
  bool RefusedLocked(Op op, long* pStatus);
  // Puts the symbol in the book and schedules its first generated notification.
  void SubscribeLocked(Symbol* pSymbol, Clock::time_point now);
  // Takes the symbol out of the book, with its unsent publications.
  void UnsubscribeLocked(Symbol* pSymbol);
  // A random offset within one feed period.
  Clock::duration PhaseLocked();

  // Library threads (engine_worker.cpp).
  // Starts the pool on first need and pins the module; false when no thread can run.
  bool EnsureStartedLocked();
  // Stops the pool and joins it; queued calls return -1. Takes the lock itself.
  void Shutdown() noexcept;
  // One library thread's loop. Takes the lock itself.
  void WorkerMain() noexcept;
  // Takes the most urgent work that is due, with its sink acquired; false when none is.
  bool TakeWorkLocked(Clock::time_point now, Work* pWork);
  bool TakeFeedLocked(Clock::time_point now, Work* pWork);
  // The next replayed call when it is due and no other is under way (replayed calls keep the
  // recorded order, so they run one at a time).
  bool TakeReplayLocked(Clock::time_point now, Work* pWork);
  Clock::time_point ReplayDueLocked(const ReplayStep& step) const;
  // A query of this run that a recorded query matches takes the recorded answer; false when no
  // recorded query is left to match it.
  bool MatchReplayQueryLocked(const AnswerQuery& query, unsigned long dwCookie);
  // When the next timed work falls due; false when nothing is scheduled.
  bool NextWakeLocked(Clock::time_point* pWake) const;
  // Builds the call for the work and makes it, without the lock; -1 without a sink.
  long Perform(Work* pWork, Scratch* pScratch) noexcept;
  // Releases the work's sink, counts a sink exception and completes a waiting job.
  void FinishLocked(const Work& work, long nResult);
  // The most recent sink with one more call under way, or null.
  Registration* AcquireLocked();
  // One call fewer under way; wakes its remover when it was the last.
  void ReleaseLocked(Registration* pRegistration);
  // The guarded sink call, without the lock, marking this thread as calling into it.
  long CallInto(Registration* pRegistration, const SinkCall& call, bool* pThrew) noexcept;

  const SimConfig m_config;
  const Clock::duration m_period;  // between generated notifications of one symbol

  std::mutex m_mutex;
  std::condition_variable m_cvWork;  // work arrived or the schedule changed
  std::condition_variable m_cvDone;  // a job finished or a removed sink went idle
  std::vector<std::thread> m_threads;
  bool m_bStop = false;
  Job* m_pJobHead = nullptr;
  Job* m_pJobTail = nullptr;

  Script m_script;
  Market m_market;
  Registry m_registry;
  Rng m_rng;

  bool m_bFeedOn = true;
  Clock::time_point m_keepAliveDue;
  Clock::time_point m_textDue;
  int m_nTextNumber = 0;

  bool m_bAutoAnswer = true;
  long m_nAnswerDelayMs = 10;
  bool m_bAnswerInExecReq = false;
  std::vector<PendingAnswer> m_pending;

  // The replay (PLEXOM_SIM_REPLAY): it starts with the first sink registered and replaces the
  // generated symbol notifications and texts; keep-alives go on.
  bool m_bReplay = false;
  bool m_bReplayStarted = false;
  bool m_bReplayBusy = false;  // a replayed call is under way
  Clock::time_point m_replayStart;
  ReplayScript m_replay;
  std::size_t m_nReplayNext = 0;           // the next step to take
  bool m_bReplayWaiting = false;           // the next step is an answer whose query has not come
  Clock::time_point m_replayWaitSince;     // when that wait began
  std::vector<std::size_t> m_replayHeld;   // answers that came due before their query
  std::vector<std::size_t> m_replayReady;  // answers whose query has come since
  int m_nReplayTextNumber = 0;

  bool m_bHasLastRequest = false;
  std::string m_lastRequest;
  unsigned long m_dwLastCookie = 0;
  bool m_bLastParsed = false;
  ParsedRequest m_lastParsed;
};

// Throws what op is scripted to throw (PlexomSim_SetThrow): CMemoryException* or
// std::runtime_error. Returns when nothing is scripted, or when the engine cannot be had. The
// first statement of each member that a test may make throw. Any client thread.
void ThrowIfScripted(Op op);

}  // namespace plexom

#endif  // PLEXOM_ENGINE_H_
