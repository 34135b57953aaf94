// One call into a sink's notification operation, described by its slot and the simulator's
// generic arguments, and the guarded call itself.
#ifndef PLEXOM_SINK_CALL_H_
#define PLEXOM_SINK_CALL_H_

#include "plexom.h"

namespace plexom {

constexpr int kSlotCount = 11;
constexpr int kSlotReqNotify = 6;

struct SinkCall {
  int nSlot = 0;
  // Texts 1..3 and integers 1..2, taken in the slot's argument order:
  //   0, 3: (t1, t2, i1, i2)    1, 2, 4: (t1, t2, i1)    5: ()
  //   7, 8: (t1, t2, t3)        9: (i1, i2, t1)          10: (t1, t2, t3, i1)
  const CString* pText[3] = {nullptr, nullptr, nullptr};
  long nInt[2] = {0, 0};
  // Slot 6 (OnReqNotify) only.
  long nStatus = 0;
  unsigned long dwCookie = 0;
  long nValue = 0;
  unsigned char* pData = nullptr;
  unsigned long nLength = 0;
};

// Calls the slot's operation. Returns its status, or -1 for a slot out of range; an exception
// from the sink is caught, *pThrew set and -1 returned. A missing text is passed as empty.
// Called on a library thread without any lock.
long CallSink(IIQZMsgNotify* pSink, const SinkCall& call, bool* pThrew) noexcept;

}  // namespace plexom

#endif  // PLEXOM_SINK_CALL_H_
