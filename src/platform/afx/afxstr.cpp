#include "platform/afx/afxstr.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/afx/except.h"

namespace {

// What every empty string points at, laid out as the framework's own empty string: locked, no
// text. Nothing ever writes to it: a string writes only into a buffer it owns.
struct NilString {
  CStringData header;
  char chZero;
};
NilString s_nil = {{-1, 0, 0}, 0};

// A locked buffer for nLength bytes and the terminating zero, holding no text yet. Throws
// CMemoryException* when the heap cannot provide it, or when the length cannot be represented.
CStringData* AllocData(long long nLength) {
  if (nLength <= 0 || nLength >= INT_MAX - static_cast<long long>(sizeof(CStringData))) {
    AfxThrowMemoryException();
  }
  auto* pData = static_cast<CStringData*>(
      AfxAlloc(sizeof(CStringData) + static_cast<std::size_t>(nLength) + 1));
  pData->nRefs = -1;
  pData->nDataLength = 0;
  pData->nAllocLength = static_cast<int32_t>(nLength);
  pData->data()[0] = '\0';
  return pData;
}

// The bytes TrimRight removes. A zero byte is text here, not white space.
bool IsTrailingSpace(char ch) noexcept {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

CString::CString() noexcept : m_pchData(s_nil.header.data()) {}

CString::CString(const char* psz) : CString() {
  if (psz != nullptr) Assign(psz, static_cast<int>(std::strlen(psz)));
}

CString::CString(const char* pch, int nLength) : CString() {
  if (pch != nullptr) Assign(pch, nLength);
}

CString::CString(const CString& other) : CString() { Assign(other.m_pchData, other.GetLength()); }

CString::CString(CString&& other) noexcept : m_pchData(other.m_pchData) {
  other.m_pchData = s_nil.header.data();
}

CString::~CString() { Empty(); }

CString& CString::operator=(const CString& other) {
  if (this != &other) Assign(other.m_pchData, other.GetLength());
  return *this;
}

CString& CString::operator=(CString&& other) noexcept {
  if (this != &other) {
    Empty();
    m_pchData = other.m_pchData;
    other.m_pchData = s_nil.header.data();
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
  Append(other.m_pchData, other.GetLength());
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

bool CString::IsOwned() const noexcept { return GetData() != &s_nil.header; }

void CString::SetLength(int nLength) noexcept {
  GetData()->nDataLength = nLength;
  m_pchData[nLength] = '\0';
}

void CString::Empty() noexcept {
  if (IsOwned()) AfxFree(GetData());
  m_pchData = s_nil.header.data();
}

void CString::Adopt(CStringData* pData, int nLength) noexcept {
  Empty();
  m_pchData = pData->data();
  SetLength(nLength);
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
  CStringData* pNew = AllocData(nLength);
  std::vsnprintf(pNew->data(), static_cast<std::size_t>(nLength) + 1, pszFormat, args);
  Adopt(pNew, nLength);
}

void CString::TrimRight() noexcept {
  int nLength = GetLength();
  while (nLength > 0 && IsTrailingSpace(m_pchData[nLength - 1])) --nLength;
  if (nLength == GetLength()) return;
  SetLength(nLength);  // the text was not empty, so the buffer is owned
}

void CString::Append(const char* pch, int nLength) {
  if (pch == nullptr || nLength <= 0) return;
  const int nOld = GetLength();
  const long long nNeeded = static_cast<long long>(nOld) + nLength;
  if (nNeeded >= INT_MAX) AfxThrowMemoryException();
  const int nAlloc = GetData()->nAllocLength;
  if (nNeeded > nAlloc) {
    // pch may point into this string's own text, which Reserve moves.
    const bool bInside = pch >= m_pchData && pch < m_pchData + nOld;
    const long long nOffset = bInside ? pch - m_pchData : 0;
    long long nGrown = static_cast<long long>(nAlloc) + nAlloc / 2;
    if (nGrown < nNeeded) nGrown = nNeeded;
    if (nGrown >= INT_MAX - static_cast<long long>(sizeof(CStringData))) nGrown = nNeeded;
    Reserve(static_cast<int>(nGrown));
    if (bInside) pch = m_pchData + nOffset;
  }
  std::memmove(m_pchData + nOld, pch, static_cast<std::size_t>(nLength));
  SetLength(static_cast<int>(nNeeded));
}

bool operator==(const CString& a, const CString& b) noexcept {
  const int nLength = a.GetLength();
  return nLength == b.GetLength() &&
         std::memcmp(a.m_pchData, b.m_pchData, static_cast<std::size_t>(nLength)) == 0;
}

bool operator==(const CString& a, const char* b) noexcept {
  if (b == nullptr) return a.IsEmpty();
  const std::size_t nLength = std::strlen(b);
  return nLength == static_cast<std::size_t>(a.GetLength()) &&
         std::memcmp(a.m_pchData, b, nLength) == 0;
}

bool operator<(const CString& a, const CString& b) noexcept {
  const int nCommon = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  const int nOrder = std::memcmp(a.m_pchData, b.m_pchData, static_cast<std::size_t>(nCommon));
  if (nOrder != 0) return nOrder < 0;
  return a.GetLength() < b.GetLength();
}

void CString::Assign(const char* pch, int nLength) {
  if (nLength <= 0) {
    Empty();
    return;
  }
  if (nLength > GetData()->nAllocLength) {
    // New storage first, so that a failure leaves the text as it was.
    CStringData* pNew = AllocData(nLength);
    std::memcpy(pNew->data(), pch, static_cast<std::size_t>(nLength));
    Adopt(pNew, nLength);
    return;
  }
  std::memmove(m_pchData, pch, static_cast<std::size_t>(nLength));
  SetLength(nLength);
}

void CString::Reserve(int nLength) {
  if (nLength <= GetData()->nAllocLength) return;
  CStringData* pNew = AllocData(nLength);
  const int nDataLength = GetLength();
  std::memcpy(pNew->data(), m_pchData, static_cast<std::size_t>(nDataLength) + 1);
  Adopt(pNew, nDataLength);
}
