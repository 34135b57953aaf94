// CString: a narrow byte string that may hold zero bytes. A null pointer makes an empty text.
// Every growth that cannot get memory throws CMemoryException*. Copies are deep: a CString
// built in one module can be read, copied and destroyed in another, since all modules share
// one heap.
//
// The memory layout is the shared framework run time's, because the messaging and logging
// libraries are built against it and read, copy and keep the strings handed to them: the object
// is one pointer to the zero-terminated characters, and a CStringData header sits right before
// them. Our buffers always carry the reference count -1, which that run time reads as a locked
// buffer: its code copies such a string and never shares it, so it never frees our storage.
// Strings that its code builds and hands to us (reference count 0 or more) are only read here.
#ifndef NORLEN_PLATFORM_AFX_AFXSTR_H_
#define NORLEN_PLATFORM_AFX_AFXSTR_H_

// The C headers, not their C++ forms: the messaging library's declarations include this file,
// and the build also compiles them for the maker's compiler's ABI, with no C++ library.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

struct CStringData {
  int32_t nRefs;         // -1 for every buffer of ours, and for the empty string
  int32_t nDataLength;   // bytes of text, not counting the terminating zero
  int32_t nAllocLength;  // bytes the buffer holds beyond the header, less the zero; 0: empty
  char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
};

static_assert(sizeof(CStringData) == 12, "the framework's string header is three 32-bit words");
static_assert(offsetof(CStringData, nRefs) == 0 && offsetof(CStringData, nDataLength) == 4 &&
                  offsetof(CStringData, nAllocLength) == 8,
              "the framework's string header: reference count, length, allocated length");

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

  int GetLength() const noexcept { return GetData()->nDataLength; }
  bool IsEmpty() const noexcept { return GetLength() == 0; }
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
  CStringData* GetData() const noexcept { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
  bool IsOwned() const noexcept;
  void SetLength(int nLength) noexcept;
  void Assign(const char* pch, int nLength);
  void Reserve(int nLength);
  // Releases the old buffer and takes pData's, whose text is nLength bytes long.
  void Adopt(CStringData* pData, int nLength) noexcept;

  char* m_pchData;  // never null: the characters of a CStringData, the empty string's when none
};

static_assert(sizeof(CString) == sizeof(char*), "a CString is one pointer to its characters");

#endif  // NORLEN_PLATFORM_AFX_AFXSTR_H_
