#include "platform/afx/afxstr.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/afx/except.h"

namespace {

// What every empty string points at. Nothing ever writes to it: a string writes only into
// storage it owns (m_nAllocLength > 0).
char s_chNil[1] = {0};

// Storage for nLength bytes and the terminating zero. Throws CMemoryException* when the heap
// cannot provide it, or when the length cannot be represented.
char* AllocBuffer(long long nLength) {
  if (nLength < 0 || nLength >= INT_MAX) AfxThrowMemoryException();
  return static_cast<char*>(AfxAlloc(static_cast<std::size_t>(nLength) + 1));
}

// The bytes TrimRight removes. A zero byte is text here, not white space.
bool IsTrailingSpace(char ch) noexcept {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

CString::CString() noexcept : m_pchData(s_chNil), m_nDataLength(0), m_nAllocLength(0) {}

CString::CString(const char* psz) : CString() {
  if (psz != nullptr) Assign(psz, static_cast<int>(std::strlen(psz)));
}

CString::CString(const char* pch, int nLength) : CString() {
  if (pch != nullptr) Assign(pch, nLength);
}

CString::CString(const CString& other) : CString() { Assign(other.m_pchData, other.m_nDataLength); }

CString::CString(CString&& other) noexcept
    : m_pchData(other.m_pchData),
      m_nDataLength(other.m_nDataLength),
      m_nAllocLength(other.m_nAllocLength) {
  other.m_pchData = s_chNil;
  other.m_nDataLength = 0;
  other.m_nAllocLength = 0;
}

CString::~CString() { Empty(); }

CString& CString::operator=(const CString& other) {
  if (this != &other) Assign(other.m_pchData, other.m_nDataLength);
  return *this;
}

CString& CString::operator=(CString&& other) noexcept {
  if (this != &other) {
    Empty();
    m_pchData = other.m_pchData;
    m_nDataLength = other.m_nDataLength;
    m_nAllocLength = other.m_nAllocLength;
    other.m_pchData = s_chNil;
    other.m_nDataLength = 0;
    other.m_nAllocLength = 0;
  }
  return *this;
}

CString& CString::operator=(const char* psz) {
  if (psz == nullptr) {
    Empty();
  } else {
    Assign(psz, static_cast<int>(std::strlen(psz)));
  }
  return *this;
}

CString& CString::operator+=(const CString& other) {
  Append(other.m_pchData, other.m_nDataLength);
  return *this;
}

CString& CString::operator+=(const char* psz) {
  if (psz != nullptr) Append(psz, static_cast<int>(std::strlen(psz)));
  return *this;
}

CString& CString::operator+=(char ch) {
  Append(&ch, 1);
  return *this;
}

void CString::Empty() noexcept {
  if (m_nAllocLength > 0) AfxFree(m_pchData);
  m_pchData = s_chNil;
  m_nDataLength = 0;
  m_nAllocLength = 0;
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  try {
    FormatV(pszFormat, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  // Most results are short: format into the stack first and measure in the same pass. The
  // arguments may point into this string, so the old text is released only at the end.
  char szSmall[256];
  va_list argsCopy;
  va_copy(argsCopy, args);
  const int nLength = std::vsnprintf(szSmall, sizeof(szSmall), pszFormat, argsCopy);
  va_end(argsCopy);
  if (nLength < 0) {
    Empty();
    return;
  }
  if (nLength < static_cast<int>(sizeof(szSmall))) {
    Assign(szSmall, nLength);
    return;
  }
  char* pNew = AllocBuffer(nLength);
  std::vsnprintf(pNew, static_cast<std::size_t>(nLength) + 1, pszFormat, args);
  Empty();
  m_pchData = pNew;
  m_nDataLength = nLength;
  m_nAllocLength = nLength;
}

void CString::TrimRight() noexcept {
  int nLength = m_nDataLength;
  while (nLength > 0 && IsTrailingSpace(m_pchData[nLength - 1])) --nLength;
  if (nLength == m_nDataLength) return;
  m_pchData[nLength] = '\0';  // the text was not empty, so the storage is owned
  m_nDataLength = nLength;
}

void CString::Append(const char* pch, int nLength) {
  if (pch == nullptr || nLength <= 0) return;
  const long long nNeeded = static_cast<long long>(m_nDataLength) + nLength;
  if (nNeeded >= INT_MAX) AfxThrowMemoryException();
  if (nNeeded > m_nAllocLength) {
    // pch may point into this string's own text, which Reserve moves.
    const bool bInside = pch >= m_pchData && pch < m_pchData + m_nDataLength;
    const long long nOffset = bInside ? pch - m_pchData : 0;
    long long nGrown = static_cast<long long>(m_nAllocLength) + m_nAllocLength / 2;
    if (nGrown < nNeeded) nGrown = nNeeded;
    if (nGrown >= INT_MAX) nGrown = nNeeded;
    Reserve(static_cast<int>(nGrown));
    if (bInside) pch = m_pchData + nOffset;
  }
  std::memmove(m_pchData + m_nDataLength, pch, static_cast<std::size_t>(nLength));
  m_nDataLength = static_cast<int>(nNeeded);
  m_pchData[m_nDataLength] = '\0';
}

bool operator==(const CString& a, const CString& b) noexcept {
  return a.m_nDataLength == b.m_nDataLength &&
         std::memcmp(a.m_pchData, b.m_pchData, static_cast<std::size_t>(a.m_nDataLength)) == 0;
}

bool operator==(const CString& a, const char* b) noexcept {
  if (b == nullptr) return a.m_nDataLength == 0;
  const std::size_t nLength = std::strlen(b);
  return nLength == static_cast<std::size_t>(a.m_nDataLength) &&
         std::memcmp(a.m_pchData, b, nLength) == 0;
}

bool operator<(const CString& a, const CString& b) noexcept {
  const int nCommon = a.m_nDataLength < b.m_nDataLength ? a.m_nDataLength : b.m_nDataLength;
  const int nOrder = std::memcmp(a.m_pchData, b.m_pchData, static_cast<std::size_t>(nCommon));
  if (nOrder != 0) return nOrder < 0;
  return a.m_nDataLength < b.m_nDataLength;
}

void CString::Assign(const char* pch, int nLength) {
  if (nLength <= 0) {
    Empty();
    return;
  }
  if (nLength > m_nAllocLength) {
    // New storage first, so that a failure leaves the text as it was.
    char* pNew = AllocBuffer(nLength);
    std::memcpy(pNew, pch, static_cast<std::size_t>(nLength));
    Empty();
    m_pchData = pNew;
    m_nAllocLength = nLength;
  } else {
    std::memmove(m_pchData, pch, static_cast<std::size_t>(nLength));
  }
  m_nDataLength = nLength;
  m_pchData[nLength] = '\0';
}

void CString::Reserve(int nLength) {
  if (nLength <= m_nAllocLength) return;
  char* pNew = AllocBuffer(nLength);
  std::memcpy(pNew, m_pchData, static_cast<std::size_t>(m_nDataLength) + 1);
  const int nDataLength = m_nDataLength;
  Empty();
  m_pchData = pNew;
  m_nDataLength = nDataLength;
  m_nAllocLength = nLength;
}
