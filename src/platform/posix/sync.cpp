#include <pthread.h>

#include <chrono>

#include "platform/afx/afxmt.h"

namespace {

// Names the calling thread among the live ones; never 0.
uintptr_t ThreadTag() noexcept { return static_cast<uintptr_t>(pthread_self()); }

}  // namespace

// The lock underneath is not annotated, so the analysis cannot follow the two functions that
// wrap it; their declarations carry the contract.
CCriticalSection::CCriticalSection() = default;
CCriticalSection::~CCriticalSection() = default;

void CCriticalSection::Lock() NL_NO_THREAD_SAFETY_ANALYSIS {
  const uintptr_t nSelf = ThreadTag();
  // Another thread's tag may change under this read, but it never becomes this thread's own.
  if (m_impl.nOwner.load(std::memory_order_relaxed) == nSelf) {
    ++m_impl.nDepth;
    return;
  }
  m_impl.lock.lock();
  m_impl.nOwner.store(nSelf, std::memory_order_relaxed);
  m_impl.nDepth = 1;
}

void CCriticalSection::Unlock() NL_NO_THREAD_SAFETY_ANALYSIS {
  if (--m_impl.nDepth != 0) return;
  m_impl.nOwner.store(0, std::memory_order_relaxed);
  m_impl.lock.unlock();
}

CEvent::CEvent(bool bInitiallyOwn, bool bManualReset) {
  m_impl.bSignalled = bInitiallyOwn;
  m_impl.bManualReset = bManualReset;
}

CEvent::~CEvent() = default;

void CEvent::SetEvent() {
  // Notified under the lock: a waiter may destroy the event as soon as its wait returns, which
  // it cannot do before this function has let go of the mutex.
  std::lock_guard<std::mutex> lock(m_impl.mutex);
  m_impl.bSignalled = true;
  // A manual-reset event releases every waiter; an auto-reset one is taken by one of them.
  if (m_impl.bManualReset) {
    m_impl.cond.notify_all();
  } else {
    m_impl.cond.notify_one();
  }
}

void CEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(m_impl.mutex);
  m_impl.bSignalled = false;
}

uint32_t CEvent::Wait(uint32_t dwMilliseconds) {
  std::unique_lock<std::mutex> lock(m_impl.mutex);
  auto signalled = [this] { return m_impl.bSignalled; };
  if (dwMilliseconds == kInfinite) {
    m_impl.cond.wait(lock, signalled);
  } else if (!m_impl.cond.wait_until(
                 lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds),
                 signalled)) {
    return kWaitTimeout;
  }
  if (!m_impl.bManualReset) m_impl.bSignalled = false;
  return kWaitObject0;
}
