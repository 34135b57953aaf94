/*
 * Turns the raw payload of a record into the named fields of a NotifyEvent. DecodeRecord resets
 * the decoded fields, and a switch generated from the kind table then picks the layout; Load
 * copies the payload into it, and overload resolution on that type selects the Decode that moves
 * its fields across. A kind outside the table leaves the event cleared.
 */
#include "notify_decode.h"

#include <cstring>

#include "safe_text.h"

namespace {

// Copies instead of casting the pointer, since a byte buffer promises no alignment for the
// layout's integers.
template <typename Layout>
Layout Load(const unsigned char* pPayload) {
  static_assert(sizeof(Layout) <= NORLEN_PAYLOAD_CAPACITY, "layout fits the payload");
  Layout layout;
  std::memcpy(&layout, pPayload, sizeof(layout));
  return layout;
}

template <typename Layout>
void TakeIdAndKey(const Layout& layout, NotifyEvent* pEvent) {
  pEvent->bHasId = true;
  AssignFieldText(&pEvent->id, layout.Id, sizeof(layout.Id));
  AssignFieldText(&pEvent->key, layout.Key, sizeof(layout.Key));
}

// The overloads below set just what their layout has, so without this a reused event would keep
// the text or values of its previous record.
void Clear(NotifyEvent* pEvent) {
  pEvent->bDecoded = false;
  pEvent->bHasId = false;
  pEvent->id.clear();
  pEvent->key.clear();
  pEvent->values[0] = pEvent->values[1] = 0;
  pEvent->nValues = 0;
  pEvent->bHasText = false;
  pEvent->text.clear();
}

// One overload per layout; the header's kind table says which kind has which.
void Decode(const NotifyTextValues& r, NotifyEvent* pEvent) {
  AssignFieldText(&pEvent->key, r.Key, sizeof(r.Key));
  AssignFieldText(&pEvent->text, r.Text, sizeof(r.Text));
  pEvent->bHasText = true;
  pEvent->values[0] = r.Value1;
  pEvent->values[1] = r.Value2;
  pEvent->nValues = 2;
}

void Decode(const NotifyKeyValue& r, NotifyEvent* pEvent) {
  TakeIdAndKey(r, pEvent);
  pEvent->values[0] = r.Value;
  pEvent->nValues = 1;
}

void Decode(const NotifyKeyValues& r, NotifyEvent* pEvent) {
  TakeIdAndKey(r, pEvent);
  pEvent->values[0] = r.Value1;
  pEvent->values[1] = r.Value2;
  pEvent->nValues = 2;
}

void Decode(const NotifyKeyText& r, NotifyEvent* pEvent) {
  TakeIdAndKey(r, pEvent);
  AssignFieldText(&pEvent->text, r.Text, sizeof(r.Text));
  pEvent->bHasText = true;
}

void Decode(const NotifyKeyShortText& r, NotifyEvent* pEvent) {
  TakeIdAndKey(r, pEvent);
  AssignFieldText(&pEvent->text, r.ShortText, sizeof(r.ShortText));
  pEvent->bHasText = true;
  pEvent->values[0] = r.Value;
  pEvent->nValues = 1;
}

}  // namespace

bool DecodeRecord(int nKind, const unsigned char* pPayload, NotifyEvent* pEvent) {
  Clear(pEvent);
  switch (nKind) {
#define NL_DECODE(arg, kind, slot, layout)  \
  case kind:                                \
    Decode(Load<layout>(pPayload), pEvent); \
    break;
    NORLEN_RECORD_KINDS(NL_DECODE, 0)
#undef NL_DECODE
    default:
      return false;
  }
  // Set last, so it stays false for a kind that has no case.
  pEvent->bDecoded = true;
  return true;
}
