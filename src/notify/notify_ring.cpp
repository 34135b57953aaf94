/*
 * Keeps the latest records in an array that library threads fill in a circle and clients read by
 * slot number. Allocate chooses the storage, either the offered shared block or two heap blocks,
 * and Record and Read then work on it under one lock. A reader in another process cannot take that
 * lock, so writes to shared storage are bracketed by the slot's sequence word. Free gives the
 * storage back and ends the counter registration.
 */
#include "notify/notify_ring.h"

#include <cstring>

#include "counters/counters.h"
#include "notify/payload_copy.h"
#include "notify/shared_ring.h"
#include "platform/guarded.h"

CNotifyRing::CNotifyRing() noexcept
    : m_pRecords(nullptr),
      m_nCapacity(0),
      m_nWrite(0),
      m_pUnread(nullptr),
      m_pShared(nullptr),
      m_counts{},
      m_bCounted(false) {}

// Harmless after an explicit Free: the pointers are null by then and the counters no longer
// registered.
CNotifyRing::~CNotifyRing() { Free(); }

int CNotifyRing::Allocate(unsigned n) noexcept {
  // Keeps the byte count within 32 bits: with records of 392 bytes, 10956549 is the largest n
  // accepted.
  if (n == 0 || n > 0xFFFFFFFFu / sizeof(NotifyRecord)) return 0;
  if (NorlenSharedRing* pShared = n == NORLEN_RING_CAPACITY ? TakeSharedRing() : nullptr) {
    {
      CSingleLock lock(&m_csRing);
      ReleaseStorage();
      UseShared(pShared);
    }
    if (!m_bCounted) m_bCounted = NorlenCounters().Register(&m_counts);
    return 1;
  }
  // Both start null so that the failure path can free the first block when only the second
  // allocation fails. The old storage is released only after both succeed, so a failure leaves the
  // ring as it was.
  void* pRecords = nullptr;
  void* pUnread = nullptr;
  if (!Guarded(false, [&] {
        pRecords = AfxAlloc(std::size_t{n} * sizeof(NotifyRecord));
        pUnread = AfxAlloc(n);
        return true;
      })) {
    AfxFree(pRecords);
    return 0;
  }
  std::memset(pRecords, 0, std::size_t{n} * sizeof(NotifyRecord));
  std::memset(pUnread, 0, n);
  {
    CSingleLock lock(&m_csRing);
    ReleaseStorage();
    m_pRecords = static_cast<NotifyRecord*>(pRecords);
    m_pUnread = static_cast<unsigned char*>(pUnread);
    m_nCapacity = n;
    m_nWrite = 0;
  }
  // After the ring's lock is let go: the module's counters take a lock of their own.
  if (!m_bCounted) m_bCounted = NorlenCounters().Register(&m_counts);
  return 1;
}

void CNotifyRing::UseShared(NorlenSharedRing* pShared) noexcept {
  for (unsigned i = 0; i < NORLEN_RING_CAPACITY; ++i) {
    // Gives an odd number whatever the word held: 6 becomes 7, and a 7 left by an unfinished write
    // stays 7. Either way the slot ends at 8.
    const uint32_t nSeq = pShared->nSequence[i].load(std::memory_order_relaxed) | 1u;
    pShared->nSequence[i].store(nSeq, std::memory_order_relaxed);
    // Keeps the odd word ahead of the zeroing for other processors, so a reader that meets
    // half-cleared bytes also finds the sequence changed and can discard its copy.
    std::atomic_thread_fence(std::memory_order_release);
    std::memset(&pShared->records[i], 0, sizeof(NotifyRecord));
    pShared->bUnread[i] = 0;
    pShared->nSequence[i].store(nSeq + 1, std::memory_order_release);
  }
  m_pShared = pShared;
  m_pRecords = pShared->records;
  m_pUnread = pShared->bUnread;
  m_nCapacity = NORLEN_RING_CAPACITY;
  m_nWrite = 0;
  // Published last: a reader that loads this capacity with acquire order also sees the cleared
  // slots.
  pShared->nCapacity.store(NORLEN_RING_CAPACITY, std::memory_order_release);
}

