// Notifications that say who sent them and which one they are, so that a pulled record or a
// taken text can be checked byte for byte: the one stamp scheme of the tools and the tests.
// Ticket n (any number the sender chooses, in order or not) goes out on a slot that a mix picks
// from n, with id "SK<sender>", key n in decimal, and every value and text derived from a
// checksum of slot, id and key. Checking a record recomputes what its ticket must have produced.
#ifndef NORLEN_TOOLS_SUPPORT_STAMP_H_
#define NORLEN_TOOLS_SUPPORT_STAMP_H_

#include <cstddef>
#include <cstdint>

// The longest text a stamp carries.
constexpr int kMaxStampText = 1024;

// The slots that stamps go out on: ticket n takes pSlots[hash(n) % nSlots].
struct StampMix {
  const int* pSlots;
  int nSlots;
};
// Weighted the way a market feed is: mostly values, fewer texts, one in 32 a whole text
// (kind 10).
extern const StampMix kFeedMix;
// The eight slots that write a ring record, each as often as the others: no texts.
extern const StampMix kRecordMix;

// The arguments of one PlexomSim_Notify call. Built on the caller's stack, no allocation.
struct StampCall {
  int nSlot = 0;
  int nKind = 0;  // the kind the slot announces (NORLEN_SLOT_KIND): 10 for the text slot
  char t1[kMaxStampText];
  int n1 = 0;
  char t2[24];
  int n2 = 0;
  char t3[kMaxStampText];
  int n3 = 0;
  long i1 = 0;
  long i2 = 0;
};

// Fills *pCall with ticket nTicket as sender nSender sends it (nSender below 100,000).
void MakeStamp(const StampMix& mix, uint64_t nTicket, int nSender, StampCall* pCall);
// Calls PlexomSim_Notify with the arguments, so that a library thread runs the sink operation,
// and returns its status (-1 without a registered sink). Any thread.
long SendStampCall(const StampCall& call);

// Who sent a stamp, and its ticket.
struct StampId {
  int nSender = -1;
  uint64_t nTicket = 0;
};

enum class StampCheck {
  kWhole,    // exactly what ticket *pId of the mix produced
  kTorn,     // names a stamp ("SK..."), but some byte, its ticket or its kind is not as sent
  kForeign,  // no stamp made it (a generated feed, an unwritten slot)
};
// Checks a record of kind nKind pulled with QZMGetNotify (pPayload holds
// NORLEN_PAYLOAD_CAPACITY bytes) against the stamps of the mix with tickets below nTickets.
// *pId is set for kWhole only. Any thread; keeps no state.
StampCheck CheckRecord(const StampMix& mix, int nKind, const unsigned char* pPayload,
                       uint64_t nTickets, StampId* pId);
// Checks a text taken with QZMTakeText (nLength bytes) in the same way.
StampCheck CheckText(const StampMix& mix, const unsigned char* pText, int nLength,
                     uint64_t nTickets, StampId* pId);

#endif  // NORLEN_TOOLS_SUPPORT_STAMP_H_
