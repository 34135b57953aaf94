/*
 * Flattens each notification into a PlexomCoreCall and sends it through one function pointer, so
 * neither a CString nor a C++ exception has to cross to the other compiler's library. An operation
 * fills the texts with Texts, adds its numbers with Ints if it has any, and ends in Forward, which
 * returns the table's status or throws SinkThrew. The texts are borrowed, not copied, so their
 * pointers must not be kept after the call.
 */
#include "callback_sink.h"

namespace plexom {

namespace {

PlexomCoreText Bytes(const CString& text) noexcept { return {text.GetString(), text.GetLength()}; }

PlexomCoreCall Texts(int nSlot, const CString* p1, const CString* p2, const CString* p3) noexcept {
  PlexomCoreCall call = {};
  call.nSlot = nSlot;
  const CString* texts[3] = {p1, p2, p3};
  for (int i = 0; i < 3; ++i) {
    // A null argument leaves its text as the zeroing above made it: OnKeepAlive sends three texts
    // of null and length 0.
    if (texts[i] != nullptr) call.text[i] = Bytes(*texts[i]);
  }
  return call;
}

PlexomCoreCall Ints(PlexomCoreCall call, long i1, long i2 = 0) noexcept {
  call.nInt[0] = i1;
  call.nInt[1] = i2;
  return call;
}

}  // namespace

long CallbackSink::Forward(const PlexomCoreCall& call) {
  const PlexomCoreSink table = m_table;  // the object may be gone once the call returns
  int nThrew = 0;
  const long nStatus = table.pfnCall(table.pContext, &call, &nThrew);
  // The flag starts at 0, so the callee needs to write it only when it threw; the status is then
  // discarded.
  if (nThrew != 0) throw SinkThrew();
  return nStatus;
}

long CallbackSink::OnNotify0(const CString& text, const CString& key, int value1, int value2) {
  return Forward(Ints(Texts(0, &text, &key, nullptr), value1, value2));
}

long CallbackSink::OnNotify1(const CString& id, const CString& key, int value) {
  return Forward(Ints(Texts(1, &id, &key, nullptr), value));
}

long CallbackSink::OnNotify2(const CString& id, const CString& key, int value) {
  return Forward(Ints(Texts(2, &id, &key, nullptr), value));
}

long CallbackSink::OnNotify3(const CString& id, const CString& key, int value1, int value2) {
  return Forward(Ints(Texts(3, &id, &key, nullptr), value1, value2));
}

long CallbackSink::OnNotify4(const CString& id, const CString& key, int value) {
  return Forward(Ints(Texts(4, &id, &key, nullptr), value));
}

long CallbackSink::OnKeepAlive() { return Forward(Texts(5, nullptr, nullptr, nullptr)); }

long CallbackSink::OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                               unsigned long length) {
  PlexomCoreCall call = Texts(6, nullptr, nullptr, nullptr);
  call.nStatus = status;
  call.dwCookie = cookie;
  call.nValue = value;
  call.pData = data;
  call.nLength = length;
  return Forward(call);
}

// Slot numbers do not follow the method names: OnNotify5 goes out as 7 and OnNotify9 as 10. The
// receiver tells the calls apart by this number.
long CallbackSink::OnNotify5(const CString& id, const CString& key, const CString& text) {
  return Forward(Texts(7, &id, &key, &text));
}

long CallbackSink::OnNotify8(const CString& id, const CString& key, const CString& text) {
  return Forward(Texts(8, &id, &key, &text));
}

long CallbackSink::OnTextNotify(int arg1, int arg2, const CString& text) {
  return Forward(Ints(Texts(9, &text, nullptr, nullptr), arg1, arg2));
}

long CallbackSink::OnNotify9(const CString& id, const CString& key, const CString& shortText,
                             int value) {
  return Forward(Ints(Texts(10, &id, &key, &shortText), value));
}

}  // namespace plexom