// Leaves m_pRecords and m_pUnread pointing at the released storage, so each caller sets them anew
// under the same hold of the lock.
void CNotifyRing::ReleaseStorage() noexcept {
  if (m_pShared != nullptr) {
    // Cleared before the block is given back, as another ring may take it right after.
    m_pShared->nCapacity.store(0, std::memory_order_release);
    ReturnSharedRing(m_pShared);
  } else {
    AfxFree(m_pRecords);
    AfxFree(m_pUnread);
  }
  m_pShared = nullptr;
}

void CNotifyRing::Free() noexcept {
  {
    CSingleLock lock(&m_csRing);
    ReleaseStorage();
    m_pRecords = nullptr;
    m_pUnread = nullptr;
    m_nCapacity = 0;
    m_nWrite = 0;
  }
  // Done outside the ring's lock, as in Allocate, and before m_counts can be destroyed.
  if (m_bCounted) NorlenCounters().Unregister(&m_counts);
  m_bCounted = false;
}

void CNotifyRing::Count(std::atomic<uint64_t> CCounterBlock::*pBlockCounter,
                        std::atomic<uint64_t> CNorlenCounters::*pCounter) noexcept {
  if (m_bCounted) {
    AddOne(m_counts.*pBlockCounter);
  } else {
    CountOne(NorlenCounters().*pCounter);
  }
}

void CNotifyRing::StoreOne(unsigned nSlot, const NotifyRecord& record) noexcept {
  // Only what a pull can see: the kind, the length and that many payload bytes. The bytes
  // behind the length keep whatever the slot held; no pull copies them.
  NotifyRecord& slot = m_pRecords[nSlot];
  // Only the copied length is clamped; the slot keeps the Length it was given, so Read clamps
  // again.
  uint32_t nLength = record.Length;
  if (nLength > sizeof(record.Payload)) nLength = sizeof(record.Payload);
  std::atomic<uint32_t>* pSeq = m_pShared != nullptr ? &m_pShared->nSequence[nSlot] : nullptr;
  uint32_t nSeq = 0;
  if (pSeq != nullptr) {
    nSeq = pSeq->load(std::memory_order_relaxed);
    // With the word at 8, the slot reads 9 during the copy and 10 once it is whole.
    pSeq->store(nSeq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  slot.Kind = record.Kind;
  slot.Length = record.Length;
  // The library's copy: inlined, the clamped length becomes a string move (see CopyPayload).
  CopyPayload(slot.Payload, record.Payload, nLength);
  if (pSeq != nullptr) pSeq->store(nSeq + 2, std::memory_order_release);
  if (m_pUnread[nSlot] != 0) {
    Count(&CCounterBlock::m_nOverwrittenUnread, &CNorlenCounters::m_nOverwrittenUnread);
  }
  m_pUnread[nSlot] = 1;
}

// The kind indexes the array of counters directly, so it must lie within that array.
unsigned CNotifyRing::Record(const NotifyRecord& record) noexcept {
  CSingleLock lock(&m_csRing);
  if (m_pRecords == nullptr) {
    CountOne(NorlenCounters().m_nRecorded[record.Kind]);
    return 0;
  }
  const unsigned nSlot = m_nWrite;
  StoreOne(nSlot, record);
  // With 1024 slots, 1022 is followed by 1023, and 1023 by 0.
  m_nWrite = nSlot + 1 < m_nCapacity ? nSlot + 1 : 0;
  if (m_bCounted) {
    AddOne(m_counts.m_nRecorded[record.Kind]);
  } else {
    CountOne(NorlenCounters().m_nRecorded[record.Kind]);
  }
  return nSlot;
}

// The buffer's size is not passed in, so the caller must provide room for a full payload. The
// record stays in its slot after the read and can be pulled again until it is overwritten.
bool CNotifyRing::Read(unsigned nSlot, unsigned char* pBuffer, int* pKind) noexcept {
  if (nSlot >= m_nCapacity || pBuffer == nullptr || pKind == nullptr) return false;
  CSingleLock lock(&m_csRing);
  if (m_pRecords == nullptr) return false;
  const NotifyRecord& record = m_pRecords[nSlot];
  uint32_t nLength = record.Length;
  if (nLength > sizeof(record.Payload)) nLength = sizeof(record.Payload);
  // Through the library's memcpy, not an inlined string move (see CopyPayload).
  CopyPayload(pBuffer, record.Payload, nLength);
  *pKind = record.Kind;
  m_pUnread[nSlot] = 0;
  return true;
}
