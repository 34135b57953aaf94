// Reading a pulled ring record by its kind.
#ifndef NORLEN_TOOLS_SUPPORT_NOTIFY_DECODE_H_
#define NORLEN_TOOLS_SUPPORT_NOTIFY_DECODE_H_

#include "events.h"

// Fills the decoded fields of *pEvent (id, key, values, text; the fields' bytes, unescaped) from
// the payload of a record of kind nKind. pPayload must hold NORLEN_PAYLOAD_CAPACITY readable bytes.
// Returns true for the kinds with a layout (0, 1, 2, 3, 4, 5, 8, 9); for any other kind it clears
// the decoded fields, sets bDecoded false and returns false. Reads only within each field's width.
bool DecodeRecord(int nKind, const unsigned char* pPayload, NotifyEvent* pEvent);

#endif  // NORLEN_TOOLS_SUPPORT_NOTIFY_DECODE_H_
