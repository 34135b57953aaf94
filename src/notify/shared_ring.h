// A ring's storage that a second process maps as well: norlen-host keeps the ring of the 32-bit
// library in a section it shares with a 64-bit client, which pulls records from it without a
// round trip. That reader cannot take the ring's lock, so every slot has a sequence word: odd
// while the slot is being written, raised by two for every record. A copy taken between two
// equal even readings of it is whole.
#ifndef NORLEN_NOTIFY_SHARED_RING_H_
#define NORLEN_NOTIFY_SHARED_RING_H_

#include <atomic>
#include <cstdint>

#include "norlen.h"

struct NorlenSharedRing {
  // NORLEN_RING_CAPACITY while a ring keeps its records here, 0 before and after: a pull
  // while it is 0 finds no ring.
  std::atomic<uint32_t> nCapacity;
  uint32_t nReserved;
  std::atomic<uint32_t> nSequence[NORLEN_RING_CAPACITY];
  // 1 while the slot holds a record that no pull has read; the ring counts an overwrite of
  // such a slot as an unread record lost. The other process clears it after its pull.
  unsigned char bUnread[NORLEN_RING_CAPACITY];
  NotifyRecord records[NORLEN_RING_CAPACITY];
};

// The same bytes in a 32-bit and in a 64-bit process.
static_assert(sizeof(std::atomic<uint32_t>) == 4 && alignof(std::atomic<uint32_t>) == 4,
              "a sequence word is one aligned 32-bit word");
static_assert(sizeof(NorlenSharedRing) == 8 + 4 * 1024 + 1024 + 392 * 1024,
              "the shared ring has no padding");

// Offers storage to the rings that allocate from now on (null withdraws it); a ring of
// NORLEN_RING_CAPACITY records takes it while no other ring holds it. Returns false, changing
// nothing, while a ring holds the storage offered before. Client thread, before QZMInit.
bool OfferSharedRing(NorlenSharedRing* pStorage) noexcept;
// The storage offered, taken for one ring, or null when none is offered or another ring holds
// it. ReturnSharedRing gives it back.
NorlenSharedRing* TakeSharedRing() noexcept;
void ReturnSharedRing(NorlenSharedRing* pStorage) noexcept;

#endif  // NORLEN_NOTIFY_SHARED_RING_H_
