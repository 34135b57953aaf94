#include "bridge/client/pull.h"

#include <cstring>

#include "platform/win.h"

namespace bridge {

bool PullShared(NorlenSharedRing* pRing, int nSlot, unsigned char* pBuffer, int* pKind) noexcept {
  if (pRing == nullptr || pBuffer == nullptr || pKind == nullptr) return false;
  const auto nIndex = static_cast<unsigned>(nSlot);
  if (nIndex >= pRing->nCapacity.load(std::memory_order_acquire)) return false;
  std::atomic<uint32_t>& sequence = pRing->nSequence[nIndex];
  const NotifyRecord& record = pRing->records[nIndex];
  uint32_t nWritten = 0;  // the most bytes a torn copy left in pBuffer
  for (int nAttempt = 0; nAttempt < kPullAttempts; ++nAttempt) {
    const uint32_t nBefore = sequence.load(std::memory_order_acquire);
    if ((nBefore & 1u) != 0) {
      // Every so often the writer is let run, in case it shares this processor.
      if ((nAttempt & 63) == 63) SwitchToThread();
      continue;
    }
    const int32_t nKind = record.Kind;
    uint32_t nLength = record.Length;
    if (nLength > sizeof(record.Payload)) nLength = sizeof(record.Payload);
    std::memcpy(pBuffer, record.Payload, nLength);
    if (nLength > nWritten) nWritten = nLength;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) != nBefore) continue;
    *pKind = nKind;
    // Read: an overwrite of it is no longer a record lost. A plain byte, as the writer reads
    // it under its lock; a pull that races its overwrite may leave that one uncounted.
    static_cast<volatile unsigned char&>(pRing->bUnread[nIndex]) = 0;
    return true;
  }
  // No torn record reaches the client: what the failed copies left is cleared.
  std::memset(pBuffer, 0, nWritten);
  return false;
}

}  // namespace bridge
