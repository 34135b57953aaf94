// The automatic answer to a query: which query a request text asks, and the answer block the
// library hands to OnReqNotify for it.
#ifndef PLEXOM_ANSWER_BLOCK_H_
#define PLEXOM_ANSWER_BLOCK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "request_text.h"

namespace plexom {

struct AnswerQuery {
  std::string bid;
  std::string key;
  int32_t nTradeDate = 0;
  int32_t nResetSeed = 0;
  int32_t nRecCount = 0;
};

constexpr int kAnswerHeadSize = 41;  // head, Rebuild, record size, RecCount, record count
constexpr int kAnswerRecordSize = 16;
constexpr int kMaxAnswerRecords = 1000;

// The query of command 0 with at least five parameters, BID, Key, TradeDate, ResetSeed and
// RecCount, the last three decimal 32-bit numbers; false for any other request. Throws
// std::bad_alloc.
bool QueryFromRequest(const ParsedRequest& request, AnswerQuery* pQuery);

// Replaces *pBlock with the answer: BID (9 bytes) and Key (19 bytes), zero-padded and cut,
// Rebuild '1' when the reset seed is not 0, record size 16, RecCount as asked, then
// min(RecCount, 1000) records (none for RecCount <= 0) that depend only on the query and the
// record's index. Returns the number of records. Throws std::bad_alloc; reuses the block's
// storage.
int32_t BuildAnswerBlock(const AnswerQuery& query, std::vector<unsigned char>* pBlock);

}  // namespace plexom

#endif  // PLEXOM_ANSWER_BLOCK_H_
