/*
 * Feeds answer blocks to CQueryResult::Parse and reads back what it kept, largely through the
 * IMSGData interface. Parse is expected to give 1 even for truncated or contradictory blocks, so
 * only the getters show how much was found. RecordsOf multiplies GetRecSize by GetCount to learn
 * the one size GetRecords accepts, then probes the sizes around it. The table of BlockCase rows
 * drives one parameterized test over the cut points and header values, and the remaining tests
 * cover single situations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer_block.h"
#include "result/query_result.h"

namespace {

Bytes HeadOf(IMSGData& data) { return Bytes(data.GetHead(), data.GetHead() + 28); }

// The records as GetRecords hands them out, checking that only the exact size is accepted and
// that a refused call leaves the buffer alone.
Bytes RecordsOf(IMSGData& data) {
  const unsigned long nSize =
      static_cast<unsigned long>(data.GetRecSize()) * static_cast<unsigned long>(data.GetCount());
  // One spare byte follows the records. It keeps the call with nSize + 1 inside the buffer, and
  // after the accepted call it must still be 0xEE, which shows that nothing was written behind the
  // records.
  Bytes buffer(nSize + 1, 0xEE);
  EXPECT_EQ(data.GetRecords(buffer.data(), nSize + 1), 0);
  // With no records nSize is 0, and nSize - 1 would wrap round to the largest unsigned long.
  if (nSize > 0) {
    EXPECT_EQ(data.GetRecords(buffer.data(), nSize - 1), 0);
  }
  EXPECT_EQ(buffer, Bytes(nSize + 1, 0xEE));
  EXPECT_EQ(data.GetRecords(buffer.data(), nSize), 1);
  EXPECT_EQ(buffer[nSize], 0xEE);
  buffer.resize(nSize);
  return buffer;
}

// The state before any field is filled: Rebuild is the character '0', not a zero byte, and asking
// for 0 record bytes succeeds. The value is left to the caller, since it is 1 before a parse and
// the parsed one afterwards.
void ExpectUnfilled(IMSGData& data) {
  EXPECT_EQ(HeadOf(data), Bytes(28, 0));
  EXPECT_EQ(data.GetRebuild(), '0');
  EXPECT_EQ(data.GetRecCount(), 0);
  EXPECT_EQ(data.GetCount(), 0);
  EXPECT_EQ(data.GetRecSize(), 0);
  unsigned char byte = 0xEE;
  EXPECT_EQ(data.GetRecords(&byte, 0), 1);
  EXPECT_EQ(data.GetRecords(&byte, 1), 0);
  EXPECT_EQ(byte, 0xEE);
}

TEST(QueryResult, NeverParsed) {
  CQueryResult result;
  EXPECT_EQ(result.GetValue(), 1);
  ExpectUnfilled(result);
}

TEST(QueryResult, EmptyBlockKeepsOnlyTheValue) {
  CQueryResult result;
  // An array of length zero still has a non-null address, so the length alone tells Parse that
  // there is nothing to read.
  const ExactCopy block(Bytes{});
  EXPECT_EQ(result.Parse(7, block.Data(), 0), 1);
  EXPECT_EQ(result.GetValue(), 7);
  ExpectUnfilled(result);
}

TEST(QueryResult, WorkedExample) {
  CQueryResult result;
  const ExactCopy block(WorkedExample());
  ASSERT_EQ(block.Size(), 49u);
  EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
  IMSGData& data = result;
  EXPECT_EQ(data.GetValue(), 7);
  EXPECT_EQ(HeadOf(data), HeadBytes());
  EXPECT_EQ(data.GetRebuild(), '1');
  EXPECT_EQ(data.GetRecCount(), 10);
  EXPECT_EQ(data.GetCount(), 2);
  EXPECT_EQ(data.GetRecSize(), 4);
  // The right size is 2 * 4 = 8. Tried here are nothing, a single record, one byte either side and
  // double the size; the buffer has 16 bytes so that even the largest wrong size would stay inside
  // it.
  for (unsigned long nWrong : {0ul, 4ul, 7ul, 9ul, 16ul}) {
    unsigned char buffer[16] = {};
    EXPECT_EQ(data.GetRecords(buffer, nWrong), 0) << nWrong;
    EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes(16, 0)) << nWrong;
  }
  EXPECT_EQ(RecordsOf(data), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  unsigned char buffer[8];
  // The right size does not excuse a null buffer, whereas null with size 0 is accepted when there
  // are no record bytes.
  EXPECT_EQ(data.GetRecords(nullptr, 8), 0);
  EXPECT_EQ(data.GetRecords(buffer, 8), 1);  // any number of times
}

TEST(QueryResult, EmptyRecordsAreCountedAtNoCost) {
  // Records of size 0 take no bytes, so the block's length cannot limit their number and the count
  // is kept as claimed, up to the largest int.
  for (int32_t nCount : {5, 0x7FFFFFFF}) {
    CQueryResult result;
    const ExactCopy block(AnswerBlock('1', 0, 10, nCount, {}));
    EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
    EXPECT_EQ(result.GetCount(), nCount);
    EXPECT_EQ(result.GetRecSize(), 0);
    EXPECT_EQ(result.GetRecords(nullptr, 0), 1);
    unsigned char byte = 0xEE;
    EXPECT_EQ(result.GetRecords(&byte, 1), 0);
    EXPECT_EQ(byte, 0xEE);
  }
}

// Blocks cut short or with headers that claim what is not there. Every field that lies wholly
// inside the block is kept, and every record that does.
struct BlockCase {
  // Becomes the test's name suffix, so it must be unique and made of letters and digits.
  const char* name;
  Bytes block;
  bool bHead;
  char chRebuild;
  int nRecCount;
  int nRecSize;
  Bytes records;
};

// nLength must not exceed the block's size, or the end iterator would lie outside the vector.
Bytes Prefix(const Bytes& block, std::size_t nLength) {
  return Bytes(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(nLength));
}

Bytes Plus(Bytes block, const Bytes& tail) {
  block.insert(block.end(), tail.begin(), tail.end());
  return block;
}

const Bytes kRecordBytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// Offsets in the worked block: head 0 to 27, Rebuild 28, record size 29 to 32, RecCount 33 to 36,
// count 37 to 40, records from 41. A prefix of 36 thus lacks the last byte of RecCount, and one of
// 45 ends right after the first 4-byte record.
std::vector<BlockCase> BlockCases() {
  const Bytes w = WorkedExample();
  const Bytes none;
  return {
      {"OneByte", Prefix(w, 1), false, '0', 0, 0, none},
      {"HeadCutShort", Prefix(w, 27), false, '0', 0, 0, none},
      {"HeadOnly", Prefix(w, 28), true, '0', 0, 0, none},
      {"UpToRebuild", Prefix(w, 29), true, '1', 0, 0, none},
      {"RecordSizeCutShort", Prefix(w, 32), true, '1', 0, 0, none},
      {"RecCountCutShort", Prefix(w, 36), true, '1', 0, 0, none},
      {"UpToRecCount", Prefix(w, 37), true, '1', 10, 0, none},
      {"CountCutShort", Prefix(w, 40), true, '1', 10, 0, none},
      {"NoRecordBytes", Prefix(w, 41), true, '1', 10, 0, none},
      {"FirstRecordCutShort", Prefix(w, 44), true, '1', 10, 0, none},
      {"OneWholeRecord", Prefix(w, 45), true, '1', 10, 4, Prefix(kRecordBytes, 4)},
      {"SecondRecordCutShort", Prefix(w, 48), true, '1', 10, 4, Prefix(kRecordBytes, 4)},
      {"BytesBehindAreIgnored", Plus(w, {1, 2, 3, 4, 5}), true, '1', 10, 4, kRecordBytes},
      {"HugeCount", AnswerBlock('1', 4, 10, 0x7FFFFFFF, kRecordBytes), true, '1', 10, 4,
       kRecordBytes},
      {"CountMinusOne", AnswerBlock('1', 4, 10, -1, kRecordBytes), true, '1', 10, 0, none},
      {"CountMostNegative", AnswerBlock('1', 4, 10, INT32_MIN, kRecordBytes), true, '1', 10, 0,
       none},
      {"SizeBeyondAnInt", AnswerBlock('1', 0xFFFFFFFF, 10, 2, kRecordBytes), true, '1', 10, 0,
       none},
      // 32-bit products of these headers wrap round to 0.
      {"ProductWraps2x2G", AnswerBlock('1', 0x80000000, 10, 2, kRecordBytes), true, '1', 10, 0,
       none},
      {"ProductWraps4x1G", AnswerBlock('1', 0x40000000, 10, 4, kRecordBytes), true, '1', 10, 0,
       none},
      {"OneByteRecordsHugeCount", AnswerBlock('1', 1, 10, 0x7FFFFFFF, kRecordBytes), true, '1', 10,
       1, kRecordBytes},
      {"ThirdRecordCutShort", AnswerBlock('1', 3, 10, 3, kRecordBytes), true, '1', 10, 3,
       Prefix(kRecordBytes, 6)},
      {"OneRecordOfAll", AnswerBlock('1', 8, 10, 1, kRecordBytes), true, '1', 10, 8, kRecordBytes},
      {"RecordLongerThanTheRest", AnswerBlock('1', 9, 10, 1, kRecordBytes), true, '1', 10, 0, none},
      {"RebuildAnyByte", AnswerBlock('\xFF', 4, -3, 2, kRecordBytes), true, '\xFF', -3, 4,
       kRecordBytes},
  };
}

class ParseBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ParseBlock, KeepsWhatLiesInside) {
  const BlockCase& c = GetParam();
  const ExactCopy block(c.block);
  CQueryResult result;
  EXPECT_EQ(result.Parse(7, block.Data(), block.Size()), 1);
  IMSGData& data = result;
  EXPECT_EQ(data.GetValue(), 7);
  EXPECT_EQ(HeadOf(data), c.bHead ? HeadBytes() : Bytes(28, 0));
  EXPECT_EQ(data.GetRebuild(), c.chRebuild);
  EXPECT_EQ(data.GetRecCount(), c.nRecCount);
  EXPECT_EQ(data.GetRecSize(), c.nRecSize);
  // The expected count comes from the bytes kept, not from the header: 6 bytes of 3-byte records
  // give 2 although the block claims 3. Rows that keep no record have size 0, which must not be
  // divided by.
  const int nCount = c.nRecSize == 0 ? 0 : static_cast<int>(c.records.size()) / c.nRecSize;
  EXPECT_EQ(data.GetCount(), nCount);
  EXPECT_EQ(RecordsOf(data), c.records);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ParseBlock, ::testing::ValuesIn(BlockCases()),
                         [](const ::testing::TestParamInfo<BlockCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(QueryResult, ManyRecordsComeBackInOrder) {
  Bytes records;
  // The i / 24 term makes each record start 745 further on, which is 233 in one byte, so the
  // contents repeat only after 256 records instead of 32. Swapped or repeated neighbours therefore
  // show.
  for (int i = 0; i < 1000 * 24; ++i)
    records.push_back(static_cast<unsigned char>(i * 31 + i / 24));
  CQueryResult result;
  const ExactCopy block(AnswerBlock('1', 24, 1000, 1000, records));
  result.Parse(0, block.Data(), block.Size());
  EXPECT_EQ(result.GetCount(), 1000);
  EXPECT_EQ(RecordsOf(result), records);
}

TEST(QueryResult, DeletedThroughTheBase) {
  CQueryResultBase* pResult = new CQueryResult;
  const ExactCopy block(WorkedExample());
  EXPECT_EQ(pResult->Parse(7, block.Data(), block.Size()), 1);
  delete pResult;  // the records go with it (checked by the leak checker)
}

}  // namespace
