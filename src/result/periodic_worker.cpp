#include "result/periodic_worker.h"

#include <new>

#include "platform/afx.h"
#include "platform/guarded.h"

struct CPeriodicWorker::CControl {
  CControl(IPeriodicTask* pTaskIn, const std::atomic<uint32_t>* pIntervalIn) noexcept
      : pTask(pTaskIn), pInterval(pIntervalIn) {}

  // Drops one reference; the last one frees the block.
  void Release() noexcept {
    if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // Stop's side: once this returns, the thread begins no call on the task and reads nothing
  // of the worker.
  void Abandon() noexcept {
    CSingleLock lock(&cs);
    bAbandoned = true;
  }

  // The thread's side, before each call on the task: false once abandoned. Deciding under the
  // same lock as Abandon closes the gap between a call's return and the next call.
  bool MayCall() noexcept {
    CSingleLock lock(&cs);
    return !bAbandoned;
  }

  // Like MayCall, before a wait; also reads the worker's interval, which is safe only while
  // the worker has not let go of the thread.
  bool MayWait(uint32_t* pnInterval) noexcept {
    CSingleLock lock(&cs);
    if (bAbandoned) return false;
    *pnInterval = pInterval->load(std::memory_order_relaxed);
    return true;
  }

  IPeriodicTask* const pTask;
  const std::atomic<uint32_t>* const pInterval;  // the worker's m_nInterval
  CEvent evStop;                                 // auto-reset; set by Stop
  CCriticalSection cs;
  bool bAbandoned NL_GUARDED_BY(cs) = false;
  std::atomic<int> nRefs{2};  // the worker's and the thread's
};

namespace {

// Calls one operation of the task; an exception becomes nOnThrow.
int CallTask(IPeriodicTask* pTask, int (IPeriodicTask::*pfnCall)(), int nOnThrow) noexcept {
  return Guarded(nOnThrow, [&] { return (pTask->*pfnCall)(); });
}

}  // namespace

CPeriodicWorker::CPeriodicWorker(IPeriodicTask* pTask, int nPriority) noexcept
    : m_nInterval(1000),
      m_nGracePeriod(5000),
      m_pTask(pTask),
      m_hThread(nullptr),
      m_pControl(nullptr),
      m_nPriority(nPriority) {}

CPeriodicWorker::~CPeriodicWorker() { Stop(); }

int CPeriodicWorker::Start() noexcept {
  if (m_hThread != nullptr) return 1;
  // A fresh block per thread also means a fresh stop event: no signal from an earlier Stop
  // can end the new loop.
  auto* pControl = new (std::nothrow) CControl(m_pTask, &m_nInterval);
  if (pControl == nullptr) return 0;
  CWinThread* pThread =
      AfxBeginThread(&CPeriodicWorker::ThreadProc, pControl, m_nPriority, 0, kCreateSuspended);
  if (pThread == nullptr) {
    delete pControl;
    return 0;
  }
  if (pThread->ResumeThread() == 0xFFFFFFFFu) {
    // A thread that was never let go runs nothing of ours when its object goes.
    delete pThread;
    delete pControl;
    return 0;
  }
  m_hThread = pThread;
  m_pControl = pControl;
  return 1;
}

void CPeriodicWorker::Stop() noexcept {
  if (m_hThread == nullptr) return;
  m_pControl->evStop.SetEvent();
  // Whether the thread overran or the wait itself failed, abandoning is safe: a thread that
  // has ended looks at nothing any more.
  if (m_hThread->Wait(m_nGracePeriod) != kWaitObject0) m_pControl->Abandon();
  delete m_hThread;
  m_hThread = nullptr;
  m_pControl->Release();
  m_pControl = nullptr;
}

unsigned CPeriodicWorker::ThreadProc(void* pParam) noexcept {
  auto* pControl = static_cast<CControl*>(pParam);
  Run(pControl);
  pControl->Release();
  return 0;
}

void CPeriodicWorker::Run(CControl* pControl) noexcept {
  IPeriodicTask* const pTask = pControl->pTask;
  if (!pControl->MayCall() || CallTask(pTask, &IPeriodicTask::OnStart, -1) < 0) return;
  for (;;) {
    uint32_t nInterval = 0;
    if (!pControl->MayWait(&nInterval)) return;
    // Signalled or failed: either way the loop ends.
    if (pControl->evStop.Wait(nInterval) != kWaitTimeout) break;
    if (!pControl->MayCall()) return;
    // A tick that throws counts as a tick that succeeded.
    if (CallTask(pTask, &IPeriodicTask::OnTick, 0) < 0) break;
  }
  if (!pControl->MayCall()) return;
  CallTask(pTask, &IPeriodicTask::OnStop, 0);
}
