// A thread that runs one task at a fixed pause: start once, tick after every interval, stop
// once at the end.
#ifndef NORLEN_RESULT_PERIODIC_WORKER_H_
#define NORLEN_RESULT_PERIODIC_WORKER_H_

#include <atomic>
#include <cstdint>

#include "platform/afx/afxthread.h"
#include "result/periodic_task.h"

// Runs pTask on a thread of its own: OnStart, then OnTick each time m_nInterval ms have passed
// since the end of the previous tick, then OnStop. The loop ends when Stop is called, or when
// OnStart or OnTick fails. No exception leaves the thread: one from OnStart counts as failure,
// one from OnTick as success, one from OnStop is dropped.
//
// The owner's thread constructs the worker and calls Start, Stop and the destructor; these are
// never called at the same time. The task is not owned and must outlive the worker, except as
// Stop describes for a thread that overran.
class CPeriodicWorker {
 public:
  // Starts nothing. nPriority is a thread priority (kThreadPriority*).
  CPeriodicWorker(IPeriodicTask* pTask, int nPriority) noexcept;
  CPeriodicWorker(const CPeriodicWorker&) = delete;
  CPeriodicWorker& operator=(const CPeriodicWorker&) = delete;
  // Stops the thread (see Stop).
  virtual ~CPeriodicWorker();

  // Starts the thread. Returns 1 when it runs, also when it was running or had finished on its
  // own and has not been stopped since (nothing is done then); 0 when no thread could be made.
  int Start() noexcept;
  // Signals the loop to end and waits for the thread at most m_nGracePeriod ms; a tick that is
  // running then completes first and OnStop follows. When the thread does not end in time,
  // Stop returns all the same: the thread finishes the call on the task that it is in (or had
  // just decided on when time ran out), begins no other call, no longer touches this worker,
  // and ends by itself. The task's owner must tolerate that one call running on (the query
  // store does). Without a thread, does nothing. Afterwards the worker is idle and may be
  // started again.
  void Stop() noexcept;

  // The thread's entry; pParam is what Start passes. Returns 0, the thread's exit code.
  static unsigned ThreadProc(void* pParam) noexcept;

  // The running thread, owned by the worker; null while idle. For the owner's thread only.
  CWinThread* GetThread() const noexcept { return m_hThread; }
  // The thread priority the worker starts its thread with (kThreadPriority*).
  int GetPriority() const noexcept { return m_nPriority; }

  // Pause in ms between the end of one tick and the next; 1000 at construction. The owner may
  // change it at any time; the loop reads it before every wait.
  std::atomic<uint32_t> m_nInterval;
  // How long Stop waits for the thread, in ms; 5000 at construction. Owner's thread only.
  uint32_t m_nGracePeriod;

 private:
  // What the worker and its thread share; freed by whichever lets go last, so that a thread
  // that overran never depends on the worker.
  struct CControl;

  // The loop, on the worker's thread.
  static void Run(CControl* pControl) noexcept;

  IPeriodicTask* const m_pTask;
  CWinThread* m_hThread;
  CControl* m_pControl;  // one reference; null while idle
  const int m_nPriority;
};

#endif  // NORLEN_RESULT_PERIODIC_WORKER_H_
