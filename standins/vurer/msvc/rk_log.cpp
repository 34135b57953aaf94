// CRKLog built the maker's way: formats with msvcrt.dll's _vsnprintf, as a library on the shared
// C run time does, and hands the finished message to the logger's C functions, which keep the
// level of each thread's next line and write it.
#include <stdarg.h>

#include "msvc_runtime.h"
#include "vurer.h"
#include "vurer_core.h"

namespace {

// _vsnprintf and _vscprintf on a copy of args, so that args can be used again.
int FormatInto(char* pBuffer, size_t nCount, const char* pszFormat, va_list args) {
  va_list argsCopy;
  va_copy(argsCopy, args);
  const int nLength = _vsnprintf(pBuffer, nCount, pszFormat, argsCopy);
  va_end(argsCopy);
  return nLength;
}

int Measure(const char* pszFormat, va_list args) {
  va_list argsCopy;
  va_copy(argsCopy, args);
  const int nLength = _vscprintf(pszFormat, argsCopy);
  va_end(argsCopy);
  return nLength;
}

}  // namespace

CRKLog::CRKLog() : m_pImpl(VurerCore_NewLog()) {}

CRKLog::~CRKLog() { VurerCore_DeleteLog(m_pImpl); }

void CRKLog::storage(const char* folder, const char* category, const char* name, bool bFlag1,
                     bool bFlag2) {
  VurerCore_Storage(m_pImpl, folder, category, name, bFlag1 ? 1 : 0, bFlag2 ? 1 : 0);
}

CRKLog& CRKLog::operator()(Lvl level) {
  VurerCore_Level(m_pImpl, level);
  return *this;
}

void CRKLog::Write(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  char szMessage[1024];
  const int nLength = FormatInto(szMessage, sizeof(szMessage) - 1, format, args);
  if (nLength >= 0) {
    szMessage[nLength] = '\0';
    VurerCore_Write(m_pImpl, szMessage);
  } else {
    // Longer than the stack buffer: measured, then formatted on the heap, never cut. A logger
    // never throws into its caller: a message that cannot be held is dropped.
    const int nNeeded = Measure(format, args);
    try {
      char* pMessage = nNeeded >= 0 ? new char[static_cast<size_t>(nNeeded) + 1] : nullptr;
      if (pMessage != nullptr) {
        FormatInto(pMessage, static_cast<size_t>(nNeeded) + 1, format, args);
        pMessage[nNeeded] = '\0';
        VurerCore_Write(m_pImpl, pMessage);
        delete[] pMessage;
      }
    } catch (...) {
    }
  }
  va_end(args);
}
