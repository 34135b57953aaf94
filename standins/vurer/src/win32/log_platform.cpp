// The logger's system calls on Windows.
#include "log_platform.h"

// This library stands beside Norlen and takes nothing of its platform layer.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace vurer {

LocalTime LocalNow() noexcept {
  SYSTEMTIME st;
  GetLocalTime(&st);
  LocalTime now = {};
  now.nYear = st.wYear;
  now.nMonth = st.wMonth;
  now.nDay = st.wDay;
  now.nHour = st.wHour;
  now.nMinute = st.wMinute;
  now.nSecond = st.wSecond;
  now.nMillisecond = st.wMilliseconds;
  return now;
}

unsigned long CurrentThreadId() noexcept { return GetCurrentThreadId(); }

bool MakeOneFolder(const std::string& path) noexcept {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  const DWORD dwAttributes = GetFileAttributesA(path.c_str());
  return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPathSeparator(char ch) noexcept { return ch == '\\' || ch == '/'; }

char PathSeparator() noexcept { return '\\'; }

const char* LineEnd() noexcept { return "\r\n"; }

}  // namespace vurer
