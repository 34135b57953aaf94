#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/afx/afxmt.h"
#include "platform/afx/afxthread.h"

// Shared by the thread object and the thread itself; the last of the two to let go frees it,
// so deleting the object of a running thread leaves the thread everything it needs.
struct CWinThread::State {
  State(AFX_THREADPROC pfn, void* pParam, bool bSuspended)
      : pfnThreadProc(pfn), pThreadParam(pParam), nSuspendCount(bSuspended ? 1 : 0) {}

  // Drops one reference; frees the state with the last.
  void Release() noexcept {
    if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // The thread's body: waits at the start gate, runs the function unless the object was
  // deleted before the thread was ever resumed, then publishes the exit code. It returns into
  // the C library, so once the thread is joined no code of this module runs on it.
  static void* Entry(void* pParam) {
    auto* pState = static_cast<State*>(pParam);
    bool bRun;
    {
      std::unique_lock<std::mutex> lock(pState->mutex);
      pState->cond.wait(lock,
                        [pState] { return pState->nSuspendCount == 0 || pState->bAbandoned; });
      bRun = !pState->bAbandoned;
    }
    const uint32_t dwExitCode = bRun ? pState->pfnThreadProc(pState->pThreadParam) : 0;
    {
      std::lock_guard<std::mutex> lock(pState->mutex);
      pState->dwExitCode = dwExitCode;
      pState->bDone = true;
      pState->cond.notify_all();
    }
    pState->Release();
    return nullptr;
  }

  const AFX_THREADPROC pfnThreadProc;
  void* const pThreadParam;
  pthread_t thread = {};
  bool bJoined = false;  // owner's side only
  std::atomic<int> nRefs{2};
  std::mutex mutex;
  std::condition_variable cond;  // start gate and end of the function
  uint32_t nSuspendCount;        // guarded by mutex
  bool bAbandoned = false;       // guarded by mutex
  bool bDone = false;            // guarded by mutex
  uint32_t dwExitCode = 0;       // guarded by mutex; valid once bDone
};

CWinThread::~CWinThread() {
  State* pState = m_pState;
  if (pState == nullptr) return;  // AfxBeginThread gave up before a thread existed
  bool bDone;
  {
    // A thread that was never let go runs nothing: it passes its gate and ends at once.
    std::lock_guard<std::mutex> lock(pState->mutex);
    if (pState->nSuspendCount > 0) {
      pState->bAbandoned = true;
      pState->cond.notify_all();
    }
    bDone = pState->bDone || pState->bAbandoned;
  }
  // A thread that has finished, or is about to, is joined so that it has left this module's
  // code before the module might go; one that still runs is left to end by itself.
  if (!pState->bJoined) {
    if (bDone) {
      pthread_join(pState->thread, nullptr);
    } else {
      pthread_detach(pState->thread);
    }
  }
  pState->Release();
}

uint32_t CWinThread::ResumeThread() {
  std::lock_guard<std::mutex> lock(m_pState->mutex);
  const uint32_t nPrevious = m_pState->nSuspendCount;
  if (nPrevious > 0 && --m_pState->nSuspendCount == 0) m_pState->cond.notify_all();
  return nPrevious;
}

uint32_t CWinThread::Wait(uint32_t dwMilliseconds) {
  State* pState = m_pState;
  if (pState->bJoined) return kWaitObject0;
  {
    // Timed on the function's end, with a monotonic clock; the join below is then short.
    std::unique_lock<std::mutex> lock(pState->mutex);
    auto done = [pState] { return pState->bDone; };
    if (dwMilliseconds == kInfinite) {
      pState->cond.wait(lock, done);
    } else if (!pState->cond.wait_until(
                   lock,
                   std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds),
                   done)) {
      return kWaitTimeout;
    }
  }
  // The thread has a few instructions of this module left; once joined it has none, and the
  // caller may let the module be unloaded. Nothing on Linux keeps a thread from ending while a
  // library is unloaded, so this holds in every phase of the module's life.
  if (pthread_join(pState->thread, nullptr) != 0) return kWaitFailed;
  pState->bJoined = true;
  return kWaitObject0;
}

bool CWinThread::GetExitCode(uint32_t* pdwExitCode) {
  if (pdwExitCode == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_pState->mutex);
  *pdwExitCode = m_pState->bDone ? m_pState->dwExitCode : kStillActive;
  return true;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, void* pParam, int /*nPriority*/,
                           unsigned nStackSize, uint32_t dwCreateFlags, void* lpSecurityAttrs) {
  // Priorities are left to the system on Linux: the only caller asks for a slightly lower one,
  // which changes nothing a caller can observe.
  if (pfnThreadProc == nullptr || lpSecurityAttrs != nullptr) return nullptr;
  auto* pThread = new (std::nothrow) CWinThread;
  auto* pState = new (std::nothrow)
      CWinThread::State(pfnThreadProc, pParam, (dwCreateFlags & kCreateSuspended) != 0);
  pthread_attr_t attr;
  bool bStarted = false;
  if (pThread != nullptr && pState != nullptr && pthread_attr_init(&attr) == 0) {
    if (nStackSize > 0) pthread_attr_setstacksize(&attr, nStackSize);  // too small: the default
    bStarted = pthread_create(&pState->thread, &attr, CWinThread::State::Entry, pState) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!bStarted) {
    delete pThread;
    delete pState;
    return nullptr;
  }
  pThread->m_pState = pState;
  return pThread;
}
