/*
 * Turns the raw payload of a pulled notification into the fields of a NotifyEvent. DecodeRecord
 * clears the event, picks the layout from the kind, copies the payload into it and moves its texts
 * and numbers over. The kind must be the one pulled with the payload, since the bytes do not
 * identify their own layout.
 */
#include "notify_decode.h"

#include <cstring>

#include "safe_text.h"

namespace {

// Copying avoids reading the byte buffer through a pointer of another type, which could break
// alignment and aliasing rules.
template <typename Layout>
Layout Load(const unsigned char* pPayload) {
  static_assert(sizeof(Layout) <= NORLEN_PAYLOAD_CAPACITY, "layout fits the payload");
  Layout layout;
  std::memcpy(&layout, pPayload, sizeof(layout));
  return layout;
}

// Layout's Id and Key must be arrays, because sizeof supplies the length limit of each field.
template <typename Layout>
void TakeIdAndKey(const Layout& layout, NotifyEvent* pEvent) {
  pEvent->bHasId = true;
  AssignFieldText(&pEvent->id, layout.Id, sizeof(layout.Id));
  AssignFieldText(&pEvent->key, layout.Key, sizeof(layout.Key));
}

// The caller reuses one event, so without this a record with no text would show the previous
// one's.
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

}  // namespace

bool DecodeRecord(int nKind, const unsigned char* pPayload, NotifyEvent* pEvent) {
  Clear(pEvent);
  switch (nKind) {
    // This layout has no identifier, so bHasId stays false.
    case NORLEN_KIND_TEXT_VALUES: {
      const NotifyTextValues r = Load<NotifyTextValues>(pPayload);
      AssignFieldText(&pEvent->key, r.Key, sizeof(r.Key));
      AssignFieldText(&pEvent->text, r.Text, sizeof(r.Text));
      pEvent->bHasText = true;
      pEvent->values[0] = r.Value1;
      pEvent->values[1] = r.Value2;
      pEvent->nValues = 2;
      break;
    }
    case NORLEN_KIND_KEY_VALUE_1:
    case NORLEN_KIND_KEY_VALUE_2:
    case NORLEN_KIND_KEY_VALUE_4: {
      const NotifyKeyValue r = Load<NotifyKeyValue>(pPayload);
      TakeIdAndKey(r, pEvent);
      pEvent->values[0] = r.Value;
      pEvent->nValues = 1;
      break;
    }
    case NORLEN_KIND_KEY_VALUES: {
      const NotifyKeyValues r = Load<NotifyKeyValues>(pPayload);
      TakeIdAndKey(r, pEvent);
      pEvent->values[0] = r.Value1;
      pEvent->values[1] = r.Value2;
      pEvent->nValues = 2;
      break;
    }
    case NORLEN_KIND_KEY_TEXT_5:
    case NORLEN_KIND_KEY_TEXT_8: {
      const NotifyKeyText r = Load<NotifyKeyText>(pPayload);
      TakeIdAndKey(r, pEvent);
      AssignFieldText(&pEvent->text, r.Text, sizeof(r.Text));
      pEvent->bHasText = true;
      break;
    }
    case NORLEN_KIND_SHORT_TEXT: {
      const NotifyKeyShortText r = Load<NotifyKeyShortText>(pPayload);
      TakeIdAndKey(r, pEvent);
      AssignFieldText(&pEvent->text, r.ShortText, sizeof(r.ShortText));
      pEvent->bHasText = true;
      pEvent->values[0] = r.Value;
      pEvent->nValues = 1;
      break;
    }
    // Also reached with -1, when the pull wrote nothing; the event stays cleared.
    default:
      return false;
  }
  pEvent->bDecoded = true;
  return true;
}
