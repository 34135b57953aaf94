// Answer blocks as the messaging library delivers them, for the parser and store tests.
#ifndef NORLEN_TESTS_QUERY_ANSWER_BLOCK_H_
#define NORLEN_TESTS_QUERY_ANSWER_BLOCK_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// 28 head bytes with zeros among them, so that a copy that stops at a zero shows.
inline Bytes HeadBytes() {
  Bytes head(28);
  for (int i = 0; i < 28; ++i) head[i] = static_cast<unsigned char>(i % 5 == 0 ? 0 : 0xA0 + i);
  return head;
}

inline void PutUInt32(Bytes& block, uint32_t nValue) {
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(nValue >> (8 * i)));
}

// head, Rebuild, record size, RecCount, record count, then the record bytes as given.
inline Bytes AnswerBlock(char chRebuild, uint32_t nRecSize, int32_t nRecCount, int32_t nCount,
                         const Bytes& records) {
  Bytes block = HeadBytes();
  block.push_back(static_cast<unsigned char>(chRebuild));
  PutUInt32(block, nRecSize);
  PutUInt32(block, static_cast<uint32_t>(nRecCount));
  PutUInt32(block, static_cast<uint32_t>(nCount));
  block.insert(block.end(), records.begin(), records.end());
  return block;
}

// The 49-byte answer with two 4-byte records: Rebuild '1', RecCount 10.
inline Bytes WorkedExample() {
  return AnswerBlock('1', 4, 10, 2, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
}

// A heap copy of exactly the block's size, so that a read past its end is caught under ASan.
class ExactCopy {
 public:
  explicit ExactCopy(const Bytes& block)
      : m_pBytes(new unsigned char[block.size()]), m_nSize(block.size()) {
    if (!block.empty()) std::memcpy(m_pBytes.get(), block.data(), block.size());
  }
  const unsigned char* Data() const { return m_pBytes.get(); }
  unsigned long Size() const { return static_cast<unsigned long>(m_nSize); }

 private:
  std::unique_ptr<unsigned char[]> m_pBytes;
  std::size_t m_nSize;
};

#endif  // NORLEN_TESTS_QUERY_ANSWER_BLOCK_H_
