// The text of one log line: "YYYY-MM-DD hh:mm:ss.mmm <level> <thread id> <message>".
#ifndef VURER_LOG_LINE_H_
#define VURER_LOG_LINE_H_

#include <cstddef>
#include <string>

#include "log_platform.h"

namespace vurer {

// Replaces *pLine with the finished line, line end included. Control characters of the
// message (below 0x20, and 0x7F) are written as \xHH, so one message is always one line.
// Throws std::bad_alloc when the line cannot be held. Any thread.
void BuildLine(const LocalTime& when, int nLevel, unsigned long dwThreadId, const char* pMessage,
               std::size_t nLength, std::string* pLine);

}  // namespace vurer

#endif  // VURER_LOG_LINE_H_
