/*
 * Gives the logger its clock, thread id, folder creation and text conventions, with the Windows or
 * POSIX branch chosen at compile time. MakeFolders walks a path and hands each parent prefix, then
 * the whole path, to MakeOneFolder. The functions share no state.
 */
#include "log_platform.h"

#if defined(_WIN32)
#include "platform/win.h"
#else
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace vurer {

namespace {

bool IsSeparator(char ch) noexcept {
#if defined(_WIN32)
  return ch == '\\' || ch == '/';
#else
  return ch == '/';
#endif
}

// Creates one folder; an existing one counts as made.
bool MakeOneFolder(const std::string& path) noexcept {
#if defined(_WIN32)
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  // Creation also fails when the name exists, so the attributes tell an existing folder from a
  // file of that name.
  const DWORD dwAttributes = GetFileAttributesA(path.c_str());
  return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
#else
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat info;
  // errno is tested before stat runs, since stat may overwrite it.
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

}  // namespace

LocalTime LocalNow() noexcept {
  LocalTime now = {};
#if defined(_WIN32)
  SYSTEMTIME st;
  GetLocalTime(&st);
  now.nYear = st.wYear;
  now.nMonth = st.wMonth;
  now.nDay = st.wDay;
  now.nHour = st.wHour;
  now.nMinute = st.wMinute;
  now.nSecond = st.wSecond;
  now.nMillisecond = st.wMilliseconds;
#else
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  struct tm local;
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become 2024 and 3.
  now.nYear = local.tm_year + 1900;
  now.nMonth = local.tm_mon + 1;
  now.nDay = local.tm_mday;
  now.nHour = local.tm_hour;
  now.nMinute = local.tm_min;
  now.nSecond = local.tm_sec;
  now.nMillisecond = static_cast<int>(tv.tv_usec / 1000);
#endif
  return now;
}

unsigned long CurrentThreadId() noexcept {
#if defined(_WIN32)
  return GetCurrentThreadId();
#else
  return static_cast<unsigned long>(syscall(SYS_gettid));
#endif
}

bool MakeFolders(const std::string& path) noexcept {
  if (path.empty()) return true;
  try {
    // Every prefix that ends just before a separator is a parent; a drive or a root (an empty
    // or "C:" prefix) is never made.
    for (std::size_t i = 1; i < path.size(); ++i) {
      // For "/var/log/app" the parents are "/var" and "/var/log". In a run of separators only the
      // first ends a prefix, so "a//b" yields "a" once.
      if (!IsSeparator(path[i]) || IsSeparator(path[i - 1])) continue;
      const std::string parent = path.substr(0, i);
      if (parent.back() == ':') continue;
      // A parent's failure is not final: the result for the full path decides what is returned.
      MakeOneFolder(parent);
    }
    return MakeOneFolder(path);
  } catch (...) {
    return false;
  }
}

char PathSeparator() noexcept {
#if defined(_WIN32)
  return '\\';
#else
  return '/';
#endif
}

const char* LineEnd() noexcept {
#if defined(_WIN32)
  return "\r\n";
#else
  return "\n";
#endif
}

}  // namespace vurer
