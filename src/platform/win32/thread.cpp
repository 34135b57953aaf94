#include <new>

#include "platform/afx/afxmt.h"
#include "platform/afx/afxthread.h"
#include "platform/module.h"
#include "platform/win.h"

namespace {
// Who frees the state: whichever of the object and the thread comes second.
constexpr LONG kBothAlive = 0;
constexpr LONG kObjectGone = 1;       // the thread frees the state when its function returns
constexpr LONG kThreadFinishing = 2;  // the object frees it once the thread has signalled
}  // namespace

struct CWinThread::State {
  State(AFX_THREADPROC pfn, void* pParam) : pfnThreadProc(pfn), pThreadParam(pParam) {}

  void Free() noexcept {
    if (hReturned != nullptr) CloseHandle(hReturned);
    delete this;
  }

  // The thread's body. During a FreeLibrary the module may be unmapped as soon as its owner
  // has seen hReturned, so setting that event is the last thing the thread does here.
  static DWORD WINAPI Entry(LPVOID pParam) {
    auto* pState = static_cast<State*>(pParam);
    const DWORD dwExitCode =
        pState->lAbandoned != 0 ? 0 : pState->pfnThreadProc(pState->pThreadParam);
    pState->dwExitCode = dwExitCode;
    if (InterlockedCompareExchange(&pState->lHandoff, kThreadFinishing, kBothAlive) ==
        kObjectGone) {
      pState->Free();  // nobody is left to wait for the event
      return dwExitCode;
    }
    // The owner waits for the event only inside a FreeLibrary, and may let the loader unmap
    // this code at once. On a single processor the woken owner could run before this thread
    // has returned out of the module; at the highest priority this thread keeps the processor.
    if (ModuleIsUnloading()) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetEvent(pState->hReturned);
    return dwExitCode;
  }

  const AFX_THREADPROC pfnThreadProc;
  void* const pThreadParam;
  HANDLE hThread = nullptr;    // owned by the object
  HANDLE hReturned = nullptr;  // manual-reset; set right after the function returned
  volatile LONG lHandoff = kBothAlive;
  volatile LONG lAbandoned = 0;  // set before a never-resumed thread is let go to end
  DWORD dwExitCode = 0;          // written before the handoff
  bool bStarted = false;         // owner's side only: the thread has been let run
};

CWinThread::~CWinThread() {
  State* pState = m_pState;
  if (pState == nullptr) return;  // AfxBeginThread gave up before a thread existed
  if (!pState->bStarted) {
    if (ModuleIsUnloading()) {
      // It could start only once the loader lock goes, and by then this module is gone: it
      // stays suspended for good, and keeps its state.
      CloseHandle(pState->hThread);
      return;
    }
    // Never resumed: let it go without its function; it ends at once and frees the state.
    InterlockedExchange(&pState->lAbandoned, 1);
    ::ResumeThread(pState->hThread);
  }
  CloseHandle(pState->hThread);
  if (InterlockedCompareExchange(&pState->lHandoff, kObjectGone, kBothAlive) == kBothAlive) {
    return;  // still running: the thread frees the state
  }
  // At process exit the thread may have been ended between the handoff and its signal.
  if (ModuleIsProcessExiting()) return;
  // The thread has passed the handoff and sets the event next.
  WaitForSingleObject(pState->hReturned, INFINITE);
  pState->Free();
}

uint32_t CWinThread::ResumeThread() {
  const DWORD dwPrevious = ::ResumeThread(m_pState->hThread);
  if (dwPrevious <= 1) m_pState->bStarted = true;
  return dwPrevious;
}

uint32_t CWinThread::Wait(uint32_t dwMilliseconds) {
  // At process exit the other threads are gone already.
  if (ModuleIsProcessExiting()) return kWaitObject0;
  // In a FreeLibrary the loader lock is held and no thread can end until it goes, so only the
  // return of the thread's function can be waited for; the thread ends soon after.
  HANDLE hWaitFor = ModuleIsUnloading() ? m_pState->hReturned : m_pState->hThread;
  return WaitForSingleObject(hWaitFor, dwMilliseconds);
}

bool CWinThread::GetExitCode(uint32_t* pdwExitCode) {
  if (pdwExitCode == nullptr) return false;
  if (WaitForSingleObject(m_pState->hReturned, 0) == WAIT_OBJECT_0) {
    *pdwExitCode = m_pState->dwExitCode;
    return true;
  }
  DWORD dwExitCode = 0;
  if (!GetExitCodeThread(m_pState->hThread, &dwExitCode)) return false;
  *pdwExitCode = dwExitCode;
  return true;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, void* pParam, int nPriority,
                           unsigned nStackSize, uint32_t dwCreateFlags, void* lpSecurityAttrs) {
  if (pfnThreadProc == nullptr || lpSecurityAttrs != nullptr) return nullptr;
  auto* pThread = new (std::nothrow) CWinThread;
  auto* pState = new (std::nothrow) CWinThread::State(pfnThreadProc, pParam);
  if (pThread == nullptr || pState == nullptr) {
    delete pThread;
    delete pState;
    return nullptr;
  }
  pState->hReturned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (pState->hReturned != nullptr) {
    pState->hThread = CreateThread(nullptr, nStackSize, CWinThread::State::Entry, pState,
                                   CREATE_SUSPENDED, nullptr);
  }
  if (pState->hThread == nullptr) {
    pState->Free();
    delete pThread;
    return nullptr;
  }
  SetThreadPriority(pState->hThread, nPriority);  // best effort: the thread runs either way
  pThread->m_pState = pState;
  if ((dwCreateFlags & kCreateSuspended) == 0) pThread->ResumeThread();
  return pThread;
}
