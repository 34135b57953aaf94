// Sequential reads from an answer block that never go past its end.
#ifndef NORLEN_RESULT_BYTE_READER_H_
#define NORLEN_RESULT_BYTE_READER_H_

#include <cstddef>
#include <cstdint>

// Reads a block front to back. Every read takes a field only when all of its bytes lie inside
// the block; otherwise it takes nothing and leaves the position where it was. Lives on the
// parsing thread's stack for one parse; does not own the block.
class CByteReader {
 public:
  // pBase may be null only when nLength is 0.
  CByteReader(const unsigned char* pBase, std::size_t nLength) noexcept
      : m_pBase(pBase), m_nLength(nLength), m_nPos(0) {}

  // Bytes not yet read.
  std::size_t Remaining() const noexcept { return m_nLength - m_nPos; }

  // Copies the next nCount bytes to pDest and moves past them; false (nothing copied) when
  // fewer remain.
  bool Read(void* pDest, std::size_t nCount) noexcept;
  // Reads a little-endian 32-bit integer; false when fewer than 4 bytes remain.
  bool ReadUInt32(uint32_t* pValue) noexcept;
  bool ReadInt32(int32_t* pValue) noexcept;
  // Points at the next nCount bytes, which stay in the block, and moves past them; null when
  // fewer remain.
  const unsigned char* Take(std::size_t nCount) noexcept;

 private:
  const unsigned char* m_pBase;
  std::size_t m_nLength;
  std::size_t m_nPos;
};

#endif  // NORLEN_RESULT_BYTE_READER_H_
