// What the soak sends and how it recognises it again. Ticket n (a number below the run's
// total) is sent by one sender thread as one notification: its slot follows from n, its id is
// "SK<sender>", its key is n in decimal, and every value and text is derived from a checksum
// of slot, id and key. A pulled record or a taken text is then checked byte for byte against
// what that ticket must have produced.
#ifndef NORLEN_TOOLS_SOAK_SOAK_STAMP_H_
#define NORLEN_TOOLS_SOAK_SOAK_STAMP_H_

#include <cstddef>
#include <cstdint>

// Slot of the messaging library's notification interface that delivers a text of its own
// (kind 10, kept in the text table rather than the ring).
constexpr int kTextSlot = 9;
// The longest text the soak sends.
constexpr int kMaxStampText = 1024;

// The arguments of one PlexomSim_Notify call. Built on the caller's stack, no allocation.
struct SoakNotify {
  int nSlot = 0;
  int nKind = 0;  // the record kind the slot produces; 10 for the text slot
  char t1[kMaxStampText];
  int n1 = 0;
  char t2[24];
  int n2 = 0;
  char t3[kMaxStampText];
  int n3 = 0;
  long i1 = 0;
  long i2 = 0;
};

// Fills *pNotify with ticket nTicket as sender nSender sends it (nSender below 100,000).
void MakeStamp(uint64_t nTicket, int nSender, SoakNotify* pNotify);
// Calls PlexomSim_Notify with the arguments and returns its status. Any thread.
long SendStamp(const SoakNotify& notify);

// Checks a record pulled with QZMGetNotify: true, with its ticket in *pTicket, when kind and
// payload are exactly what some ticket below nTickets produced.
bool CheckRecord(int nKind, const unsigned char* pPayload, uint64_t nTickets, uint64_t* pTicket);
// Checks a text taken with QZMTakeText (nLength bytes) in the same way.
bool CheckText(const unsigned char* pText, int nLength, uint64_t nTickets, uint64_t* pTicket);

#endif  // NORLEN_TOOLS_SOAK_SOAK_STAMP_H_
