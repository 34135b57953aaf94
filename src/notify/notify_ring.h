// The ring of notification records between the messaging library's threads (push) and the
// client's thread (pull). It keeps no read position: the 1025th record overwrites slot 0.
#ifndef NORLEN_NOTIFY_NOTIFY_RING_H_
#define NORLEN_NOTIFY_NOTIFY_RING_H_

#include <cstdint>

#include "counters/counters.h"
#include "norlen.h"
#include "platform/afx.h"

struct NorlenSharedRing;

class CNotifyRing {
 public:
  CNotifyRing() noexcept;
  CNotifyRing(const CNotifyRing&) = delete;
  CNotifyRing& operator=(const CNotifyRing&) = delete;
  virtual ~CNotifyRing();

  // Gets zero-filled storage for n records: the shared storage on offer (shared_ring.h) when
  // n is its capacity and no other ring holds it, else its own. Returns 1, or 0 (every field
  // unchanged) when the memory cannot be had. Called before the owning sink is registered.
  int Allocate(unsigned n) noexcept;
  // Releases the storage; the ring then has no capacity. Called after unregistration.
  void Free() noexcept;
  // The ring's one write path: stores the record at the write position, which then moves on
  // (after the last slot to slot 0), and counts it in the ring's counter block under the same
  // hold of the lock; returns its slot. Overwriting a slot no pull has read since its last write
  // counts as an unread record lost. Without storage it counts the record directly in the
  // module's counters and returns 0. The post that announces the record is the sink's, and so
  // is its count. Any thread.
  unsigned Record(const NotifyRecord& record) noexcept NL_EXCLUDES(m_csRing);
  // Copies the Length payload bytes of slot nSlot to pBuffer and its kind to *pKind. Returns
  // false, writing nothing, for a slot outside the ring, a ring without storage or a null
  // pointer. Any thread.
  bool Read(unsigned nSlot, unsigned char* pBuffer, int* pKind) noexcept NL_EXCLUDES(m_csRing);

  unsigned Capacity() const noexcept { return m_nCapacity; }

 private:
  void StoreOne(unsigned nSlot, const NotifyRecord& record) noexcept NL_REQUIRES(m_csRing);
  // Takes the shared storage: every slot zeroed, each under its sequence word, as a reader in
  // the other process may be copying a slot of the ring that held it before.
  void UseShared(NorlenSharedRing* pShared) noexcept NL_REQUIRES(m_csRing);
  // Frees or gives back what m_pRecords and m_pUnread point to.
  void ReleaseStorage() noexcept NL_REQUIRES(m_csRing);
  // Counts one more in the ring's block, or directly in the module's counters while the block
  // is not registered.
  void Count(std::atomic<uint64_t> CCounterBlock::*pBlockCounter,
             std::atomic<uint64_t> CNorlenCounters::*pCounter) noexcept NL_REQUIRES(m_csRing);

  NotifyRecord* m_pRecords NL_GUARDED_BY(m_csRing);
  // Written only by Allocate and Free, which run while no push or pull can happen, so Read
  // may test it before locking.
  unsigned m_nCapacity;
  unsigned m_nWrite NL_GUARDED_BY(m_csRing);
  // One flag per slot: 1 while the slot holds a record no client has pulled yet, so that an
  // overwrite can be counted as lost.
  unsigned char* m_pUnread NL_GUARDED_BY(m_csRing);
  // The shared storage that m_pRecords and m_pUnread point into, or null for the ring's own.
  // Each store makes its slot's sequence word odd, then even again.
  NorlenSharedRing* m_pShared NL_GUARDED_BY(m_csRing);
  CCriticalSection m_csRing;
  // What the ring counts, added to under m_csRing; registered with the module's counters from
  // Allocate to Free (m_bCounted), which run while no push or pull can happen.
  CCounterBlock m_counts;
  bool m_bCounted;
};

#endif  // NORLEN_NOTIFY_NOTIFY_RING_H_
