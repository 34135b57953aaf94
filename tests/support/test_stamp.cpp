/*
 * Sending builds a record from a sender and a sequence number with MakeStamp; pulling recovers
 * both with CheckRecord. Both sides use kRecordMix, so they agree on which record a number stands
 * for.
 */
#include "support/test_stamp.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "norlen.h"

namespace {
// A scenario's senders run until the library stops: any sequence number names a stamp.
constexpr uint64_t kAnyTicket = std::numeric_limits<uint64_t>::max();
}  // namespace

int StampKind(int nSeq) {
  StampCall call;
  MakeStamp(kRecordMix, static_cast<uint64_t>(nSeq), 0, &call);
  return call.nKind;
}

long SendStamp(const Stamp& stamp) {
  StampCall call;
  MakeStamp(kRecordMix, static_cast<uint64_t>(stamp.nSeq), stamp.nSender, &call);
  return SendStampCall(call);
}

Pulled PullStamp(int nSlot, Stamp* pStamp) {
  unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
  std::memset(payload, 0xA5, sizeof(payload));
  // Still -1 after the call means that no kind was written, which is how a refused pull is
  // recognised.
  int nKind = -1;
  QZMGetNotify(nSlot, payload, &nKind);
  if (nKind == -1) return Pulled::kRefused;
  StampId id;
  switch (CheckRecord(kRecordMix, nKind, payload, kAnyTicket, &id)) {
    case StampCheck::kWhole:
      // A larger ticket would not survive the cast to the int nSeq.
      if (id.nTicket > static_cast<uint64_t>(std::numeric_limits<int>::max())) return Pulled::kTorn;
      pStamp->nSender = id.nSender;
      pStamp->nSeq = static_cast<int>(id.nTicket);
      return Pulled::kStamp;
    case StampCheck::kTorn:
      return Pulled::kTorn;
    case StampCheck::kForeign:
      break;
  }
  return Pulled::kForeign;
}
