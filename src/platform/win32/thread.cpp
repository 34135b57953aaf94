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

static_assert(sizeof(void*) == 4, "SignalAndExitThread is written for 32-bit x86");

// Sets hEvent and ends the calling thread without running one more instruction of this
// module: SetEvent is entered with ExitThread (in kernel32, reached through the import table)
// as its return address. Inside a FreeLibrary the owner may let the loader unmap this code as
// soon as it sees the event; a thread that still had to return through it would then fault.
[[noreturn]] void SignalAndExitThread(HANDLE hEvent, DWORD dwExitCode) noexcept {
  BOOL(WINAPI* const pfnSetEvent)(HANDLE) = &SetEvent;
  void(WINAPI* const pfnExitThread)(DWORD) = &ExitThread;
  __asm__ volatile(
      "pushl %1\n\t"  // ExitThread's argument
      "pushl $0\n\t"  // ExitThread's return address, never used
      "pushl %0\n\t"  // SetEvent's argument
      "pushl %2\n\t"  // SetEvent returns into ExitThread
      "jmp *%3"
      :
      : "r"(hEvent), "r"(dwExitCode), "r"(pfnExitThread), "r"(pfnSetEvent)
      : "memory");
  __builtin_unreachable();
}

}  // namespace

struct CWinThread::State {
  State(AFX_THREADPROC pfn, void* pParam) : pfnThreadProc(pfn), pThreadParam(pParam) {}

  void Free() noexcept {
    if (hReturned != nullptr) CloseHandle(hReturned);
    delete this;
  }

  // The thread's body. During a FreeLibrary the module may be unmapped as soon as its owner
  // has seen hReturned, so the thread sets that event on its way out of the module, and the
  // state, which the owner may free from then on, is not touched after it.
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
    SignalAndExitThread(pState->hReturned, dwExitCode);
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
