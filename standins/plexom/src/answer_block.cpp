/*
 * Turns a parsed request into a query, and the query into a binary answer: a fixed head followed
 * by equal-sized records. The record values are generated from a hash, not looked up, and integers
 * are written low byte first.
 */
#include "answer_block.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rng.h"

namespace plexom {

namespace {

constexpr std::size_t kBidWidth = 9;
constexpr std::size_t kKeyWidth = 19;

bool ParseInt32(const std::string& text, int32_t* pValue) {
  if (text.empty()) return false;
  // strtoll sets errno only on failure, so an error left from earlier would otherwise reject a
  // good number.
  errno = 0;
  char* pEnd = nullptr;
  const long long nValue = std::strtoll(text.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || nValue < INT32_MIN || nValue > INT32_MAX) return false;
  *pValue = static_cast<int32_t>(nValue);
  return true;
}

void PutInt32(unsigned char* p, uint32_t n) {
  p[0] = static_cast<unsigned char>(n);
  p[1] = static_cast<unsigned char>(n >> 8);
  p[2] = static_cast<unsigned char>(n >> 16);
  p[3] = static_cast<unsigned char>(n >> 24);
}

}  // namespace

bool QueryFromRequest(const ParsedRequest& request, AnswerQuery* pQuery) {
  if (request.nCommand != 0 || request.params.size() < 5) return false;
  // Filled locally so that *pQuery is untouched when a number does not parse.
  AnswerQuery query;
  query.bid = request.params[0];
  query.key = request.params[1];
  if (!ParseInt32(request.params[2], &query.nTradeDate) ||
      !ParseInt32(request.params[3], &query.nResetSeed) ||
      !ParseInt32(request.params[4], &query.nRecCount)) {
    return false;
  }
  *pQuery = query;
  return true;
}

int32_t BuildAnswerBlock(const AnswerQuery& query, std::vector<unsigned char>* pBlock) {
  const int32_t nRecords = query.nRecCount <= 0                  ? 0
                           : query.nRecCount > kMaxAnswerRecords ? kMaxAnswerRecords
                                                                 : query.nRecCount;
  pBlock->assign(kAnswerHeadSize + static_cast<std::size_t>(nRecords) * kAnswerRecordSize, 0);
  unsigned char* p = pBlock->data();
  // The block is already zeroed, so a short text is zero-padded; one of 9 bytes or more fills the
  // field without a terminator.
  std::memcpy(p, query.bid.data(), query.bid.size() < kBidWidth ? query.bid.size() : kBidWidth);
  std::memcpy(p + kBidWidth, query.key.data(),
              query.key.size() < kKeyWidth ? query.key.size() : kKeyWidth);
  p[28] = query.nResetSeed != 0 ? '1' : '0';
  PutInt32(p + 29, kAnswerRecordSize);
  // The count as asked for, even if negative or above the limit; the next field holds the count
  // delivered.
  PutInt32(p + 33, static_cast<uint32_t>(query.nRecCount));
  PutInt32(p + 37, static_cast<uint32_t>(nRecords));

  // Each record: {index, TradeDate, value, volume}; value and volume come from a hash of the
  // whole query and the index, so the same query always gets the same answer.
  uint64_t nBase = HashBytes(query.bid.data(), query.bid.size());
  // A separator, so that "AB" with "C" hashes different bytes from "A" with "BC".
  nBase = HashBytes("\0", 1, nBase);
  nBase = HashBytes(query.key.data(), query.key.size(), nBase);
  // nRecCount is left out, so a larger count adds records without changing the earlier ones.
  const int32_t numbers[2] = {query.nTradeDate, query.nResetSeed};
  nBase = HashBytes(numbers, sizeof(numbers), nBase);
  for (int32_t i = 0; i < nRecords; ++i) {
    const uint64_t h = Mix64(nBase + static_cast<uint64_t>(i));
    unsigned char* pRecord = p + kAnswerHeadSize + static_cast<std::size_t>(i) * kAnswerRecordSize;
    PutInt32(pRecord, static_cast<uint32_t>(i));
    PutInt32(pRecord + 4, static_cast<uint32_t>(query.nTradeDate));
    // h % 99000 is at most 98999, so values run from 1000 to 99999.
    PutInt32(pRecord + 8, static_cast<uint32_t>(1000 + h % 99000));
    PutInt32(pRecord + 12, static_cast<uint32_t>(1 + (h >> 32) % 1000));
  }
  return nRecords;
}

}  // namespace plexom
