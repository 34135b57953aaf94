// What the libraries built the maker's way take from msvcrt.dll besides operator new and
// delete, declared here since no C run time's headers are on the build machine (the import
// library comes from tests/bundle/msvcrt.def).
#ifndef STANDINS_MSVC_MSVC_RUNTIME_H_
#define STANDINS_MSVC_MSVC_RUNTIME_H_

#include <stdarg.h>
#include <stddef.h>

extern "C" {
void* __cdecl memcpy(void* pDest, const void* pSource, size_t nCount);
void* __cdecl memset(void* pDest, int nByte, size_t nCount);
size_t __cdecl strlen(const char* psz);
int __cdecl strcmp(const char* psz1, const char* psz2);
// Writes at most nCount characters; returns their number, or -1 when the text did not fit (no
// terminator is written then).
int __cdecl _vsnprintf(char* pBuffer, size_t nCount, const char* pszFormat, va_list args);
// The number of characters the format gives, without the terminator.
int __cdecl _vscprintf(const char* pszFormat, va_list args);
}

#endif  // STANDINS_MSVC_MSVC_RUNTIME_H_
