// Synchronisation objects: CCriticalSection (re-entrant for its owning thread), CSingleLock
// (scoped), CEvent. Win32 objects on Windows; on Linux a futex lock that spins before it sleeps
// for the critical section, the standard library's objects for the event. None of them
// allocates after construction, so locking never fails and never throws.
#ifndef NORLEN_PLATFORM_AFX_AFXMT_H_
#define NORLEN_PLATFORM_AFX_AFXMT_H_

#include <cstdint>

#include "platform/thread_annotations.h"

#if defined(_WIN32)
#include "platform/win.h"
typedef CRITICAL_SECTION NlCriticalSectionImpl;
typedef HANDLE NlEventImpl;
#else
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/posix/futex_lock.h"
// Re-entrant as a Win32 critical section is: the owner's tag (0: none) lets the owner in again,
// and only the owner reads its own tag there or touches nDepth.
struct NlCriticalSectionImpl {
  CFutexLock lock;
  std::atomic<uintptr_t> nOwner{0};
  unsigned nDepth = 0;
};
struct NlEventImpl {
  std::mutex mutex;
  std::condition_variable cond;
  bool bSignalled = false;
  bool bManualReset = false;
};
#endif

// Results of the waits below, with Win32's values.
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class CSyncObject {
 public:
  CSyncObject() = default;
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  virtual ~CSyncObject() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A re-entrant critical section: the owning thread may lock it again, and must unlock it as
// often as it locked it.
class NL_CAPABILITY("mutex") CCriticalSection : public CSyncObject {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  void Lock() override NL_ACQUIRE();
  void Unlock() override NL_RELEASE();

 private:
  NlCriticalSectionImpl m_impl;
};

// Holds a critical section for its scope.
class NL_SCOPED_CAPABILITY CSingleLock {
 public:
  // Takes the lock at once; the framework's optional "lock later" form is not offered, since
  // no caller needs it.
  explicit CSingleLock(CCriticalSection* pObject) NL_ACQUIRE(pObject) : m_pObject(pObject) {
    m_pObject->Lock();
  }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  ~CSingleLock() NL_RELEASE() { m_pObject->Unlock(); }

 private:
  CCriticalSection* m_pObject;
};

// An event, auto-reset unless bManualReset. Unnamed; the security argument of the framework is
// not offered. Any thread may set, reset and wait; a waiter may destroy the event as soon as its
// wait has returned, even while the setter is still inside SetEvent.
class CEvent {
 public:
  explicit CEvent(bool bInitiallyOwn = false, bool bManualReset = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;
  ~CEvent();
  void SetEvent();
  void ResetEvent();
  // Waits at most dwMilliseconds (kInfinite: without limit) for the event. Returns
  // kWaitObject0 when it was signalled (an auto-reset event is then reset again), kWaitTimeout
  // when the time ran out, kWaitFailed when the wait itself failed.
  uint32_t Wait(uint32_t dwMilliseconds);

 private:
  NlEventImpl m_impl;
};

#endif  // NORLEN_PLATFORM_AFX_AFXMT_H_
