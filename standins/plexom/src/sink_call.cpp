/*
 * Turns a slot number and a bundle of generic arguments into the matching call on a sink, and
 * stops exceptions at that boundary. CallSink guards Dispatch, which picks the operation and fills
 * its parameters from the bundle.
 */
#include "sink_call.h"

#include "platform/afx/except.h"

namespace plexom {

namespace {

// The empty string is static, so the returned reference outlives this function and stays valid
// throughout the sink's call.
const CString& Text(const SinkCall& call, int nIndex) noexcept {
  static const CString s_empty;
  return call.pText[nIndex] != nullptr ? *call.pText[nIndex] : s_empty;
}

int Int(const SinkCall& call, int nIndex) noexcept { return static_cast<int>(call.nInt[nIndex]); }

long Dispatch(IIQZMsgNotify* pSink, const SinkCall& call) {
  const CString& t1 = Text(call, 0);
  const CString& t2 = Text(call, 1);
  const CString& t3 = Text(call, 2);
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
    case kSlotReqNotify:
      return pSink->OnReqNotify(call.nStatus, call.dwCookie, call.nValue, call.pData, call.nLength);
    case 7:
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

// *pThrew is set on an exception but not cleared otherwise, so the caller initialises it.
long CallSink(IIQZMsgNotify* pSink, const SinkCall& call, bool* pThrew) noexcept {
  try {
    return Dispatch(pSink, call);
  } catch (CException* e) {
    // MFC throws pointers; Delete frees the object only when it was heap-allocated.
    e->Delete();
  } catch (...) {
  }
  *pThrew = true;
  return -1;
}

}  // namespace plexom
