// Building the payload of a notification record: zero-filled layouts, texts cut to their field.
#ifndef NORLEN_NOTIFY_NOTIFY_RECORDS_H_
#define NORLEN_NOTIFY_NOTIFY_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "norlen.h"
#include "platform/afx.h"

// Copies the text up to its first zero byte, at most nWidth - 1 bytes, into a zero-filled field
// of nWidth bytes. No terminator is written: the zero fill provides it.
void CopyTextField(char* pField, std::size_t nWidth, const CString& text) noexcept;

// Starts a record of the given kind whose payload is a zero-filled layout of nLength bytes,
// and returns the payload for the caller to fill. Bytes past nLength are left as they are:
// no pull ever copies them.
inline unsigned char* BeginRecord(NotifyRecord* pRecord, int32_t nKind, uint32_t nLength) noexcept {
  pRecord->Kind = nKind;
  pRecord->Length = nLength;
  for (uint32_t i = 0; i < nLength; ++i) pRecord->Payload[i] = 0;
  return pRecord->Payload;
}

#endif  // NORLEN_NOTIFY_NOTIFY_RECORDS_H_
