// What the answer benchmarks of both builds share: a 1 MiB answer block, one answer of a
// stream as the store sees it (a result made, parsed, read by the client, deleted), and the
// baseline of two plain copies of the same bytes (the two copies every record goes through).
#ifndef NORLEN_BENCH_PARSE_CASES_H_
#define NORLEN_BENCH_PARSE_CASES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "result/query_result.h"

constexpr std::size_t kAnswerRecordBytes = 1 << 20;
constexpr std::size_t kAnswerRecordsAt = 41;

// An answer block of 1 MiB of records of nRecSize bytes.
inline std::vector<unsigned char> MakeAnswer(std::size_t nRecSize) {
  std::vector<unsigned char> block(kAnswerRecordsAt + kAnswerRecordBytes);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131);
  const auto Put = [&block](std::size_t nAt, uint32_t nValue) {
    for (int i = 0; i < 4; ++i) block[nAt + i] = static_cast<unsigned char>(nValue >> (8 * i));
  };
  block[28] = '1';
  Put(29, static_cast<uint32_t>(nRecSize));
  Put(33, 0);
  Put(37, static_cast<uint32_t>(kAnswerRecordBytes / nRecSize));
  return block;
}

// One answer of the stream; false when GetRecords refused the whole answer. The result is
// made on the heap and deleted, as the store makes it and the purge deletes it.
inline bool ParseOneAnswer(const std::vector<unsigned char>& block,
                           std::vector<unsigned char>& target) {
  auto* pResult = new CQueryResult;
  pResult->Parse(0, block.data(), static_cast<unsigned long>(block.size()));
  const bool bRead =
      pResult->GetRecords(target.data(), static_cast<unsigned long>(kAnswerRecordBytes)) == 1;
  delete pResult;
  return bRead;
}

// The baseline: the record bytes copied twice, through a buffer that stays.
inline void CopyAnswerTwice(const std::vector<unsigned char>& block,
                            std::vector<unsigned char>& middle,
                            std::vector<unsigned char>& target) {
  std::memcpy(middle.data(), block.data() + kAnswerRecordsAt, kAnswerRecordBytes);
  asm volatile("" : : : "memory");
  std::memcpy(target.data(), middle.data(), kAnswerRecordBytes);
  asm volatile("" : : "r"(target.data()) : "memory");
}

#endif  // NORLEN_BENCH_PARSE_CASES_H_
