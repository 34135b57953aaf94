// The logger's system calls on Linux.
#include "log_platform.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vurer {

LocalTime LocalNow() noexcept {
  struct timeval tv;
  // A single clock reading supplies both seconds and milliseconds, so they cannot disagree across
  // a second boundary.
  gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  struct tm local;
  localtime_r(&seconds, &local);
  LocalTime now = {};
  // The tm year counts from 1900 and the month from 0, so 125 and 0 become 2025 and 1.
  now.nYear = local.tm_year + 1900;
  now.nMonth = local.tm_mon + 1;
  now.nDay = local.tm_mday;
  now.nHour = local.tm_hour;
  now.nMinute = local.tm_min;
  now.nSecond = local.tm_sec;
  now.nMillisecond = static_cast<int>(tv.tv_usec / 1000);
  return now;
}

unsigned long CurrentThreadId() noexcept { return static_cast<unsigned long>(syscall(SYS_gettid)); }

bool MakeOneFolder(const std::string& path) noexcept {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat info;
  // EEXIST also covers a plain file of that name, so stat must confirm a folder; errno is tested
  // before stat can overwrite it.
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPathSeparator(char ch) noexcept { return ch == '/'; }

char PathSeparator() noexcept { return '/'; }

const char* LineEnd() noexcept { return "\n"; }

}  // namespace vurer
