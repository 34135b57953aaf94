/*
 * Works out the log folder from an executable's name: the one stored by SetLogClientModule if
 * there is one, otherwise the one Windows reports for the module state's instance handle. Both go
 * through LogFolderFor.
 */
#include "core/log_place.h"

#include <cstring>

#include "platform/module.h"
#include "platform/win.h"

namespace {
constexpr unsigned kModuleNameSize = 260;
// The executable that SetLogClientModule named; empty while none is named.
char g_szClientModule[kModuleNameSize];
}  // namespace

bool SetLogClientModule(const char* pszModuleName) noexcept {
  if (pszModuleName == nullptr) {
    g_szClientModule[0] = '\0';
    return true;
  }
  const std::size_t nLength = std::strlen(pszModuleName);
  // The terminating null needs a place too, so 259 characters is the longest name that fits.
  if (nLength >= kModuleNameSize) return false;
  std::memcpy(g_szClientModule, pszModuleName, nLength + 1);
  return true;
}

CString LogFolderFor(const char* pszModuleName, unsigned nLength, unsigned nBufferSize) {
  // A name that filled the buffer may have been cut: it is not trusted.
  if (nLength == 0 || nLength >= nBufferSize) return CString("Log");
  const char* pLast = nullptr;
  for (unsigned i = 0; i < nLength; ++i) {
    if (pszModuleName[i] == kPathSeparator) pLast = pszModuleName + i;
  }
  if (pLast == nullptr) return CString("Log");
  // The + 1 keeps the separator: with a backslash as separator, C:\app\x.exe has its last one at
  // index 6, so 7 characters stay and the result is C:\app\Log.
  CString folder(pszModuleName, static_cast<int>(pLast - pszModuleName + 1));
  folder += "Log";
  return folder;
}

CString LogFolder() {
  if (g_szClientModule[0] != '\0') {
    return LogFolderFor(g_szClientModule, static_cast<unsigned>(std::strlen(g_szClientModule)),
                        kModuleNameSize);
  }
  char szName[kModuleNameSize];
  const DWORD nLength =
      GetModuleFileNameA(AfxGetModuleState()->m_hCurrentInstanceHandle, szName, kModuleNameSize);
  return LogFolderFor(szName, nLength, kModuleNameSize);
}
