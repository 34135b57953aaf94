// Worker threads as the framework makes them: AfxBeginThread returns a CWinThread. Unlike the
// framework's default, the caller owns the object (there is no auto-delete), so the handle
// stays valid until the caller deletes it.
#ifndef NORLEN_PLATFORM_AFX_AFXTHREAD_H_
#define NORLEN_PLATFORM_AFX_AFXTHREAD_H_

#include <cstdint>

typedef unsigned (*AFX_THREADPROC)(void* pParam);

constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityBelowNormal = -1;
constexpr uint32_t kCreateSuspended = 4;
constexpr uint32_t kStillActive = 259;

// One running (or suspended) thread. Its owner calls the members, one call at a time; the
// thread itself never touches the object.
class CWinThread {
 public:
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;
  // Releases the handle. A thread that still runs goes on and ends by itself; one that was
  // created suspended and never resumed is discarded without running its function (inside a
  // FreeLibrary on Windows it stays suspended for good).
  ~CWinThread();

  // Lets a suspended thread run. Returns the previous suspend count, or 0xFFFFFFFF on failure.
  uint32_t ResumeThread();
  // Waits at most dwMilliseconds (kInfinite: without limit) for the thread to end:
  // kWaitObject0, kWaitTimeout or kWaitFailed. After kWaitObject0 the thread runs no more code
  // of this module, so the module may be unloaded. Inside a module's unload on Windows, where
  // waiting for a thread's exit would deadlock on the loader lock, this waits instead until
  // the thread function has returned (the thread then leaves this module's code at once); at
  // process exit on Windows it returns kWaitObject0 at once, since the thread is gone.
  uint32_t Wait(uint32_t dwMilliseconds);
  // Writes the exit code, or kStillActive while the thread runs. False for a null pointer or
  // when the system cannot say.
  bool GetExitCode(uint32_t* pdwExitCode);

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, unsigned, uint32_t, void*);
  CWinThread() = default;
  struct State;
  State* m_pState = nullptr;  // shared with the running thread
};

// Starts pfnThreadProc(pParam) on a new thread with the given priority (kThreadPriority*; the
// Linux port leaves priorities to the system), stack size (0: the default) and flags
// (kCreateSuspended, or 0). pfnThreadProc must not throw. The security argument must be null.
// Returns the caller-owned thread object, or null when no thread could be made, or for a null
// function or a security argument (no exception leaves this function).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, void* pParam,
                           int nPriority = kThreadPriorityNormal, unsigned nStackSize = 0,
                           uint32_t dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);

#endif  // NORLEN_PLATFORM_AFX_AFXTHREAD_H_
