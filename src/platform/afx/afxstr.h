// CString: a narrow byte string that may hold zero bytes. A null pointer makes an empty text.
// Every growth that cannot get memory throws CMemoryException*. Copies are deep: a CString
// built in one module can be read, copied and destroyed in another, since all modules share
// one heap.
#ifndef NORLEN_PLATFORM_AFX_AFXSTR_H_
#define NORLEN_PLATFORM_AFX_AFXSTR_H_

#include <cstdarg>

class CString {
 public:
  CString() noexcept;
  CString(const char* psz);  // NOLINT: implicit, as in the framework
  CString(const char* pch, int nLength);
  CString(const CString& other);
  CString(CString&& other) noexcept;
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* psz);
  CString& operator+=(const CString& other);
  CString& operator+=(const char* psz);
  CString& operator+=(char ch);

  int GetLength() const noexcept { return m_nDataLength; }
  bool IsEmpty() const noexcept { return m_nDataLength == 0; }
  void Empty() noexcept;
  // The bytes, always followed by a zero byte; never null.
  const char* GetString() const noexcept { return m_pchData; }
  operator const char*() const noexcept { return m_pchData; }  // NOLINT
  char GetAt(int nIndex) const noexcept { return m_pchData[nIndex]; }

  // Replaces the text with the printf-style result; the arguments may point into this string.
  // A format the C library rejects leaves the text empty. Throws CMemoryException* on
  // exhaustion and leaves the text as it was.
  void Format(const char* pszFormat, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void FormatV(const char* pszFormat, va_list args);
  // Removes trailing space, tab, LF, VT, FF and CR.
  void TrimRight() noexcept;
  // Appends nLength bytes, zero bytes included.
  void Append(const char* pch, int nLength);

  friend bool operator==(const CString& a, const CString& b) noexcept;
  friend bool operator==(const CString& a, const char* b) noexcept;
  friend bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) noexcept { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) noexcept;

 private:
  void Assign(const char* pch, int nLength);
  void Reserve(int nLength);

  char* m_pchData;     // never null; points at s_chNil when nothing is allocated
  int m_nDataLength;   // bytes of text, not counting the terminating zero
  int m_nAllocLength;  // 0 when m_pchData is not owned
};

#endif  // NORLEN_PLATFORM_AFX_AFXSTR_H_
