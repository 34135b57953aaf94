/*
 * Copies strings into the fixed-width text fields of a record, leaving at least the last byte
 * untouched.
 */
#include "notify/notify_records.h"

#include <cstring>

void CopyTextField(char* pField, std::size_t nWidth, const CString& text) noexcept {
  const char* pText = text.GetString();
  std::size_t nLimit = nWidth - 1;
  std::size_t nLength = static_cast<std::size_t>(text.GetLength());
  if (nLength > nLimit) nLength = nLimit;
  // Searches only the clamped length: in an 8-byte field, a 10-byte text without zeros gives 7
  // bytes.
  const void* pZero = std::memchr(pText, 0, nLength);
  if (pZero != nullptr) nLength = static_cast<std::size_t>(static_cast<const char*>(pZero) - pText);
  std::memcpy(pField, pText, nLength);
}
