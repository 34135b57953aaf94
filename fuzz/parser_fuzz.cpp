// The answer-block parser on arbitrary bytes, read back through IMSGData. Besides the
// sanitizers' checks (no read past the block, no leak), the records handed out must be exactly
// the block's record bytes that lie inside it, and the header fields must be the block's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "result/query_result.h"

namespace {

constexpr std::size_t kHeadSize = 28;
constexpr std::size_t kRecordsAt = 41;

uint32_t UInt32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CQueryResult result;
  Check(result.Parse(7, data, static_cast<unsigned long>(size)) == 1);
  IMSGData& out = result;
  Check(out.GetValue() == 7);

  static const unsigned char kZeros[kHeadSize] = {};
  Check(std::memcmp(out.GetHead(), size >= kHeadSize ? data : kZeros, kHeadSize) == 0);
  Check(out.GetRebuild() == (size >= 29 ? static_cast<char>(data[28]) : '0'));
  Check(out.GetRecCount() == (size >= 37 ? static_cast<int>(UInt32At(data + 33)) : 0));

  // What the header says and what of it the block holds.
  uint64_t nRecSize = 0;
  int64_t nCount = 0;
  if (size >= kRecordsAt) {
    nRecSize = UInt32At(data + 29);
    nCount = static_cast<int32_t>(UInt32At(data + 37));
  }
  if (nCount < 0) nCount = 0;
  uint64_t nPresent = 0;
  if (nRecSize > 0 && nRecSize <= 0x7FFFFFFF) {
    nPresent = (size - kRecordsAt) / nRecSize;
    if (nPresent > static_cast<uint64_t>(nCount)) nPresent = static_cast<uint64_t>(nCount);
  }
  if (nRecSize == 0) {
    Check(out.GetCount() == nCount);
    Check(out.GetRecSize() == 0);
  } else {
    Check(static_cast<uint64_t>(out.GetCount()) == nPresent);
    Check(static_cast<uint64_t>(out.GetRecSize()) == (nPresent > 0 ? nRecSize : 0));
  }

  const uint64_t nBytes =
      static_cast<uint64_t>(out.GetRecSize()) * static_cast<uint64_t>(out.GetCount());
  std::vector<unsigned char> buffer(nBytes + 1, 0xA5);
  Check(out.GetRecords(buffer.data(), static_cast<unsigned long>(nBytes + 1)) == 0);
  Check(buffer[0] == 0xA5);
  Check(out.GetRecords(buffer.data(), static_cast<unsigned long>(nBytes)) == 1);
  Check(buffer[nBytes] == 0xA5);
  if (nBytes > 0) Check(std::memcmp(buffer.data(), data + kRecordsAt, nBytes) == 0);
  return 0;
}
