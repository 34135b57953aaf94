#include "platform/afx/afxmt.h"

// The Win32 calls are not annotated, so the analysis cannot follow the two functions that
// wrap them; their declarations carry the contract.
CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_impl); }
CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_impl); }
void CCriticalSection::Lock() NL_NO_THREAD_SAFETY_ANALYSIS { EnterCriticalSection(&m_impl); }
void CCriticalSection::Unlock() NL_NO_THREAD_SAFETY_ANALYSIS { LeaveCriticalSection(&m_impl); }

// Should the system refuse the event, the handle stays null and every wait reports
// kWaitFailed, which callers already treat as "stop waiting".
CEvent::CEvent(bool bInitiallyOwn, bool bManualReset)
    : m_impl(CreateEventA(nullptr, bManualReset ? TRUE : FALSE, bInitiallyOwn ? TRUE : FALSE,
                          nullptr)) {}

CEvent::~CEvent() {
  if (m_impl != nullptr) CloseHandle(m_impl);
}

void CEvent::SetEvent() { ::SetEvent(m_impl); }

void CEvent::ResetEvent() { ::ResetEvent(m_impl); }

uint32_t CEvent::Wait(uint32_t dwMilliseconds) {
  if (m_impl == nullptr) return kWaitFailed;
  return WaitForSingleObject(m_impl, dwMilliseconds);
}
