// CString as the shared MFC run time lays it out and treats it, for the libraries built the
// maker's way (the MSVC-built doubles). The declarations of the messaging library
// (platform/plexom/plexom.h) include "platform/afx/afxstr.h"; this folder is searched first
// there, so the same declarations name this class, and every CString reference that crosses
// between Norlen and such a library is read by MFC's rules.
//
// One pointer to zero-terminated characters, which a CStringData precedes. The empty string
// points at a static nil whose count is -1. Copy-construction shares a buffer whose count is
// 0 or more and copies a locked one (count below 0); assignment copies when either side is
// locked (the nil excepted), otherwise it releases its own buffer and shares. Release frees a
// buffer (delete[], on msvcrt.dll's heap) when its count drops to 0 or below; it never touches
// the nil. Counts change with InterlockedIncrement and InterlockedDecrement.
#ifndef STANDINS_MSVC_PLATFORM_AFX_AFXSTR_H_
#define STANDINS_MSVC_PLATFORM_AFX_AFXSTR_H_

#include <stddef.h>

struct CStringData {
  long nRefs;  // -1: locked (or the nil): never shared, never freed by a CString
  int nDataLength;
  int nAllocLength;
  char* data() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(CStringData) == 12, "MFC's CStringData is 12 bytes");
static_assert(offsetof(CStringData, nRefs) == 0, "nRefs at 0");
static_assert(offsetof(CStringData, nDataLength) == 4, "nDataLength at 4");
static_assert(offsetof(CStringData, nAllocLength) == 8, "nAllocLength at 8");

class CString {
 public:
  CString();
  // nLength bytes at pch (zero bytes included); an empty text for nLength <= 0.
  CString(const char* pch, int nLength);
  CString(const CString& stringSrc);
  ~CString();
  CString& operator=(const CString& stringSrc);
  // Copies up to the first zero byte; null gives the empty text.
  CString& operator=(const char* psz);

  int GetLength() const { return GetData()->nDataLength; }
  const char* GetString() const { return m_pchData; }
  operator const char*() const { return m_pchData; }  // NOLINT: MFC's conversion
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }

 private:
  void Init();
  // A new buffer of nLength characters and its terminator, count 1; the nil for 0.
  void AllocBuffer(int nLength);
  // Gives up this string's hold on its buffer; the string is left on the nil.
  void Release();
  // Makes this string an unshared copy of nLength bytes at pch.
  void AssignCopy(int nLength, const char* pch);

  char* m_pchData;
};
static_assert(sizeof(CString) == sizeof(char*), "MFC's CString is one pointer");

#endif  // STANDINS_MSVC_PLATFORM_AFX_AFXSTR_H_
