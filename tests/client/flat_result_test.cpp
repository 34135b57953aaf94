// The additions for clients without C++: a query's answer by cookie (QZMGetQueryInfo,
// QZMGetQueryRecords) and the payload length of each kind (NORLEN_PAYLOAD_LENGTH).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client_fixture.h"

namespace {

class FlatResultTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    PlexomSim_SetAutoAnswer(0);
  }
  // A query sent and not yet answered (the simulator answers only when told to).
  static unsigned long Outstanding() {
    MSGParamQuery q = Query("B", "K", 0, 0, 0);
    unsigned long cookie = 0;
    EXPECT_EQ(1, QZMQuery(&q, &cookie));
    return cookie;
  }
  // Completes the cookie with the given value and answer block, as the library would.
  static void Complete(unsigned long cookie, long nValue, const std::vector<unsigned char>& block) {
    EXPECT_EQ(0, PlexomSim_Complete(cookie, 0, nValue, block.empty() ? nullptr : block.data(),
                                    static_cast<unsigned long>(block.size())));
  }
  static int Value(unsigned long cookie) {
    NorlenQueryInfo info;
    std::memset(&info, 0, sizeof(info));
    return QZMGetQueryInfo(cookie, &info, sizeof(info)) ? info.Value : -1;
  }
};

// head (28 bytes with zeros among them), Rebuild, record size, RecCount, count, records.
std::vector<unsigned char> Block(char chRebuild, uint32_t nRecSize, int32_t nRecCount,
                                 int32_t nCount, const std::vector<unsigned char>& records) {
  std::vector<unsigned char> block(41);
  for (int i = 0; i < 28; ++i) block[i] = static_cast<unsigned char>(i % 4 == 0 ? 0 : 0xB0 + i);
  block[28] = static_cast<unsigned char>(chRebuild);
  std::memcpy(&block[29], &nRecSize, 4);
  std::memcpy(&block[33], &nRecCount, 4);
  std::memcpy(&block[37], &nCount, 4);
  block.insert(block.end(), records.begin(), records.end());
  return block;
}

TEST_F(FlatResultTest, GivesWhatIMSGDataGivesWithoutALogLine) {
  const unsigned long cookie = Outstanding();
  Complete(cookie, 7, Block('1', 4, 10, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  IMSGData* pData = nullptr;
  ASSERT_EQ(1, QZMGetInterfaceQuery(cookie, &pData));
  const std::size_t nLogLines = LogLines().size();

  NorlenQueryInfo info;
  std::memset(&info, 0xEE, sizeof(info));
  ASSERT_EQ(1, QZMGetQueryInfo(cookie, &info, sizeof(info)));
  EXPECT_EQ(sizeof(info), info.cbSize);
  EXPECT_EQ(pData->GetValue(), info.Value);
  EXPECT_EQ(pData->GetRecCount(), info.RecCount);
  EXPECT_EQ(pData->GetCount(), info.Count);
  EXPECT_EQ(pData->GetRecSize(), info.RecSize);
  EXPECT_EQ(pData->GetRebuild(), info.Rebuild);
  EXPECT_EQ(0, std::memcmp(pData->GetHead(), info.Head, sizeof(info.Head)));
  EXPECT_EQ(0, info.Reserved[0] | info.Reserved[1] | info.Reserved[2]);
  EXPECT_EQ((std::vector<int>{7, 10, 3, 4, '1'}),
            (std::vector<int>{info.Value, info.RecCount, info.Count, info.RecSize, info.Rebuild}));

  std::vector<unsigned char> records(13, 0xEE);
  for (int nWrong : {11, 13, 0, 4}) {
    EXPECT_EQ(0, QZMGetQueryRecords(cookie, records.data(), nWrong)) << nWrong;
  }
  EXPECT_EQ(std::vector<unsigned char>(13, 0xEE), records) << "a wrong size writes nothing";
  EXPECT_EQ(0, QZMGetQueryRecords(cookie, records.data(), -12));
  ASSERT_EQ(1, QZMGetQueryRecords(cookie, records.data(), 12));
  EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE}), records);
  EXPECT_EQ(nLogLines, LogLines().size());
  EXPECT_EQ(1, QZMRelease(cookie));
}

// The struct can grow: an older client's shorter struct is filled only as far as it reaches,
// a longer one only as far as the library knows.
TEST_F(FlatResultTest, InfoFillsAtMostTheSizeGiven) {
  const unsigned long cookie = Outstanding();
  Complete(cookie, 7, Block('1', 4, 10, 0, {}));
  struct {
    NorlenQueryInfo info;
    unsigned char after[16];
  } wide;
  const struct {
    int nSize;
    int nResult;
    uint32_t nFilled;
  } cases[] = {{0, 0, 0}, {-1, 0, 0}, {1, 1, 1}, {8, 1, 8}, {52, 1, 52}, {68, 1, 52}};
  for (const auto& c : cases) {
    std::memset(&wide, 0xEE, sizeof(wide));
    EXPECT_EQ(c.nResult, QZMGetQueryInfo(cookie, &wide.info, c.nSize)) << c.nSize;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(&wide);
    std::size_t nWritten = 0;
    for (std::size_t i = 0; i < sizeof(wide); ++i) nWritten = pBytes[i] != 0xEE ? i + 1 : nWritten;
    EXPECT_LE(nWritten, c.nFilled) << c.nSize;
    if (c.nFilled >= 4) {
      EXPECT_EQ(c.nFilled, wide.info.cbSize) << c.nSize;
    }
    if (c.nFilled >= 8) {
      EXPECT_EQ(7, wide.info.Value) << c.nSize;
    }
  }
  EXPECT_EQ(0, QZMGetQueryInfo(cookie, nullptr, sizeof(NorlenQueryInfo)));
}

