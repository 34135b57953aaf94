// Showing bytes that came from the library safely: whatever they hold, the result is printable
// ASCII that a terminal or a JSON reader takes as it is.
#ifndef NORLEN_TOOLS_SUPPORT_SAFE_TEXT_H_
#define NORLEN_TOOLS_SUPPORT_SAFE_TEXT_H_

#include <cstddef>
#include <string>

// Appends nLength bytes to *pOut: printable ASCII as it is, a backslash as \\, every other byte
// (zero bytes included) as \xHH with lower-case hex digits. Reuses *pOut's capacity.
void AppendSafeText(std::string* pOut, const unsigned char* pBytes, std::size_t nLength);

// The number of text bytes in a fixed-width, zero-filled field: up to its first zero byte, and
// never more than nWidth when the field holds no zero byte.
std::size_t FieldLength(const char* pField, std::size_t nWidth);

// Replaces *pOut with the bytes of a fixed-width field's text, unchanged (see FieldLength).
void AssignFieldText(std::string* pOut, const char* pField, std::size_t nWidth);

// Appends the escaped form of bytes held in a string (AppendSafeText).
void AppendSafeString(std::string* pOut, const std::string& bytes);

// Appends the bytes as two lower-case hex digits each, with cSeparator between bytes (none when
// cSeparator is 0).
void AppendHex(std::string* pOut, const unsigned char* pBytes, std::size_t nLength,
               char cSeparator);

#endif  // NORLEN_TOOLS_SUPPORT_SAFE_TEXT_H_
