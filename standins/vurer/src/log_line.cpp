/*
 * Builds a log line in the caller's string from a time, level and thread prefix, the escaped
 * message and the platform's line end.
 */
#include "log_line.h"

#include <cstdio>

namespace vurer {

namespace {

// Takes an unsigned char, because bytes from 0x80 up would be negative as signed char and pass for
// control characters.
bool IsControl(unsigned char ch) noexcept { return ch < 0x20 || ch == 0x7F; }

// A line feed, 0x0A, becomes the four characters \x0A; backslashes in the message pass unchanged.
void AppendEscaped(const char* pMessage, std::size_t nLength, std::string* pLine) {
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < nLength; ++i) {
    const unsigned char ch = static_cast<unsigned char>(pMessage[i]);
    if (IsControl(ch)) {
      const char escaped[4] = {'\\', 'x', kHex[ch >> 4], kHex[ch & 0x0F]};
      pLine->append(escaped, sizeof(escaped));
    } else {
      pLine->push_back(static_cast<char>(ch));
    }
  }
}

}  // namespace

void BuildLine(const LocalTime& when, int nLevel, unsigned long dwThreadId, const char* pMessage,
               std::size_t nLength, std::string* pLine) {
  char szPrefix[96];
  const int nPrefix =
      std::snprintf(szPrefix, sizeof(szPrefix), "%04d-%02d-%02d %02d:%02d:%02d.%03d %d %lu ",
                    when.nYear, when.nMonth, when.nDay, when.nHour, when.nMinute, when.nSecond,
                    when.nMillisecond, nLevel, dwThreadId);
  // A negative snprintf result would turn into a huge length, so it counts as an empty prefix.
  pLine->assign(szPrefix, nPrefix > 0 ? static_cast<std::size_t>(nPrefix) : 0);
  AppendEscaped(pMessage, nLength, pLine);
  pLine->append(LineEnd());
}

}  // namespace vurer
