/*
 * Turns an engine call record into a member call on a registered sink: CallSink recovers the sink
 * from the context, Dispatch builds the texts and picks the operation by slot, and the status
 * travels back.
 */
#include "sink_calls.h"

#include "plexom.h"

namespace plexom_msvc {

namespace {

CString Text(const PlexomCoreText& text) { return CString(text.pch, text.nLength); }

int Int(const PlexomCoreCall& call, int nIndex) { return static_cast<int>(call.nInt[nIndex]); }

long Dispatch(IIQZMsgNotify* pSink, const PlexomCoreCall& call) {
  const CString t1 = Text(call.text[0]);
  const CString t2 = Text(call.text[1]);
  const CString t3 = Text(call.text[2]);
  switch (call.nSlot) {
    case 0:
      return pSink->OnNotify0(t1, t2, Int(call, 0), Int(call, 1));
    case 1:
      return pSink->OnNotify1(t1, t2, Int(call, 0));
    case 2:
      return pSink->OnNotify2(t1, t2, Int(call, 0));
    case 3:
      return pSink->OnNotify3(t1, t2, Int(call, 0), Int(call, 1));
    case 4:
      return pSink->OnNotify4(t1, t2, Int(call, 0));
    case 5:
      return pSink->OnKeepAlive();
    case 6:
      return pSink->OnReqNotify(call.nStatus, call.dwCookie, call.nValue, call.pData, call.nLength);
    case 7:
      // From here slot and method numbers part: slot 7 is OnNotify5, slot 10 is OnNotify9.
      return pSink->OnNotify5(t1, t2, t3);
    case 8:
      return pSink->OnNotify8(t1, t2, t3);
    case 9:
      return pSink->OnTextNotify(Int(call, 0), Int(call, 1), t1);
    case 10:
      return pSink->OnNotify9(t1, t2, t3, Int(call, 0));
    default:
      return -1;
  }
}

}  // namespace

long __cdecl CallSink(void* pContext, const PlexomCoreCall* pCall, int* pThrew) {
  // Covers building the texts too, so a failed CString allocation also counts as a throw; an
  // unknown slot returns the same -1 but leaves *pThrew alone.
  try {
    return Dispatch(static_cast<IIQZMsgNotify*>(pContext), *pCall);
  } catch (...) {
  }
  *pThrew = 1;
  return -1;
}

}  // namespace plexom_msvc
