#include "result/byte_reader.h"

#include <cstring>

const unsigned char* CByteReader::Take(std::size_t nCount) noexcept {
  // Compared against what remains, so that no sum of position and count can wrap.
  if (nCount > Remaining()) return nullptr;
  const unsigned char* p = m_pBase + m_nPos;
  m_nPos += nCount;
  return p;
}

bool CByteReader::Read(void* pDest, std::size_t nCount) noexcept {
  const unsigned char* p = Take(nCount);
  if (p == nullptr) return false;
  if (nCount > 0) std::memcpy(pDest, p, nCount);
  return true;
}

bool CByteReader::ReadUInt32(uint32_t* pValue) noexcept {
  const unsigned char* p = Take(4);
  if (p == nullptr) return false;
  *pValue = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return true;
}

bool CByteReader::ReadInt32(int32_t* pValue) noexcept {
  uint32_t nBits;
  if (!ReadUInt32(&nBits)) return false;
  // Two's complement without relying on an implementation-defined conversion.
  *pValue = nBits <= 0x7FFFFFFFu ? static_cast<int32_t>(nBits) : -static_cast<int32_t>(~nBits) - 1;
  return true;
}
