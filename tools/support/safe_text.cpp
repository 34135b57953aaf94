/*
 * Renders bytes as printable ASCII and reads text out of fixed-width fields. AssignFieldText keeps
 * a field's bytes raw, so escaping is left to the moment of display.
 */
#include "safe_text.h"

#include <cstring>

namespace {
const char kHexDigits[] = "0123456789abcdef";
}  // namespace

void AppendSafeText(std::string* pOut, const unsigned char* pBytes, std::size_t nLength) {
  for (std::size_t i = 0; i < nLength; ++i) {
    const unsigned char c = pBytes[i];
    // Doubling the backslash keeps the escapes unambiguous: a zero byte gives \x00, while those
    // four characters as input give \\x00.
    if (c == '\\') {
      pOut->append("\\\\");
    } else if (c >= 0x20 && c < 0x7f) {
      pOut->push_back(static_cast<char>(c));
    } else {
      const char escaped[4] = {'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 0x0f]};
      pOut->append(escaped, sizeof(escaped));
    }
  }
}

std::size_t FieldLength(const char* pField, std::size_t nWidth) {
  // The search is bounded by nWidth because a full field has no terminator.
  const void* const pZero = std::memchr(pField, 0, nWidth);
  return pZero == nullptr ? nWidth
                          : static_cast<std::size_t>(static_cast<const char*>(pZero) - pField);
}

void AssignFieldText(std::string* pOut, const char* pField, std::size_t nWidth) {
  pOut->assign(pField, FieldLength(pField, nWidth));
}

void AppendSafeString(std::string* pOut, const std::string& bytes) {
  AppendSafeText(pOut, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void AppendHex(std::string* pOut, const unsigned char* pBytes, std::size_t nLength,
               char cSeparator) {
  for (std::size_t i = 0; i < nLength; ++i) {
    // With ':' the bytes 0a ff become "0a:ff", with no separator at either end.
    if (i > 0 && cSeparator != 0) pOut->push_back(cSeparator);
    pOut->push_back(kHexDigits[pBytes[i] >> 4]);
    pOut->push_back(kHexDigits[pBytes[i] & 0x0f]);
  }
}
