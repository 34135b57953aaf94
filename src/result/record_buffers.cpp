#include "result/record_buffers.h"

#include <atomic>

#include "platform/afx.h"

namespace {

// Set when the keeper below is destroyed at unload; results that the store deletes after that
// free their buffers directly. Constant-initialised, so it outlives every static object.
std::atomic<bool> s_bClosed{false};

class CBufferKeeper {
 public:
  CBufferKeeper() noexcept : m_apBuffers{}, m_anCapacity{}, m_nKept(0), m_nKeptBytes(0) {}
  CBufferKeeper(const CBufferKeeper&) = delete;
  CBufferKeeper& operator=(const CBufferKeeper&) = delete;
  ~CBufferKeeper() {
    s_bClosed.store(true, std::memory_order_release);
    FreeAll();
  }

  // The smallest kept buffer that holds nBytes and is at most twice that, taken out; or null.
  void* Take(std::size_t nBytes, std::size_t* pCapacity) noexcept NL_EXCLUDES(m_cs) {
    CSingleLock lock(&m_cs);
    int nBest = -1;
    for (int i = 0; i < m_nKept; ++i) {
      const std::size_t n = m_anCapacity[i];
      if (n < nBytes || n / 2 > nBytes) continue;
      if (nBest < 0 || n < m_anCapacity[nBest]) nBest = i;
    }
    if (nBest < 0) return nullptr;
    void* p = m_apBuffers[nBest];
    *pCapacity = m_anCapacity[nBest];
    m_nKeptBytes -= m_anCapacity[nBest];
    --m_nKept;
    m_apBuffers[nBest] = m_apBuffers[m_nKept];
    m_anCapacity[nBest] = m_anCapacity[m_nKept];
    return p;
  }

  // Keeps p when the bound allows; false otherwise (the caller frees it).
  bool Keep(void* p, std::size_t nCapacity) noexcept NL_EXCLUDES(m_cs) {
    CSingleLock lock(&m_cs);
    if (m_nKept == kKeptBuffersMax || nCapacity > kKeptBuffersMaxBytes - m_nKeptBytes) {
      return false;
    }
    m_apBuffers[m_nKept] = p;
    m_anCapacity[m_nKept] = nCapacity;
    ++m_nKept;
    m_nKeptBytes += nCapacity;
    return true;
  }

  std::size_t KeptBytes() noexcept NL_EXCLUDES(m_cs) {
    CSingleLock lock(&m_cs);
    return m_nKeptBytes;
  }

  // Frees the kept buffers outside the lock.
  void FreeAll() noexcept NL_EXCLUDES(m_cs) {
    void* apFree[kKeptBuffersMax];
    int nFree;
    {
      CSingleLock lock(&m_cs);
      nFree = m_nKept;
      for (int i = 0; i < m_nKept; ++i) apFree[i] = m_apBuffers[i];
      m_nKept = 0;
      m_nKeptBytes = 0;
    }
    for (int i = 0; i < nFree; ++i) AfxFree(apFree[i]);
  }

 private:
  CCriticalSection m_cs;
  void* m_apBuffers[kKeptBuffersMax] NL_GUARDED_BY(m_cs);
  std::size_t m_anCapacity[kKeptBuffersMax] NL_GUARDED_BY(m_cs);
  int m_nKept NL_GUARDED_BY(m_cs);
  std::size_t m_nKeptBytes NL_GUARDED_BY(m_cs);
};

// In the module, made while the unload guard is built (OpenRecordBuffers): after the module
// object and before the guard is complete, so destroyed after the guard has ended the messaging
// client and stopped the purge worker, the only threads that take and give buffers, and before
// the module object, whose store's last deletions then find the keeper closed. Made by the
// first large buffer where nothing opened it (programs that link the layers).
CBufferKeeper& Keeper() {
  static CBufferKeeper s_keeper;
  return s_keeper;
}

bool Kept(std::size_t nCapacity) noexcept {
  return nCapacity >= kKeptBufferMinBytes && !s_bClosed.load(std::memory_order_acquire);
}

}  // namespace

void* TakeRecordBuffer(std::size_t nBytes, std::size_t* pCapacity) {
  if (Kept(nBytes)) {
    void* p = Keeper().Take(nBytes, pCapacity);
    if (p != nullptr) return p;
  }
  void* p = AfxAlloc(nBytes);
  *pCapacity = nBytes;
  return p;
}

void GiveRecordBuffer(void* pBuffer, std::size_t nCapacity) noexcept {
  if (pBuffer == nullptr) return;
  if (Kept(nCapacity) && Keeper().Keep(pBuffer, nCapacity)) return;
  AfxFree(pBuffer);
}

std::size_t KeptRecordBufferBytes() noexcept {
  return s_bClosed.load(std::memory_order_acquire) ? 0 : Keeper().KeptBytes();
}

void FreeKeptRecordBuffers() noexcept {
  if (!s_bClosed.load(std::memory_order_acquire)) Keeper().FreeAll();
}

void OpenRecordBuffers() noexcept { Keeper(); }
