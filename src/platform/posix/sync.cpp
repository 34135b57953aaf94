#include <chrono>

#include "platform/afx/afxmt.h"

// The standard library's mutex is not annotated, so the analysis cannot follow the two
// functions that wrap it; their declarations carry the contract.
CCriticalSection::CCriticalSection() = default;
CCriticalSection::~CCriticalSection() = default;
void CCriticalSection::Lock() NL_NO_THREAD_SAFETY_ANALYSIS { m_impl.lock(); }
void CCriticalSection::Unlock() NL_NO_THREAD_SAFETY_ANALYSIS { m_impl.unlock(); }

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
