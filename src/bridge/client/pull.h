// The pull of the 64-bit library: a record copied out of the ring that the host's library
// writes in the shared section, with no call into the host.
#ifndef NORLEN_BRIDGE_CLIENT_PULL_H_
#define NORLEN_BRIDGE_CLIENT_PULL_H_

#include "notify/shared_ring.h"

namespace bridge {

// How many times a pull reads a slot that is being written before it gives up: a writer that
// died or was descheduled in the middle of a record must not hold a reader for good.
constexpr int kPullAttempts = 4096;

// Copies the Length payload bytes of slot nSlot of pRing to pBuffer and its kind to *pKind,
// and marks the slot read. False, writing nothing, for a slot outside the ring, a ring no sink
// uses now (capacity 0), a null ring or pointer. False too, with *pKind unwritten, when every
// one of kPullAttempts readings found the slot being written; the bytes a torn copy wrote to
// pBuffer are then zeroed, so that no part of a torn record is handed out. Any thread.
bool PullShared(NorlenSharedRing* pRing, int nSlot, unsigned char* pBuffer, int* pKind) noexcept;

}  // namespace bridge

#endif  // NORLEN_BRIDGE_CLIENT_PULL_H_