TEST_F(FlatResultTest, EmptyAnswerHasNoRecordsAndAZeroHead) {
  const unsigned long cookie = Outstanding();
  Complete(cookie, 9, {});
  NorlenQueryInfo info;
  ASSERT_EQ(1, QZMGetQueryInfo(cookie, &info, sizeof(info)));
  EXPECT_EQ(9, info.Value);
  EXPECT_EQ('0', info.Rebuild);
  EXPECT_EQ(0, info.RecCount);
  EXPECT_EQ(0, info.Count);
  EXPECT_EQ(0, info.RecSize);
  EXPECT_EQ(std::vector<unsigned char>(28, 0),
            std::vector<unsigned char>(info.Head, info.Head + 28));
  EXPECT_EQ(1, QZMGetQueryRecords(cookie, nullptr, 0));
  unsigned char byte = 0xEE;
  EXPECT_EQ(0, QZMGetQueryRecords(cookie, &byte, 1));
  EXPECT_EQ(0xEE, byte);
}

// Served once parsed and until released, also after a stop; never for other cookies.
TEST_F(FlatResultTest, ServedOnlyBetweenAnswerAndRelease) {
  const unsigned long cookie = Outstanding();
  EXPECT_EQ(-1, Value(cookie)) << "no answer yet";
  EXPECT_EQ(0, QZMGetQueryRecords(cookie, nullptr, 0));
  Complete(cookie, 3, {});
  EXPECT_EQ(3, Value(cookie));
  EXPECT_EQ(-1, Value(cookie + 1000));
  QZMFini();
  EXPECT_EQ(3, Value(cookie)) << "results outlive the stop";
  EXPECT_EQ(0, QZMRelease(cookie)) << "marked, though no client is there to tell";
  EXPECT_EQ(-1, Value(cookie)) << "a released result is not served";
  EXPECT_EQ(0, QZMGetQueryRecords(cookie, nullptr, 0));
}

// Two answers for one cookie: the first is served until it is released, then the second.
TEST_F(FlatResultTest, SecondAnswerOfACookieIsServedAfterTheFirstIsReleased) {
  const unsigned long cookie = Outstanding();
  Complete(cookie, 1, Block('1', 2, 1, 1, {0xA1, 0xA2}));
  Complete(cookie, 2, Block('1', 2, 1, 1, {0xB1, 0xB2}));
  unsigned char records[2] = {};
  EXPECT_EQ(1, Value(cookie));
  ASSERT_EQ(1, QZMGetQueryRecords(cookie, records, 2));
  EXPECT_EQ(0xA1, records[0]);
  EXPECT_EQ(1, QZMRelease(cookie));
  EXPECT_EQ(2, Value(cookie));
  ASSERT_EQ(1, QZMGetQueryRecords(cookie, records, 2));
  EXPECT_EQ(0xB1, records[0]);
}

// QZMGetNotify writes exactly NORLEN_PAYLOAD_LENGTH(kind) bytes, for every kind of the
// header's table, through the exports.
TEST_F(FlatResultTest, PayloadLengthIsWhatAPullWrites) {
  window->SetAutoPull(false);
#define NL_SLOT(arg, kind, slot, layout) slot,
  const int slots[] = {NORLEN_RECORD_KINDS(NL_SLOT, 0)};
#undef NL_SLOT
  for (int nSlot : slots) {
    // Texts and values whose last byte is zero, so that a written last byte shows.
    ASSERT_GE(Notify(nSlot, "T", "K", "X", 5, 6), 0) << nSlot;
  }
  const std::size_t nKinds = sizeof(slots) / sizeof(slots[0]);
  ASSERT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) >= nKinds; }));
  std::size_t nChecked = 0;
  for (const Received& r : window->Messages()) {
    if (r.nMessage != WM_QZNOTIFY) continue;
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    std::memset(buffer, 0xEE, sizeof(buffer));
    int nKind = -1;
    QZMGetNotify(static_cast<int>(r.lParam), buffer, &nKind);
    ASSERT_EQ(static_cast<int>(r.wParam), nKind);
    const std::size_t nLength = NORLEN_PAYLOAD_LENGTH(nKind);
    ASSERT_GT(nLength, 0u) << nKind;
    EXPECT_EQ(0, buffer[nLength - 1]) << "kind " << nKind << ": the last byte is written";
    EXPECT_EQ(0xEE, buffer[nLength]) << "kind " << nKind << ": nothing behind it";
    ++nChecked;
  }
  EXPECT_EQ(nKinds, nChecked);
  for (int nKind : {-1, 6, 7, 10, 11}) EXPECT_EQ(0u, NORLEN_PAYLOAD_LENGTH(nKind)) << nKind;
}

}  // namespace
