// What the logger needs from the system: the local time, the calling thread's id and folder
// creation. Everything that differs between Windows and Linux is behind these few calls, each
// defined once per system in win32/log_platform.cpp and posix/log_platform.cpp.
#ifndef VURER_LOG_PLATFORM_H_
#define VURER_LOG_PLATFORM_H_

#include <string>

namespace vurer {

struct LocalTime {
  int nYear;
  int nMonth;  // 1..12
  int nDay;    // 1..31
  int nHour;
  int nMinute;
  int nSecond;
  int nMillisecond;
};

// The local wall-clock time now, to the millisecond. Any thread.
LocalTime LocalNow() noexcept;

// The system's id of the calling thread (the number other tools show for it). Any thread.
unsigned long CurrentThreadId() noexcept;

// Creates the folder and every missing parent. True when the folder exists afterwards.
// Any thread; creating the same folder from two threads at once is harmless.
bool MakeFolders(const std::string& path) noexcept;

// Creates one folder whose parent exists; an existing folder counts as made. Any thread.
bool MakeOneFolder(const std::string& path) noexcept;

// True for a character that separates path components ('/' everywhere, '\\' on Windows too).
bool IsPathSeparator(char ch) noexcept;

// The separator of path components, and the end of a line in a log file.
char PathSeparator() noexcept;
const char* LineEnd() noexcept;

}  // namespace vurer

#endif  // VURER_LOG_PLATFORM_H_
