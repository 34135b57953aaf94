#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "counters/counters.h"
#include "sink_fixture.h"

namespace {

using TextTableTest = SinkTest;

std::string Take(CMsgNotifySink& sink, int nId) {
  const int nLength = sink.GetTextLength(nId);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(nLength) + 1, 0xEE);
  if (sink.TakeText(nId, buffer.data(), nLength) != 1) return "<none>";
  EXPECT_EQ(0xEE, buffer[static_cast<std::size_t>(nLength)]) << "no terminator is written";
  return std::string(buffer.begin(), buffer.begin() + nLength);
}

TEST_F(TextTableTest, TextsAreStoredWholeAndTakenOnce) {
  const std::string long300(300, 'L');
  const std::string withZeros("a\0b\0c", 5);
  sink.OnTextNotify(0, 0, Bytes(long300));
  sink.OnTextNotify(0, 0, Bytes(withZeros));
  EXPECT_EQ(300, sink.GetTextLength(1));
  EXPECT_EQ(long300, Take(sink, 1));
  EXPECT_EQ(withZeros, Take(sink, 2));
  EXPECT_EQ("<none>", Take(sink, 1)) << "a second take finds nothing";
  EXPECT_EQ(0, sink.GetTextLength(1));
}

TEST_F(TextTableTest, TooSmallBufferTakesNothingAndKeepsTheText) {
  sink.OnTextNotify(0, 0, Bytes("twelve bytes"));
  unsigned char buffer[11];
  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_EQ(0, sink.TakeText(1, buffer, 11));
  EXPECT_EQ(0x55, buffer[0]);
  EXPECT_EQ(12, sink.GetTextLength(1));
  EXPECT_EQ(0, sink.TakeText(1, nullptr, 100));
  EXPECT_EQ("twelve bytes", Take(sink, 1));
}

TEST_F(TextTableTest, EmptyTextGetsAnIdButCannotBeTaken) {
  sink.OnTextNotify(0, 0, CString());
  unsigned char buffer[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, sink.GetTextLength(1));
  EXPECT_EQ(0, sink.TakeText(1, buffer, 4));
  EXPECT_EQ(1, buffer[0]);
  sink.OnTextNotify(0, 0, Bytes("next"));
  EXPECT_EQ(4, sink.GetTextLength(2)) << "the empty text used id 1";
}

// The text that a reissued id replaces is lost to the client, and counted as evicted.
TEST_F(TextTableTest, IdsWrapFromMaxToOneAndReplaceAStillStoredText) {
  NorlenCounters().Reset();
  sink.OnTextNotify(0, 0, Bytes("first"));  // id 1
  sink.SetLastTextIdForTest(0x7FFFFFFE);
  sink.OnTextNotify(0, 0, Bytes("max"));    // id 2147483647
  sink.OnTextNotify(0, 0, Bytes("again"));  // id 1 again
  EXPECT_EQ(1u, NorlenCounters().m_nTextsEvicted.load());
  EXPECT_EQ("max", Take(sink, 0x7FFFFFFF));
  EXPECT_EQ("again", Take(sink, 1));
}

// A text replaced under a reissued id counts as the newest: the next eviction frees the text
// stored before it, not the replacement.
TEST_F(TextTableTest, ReplacedTextMovesToTheNewestEnd) {
  NorlenCounters().Reset();
  sink.OnTextNotify(0, 0, Bytes("first"));  // id 1
  sink.SetLastTextIdForTest(0x7FFFFFFE);
  sink.OnTextNotify(0, 0, Bytes("max"));    // id 2147483647
  sink.OnTextNotify(0, 0, Bytes("again"));  // id 1, replacing "first"
  for (int i = 2; i < CMsgNotifySink::kMaxTexts; ++i) sink.OnTextNotify(0, 0, Bytes("fill"));
  EXPECT_EQ(1u, NorlenCounters().m_nTextsEvicted.load()) << "exactly the cap is held: "
                                                            "only the replaced text counts";
  sink.OnTextNotify(0, 0, Bytes("over"));
  EXPECT_EQ(2u, NorlenCounters().m_nTextsEvicted.load());
  EXPECT_EQ(0, sink.GetTextLength(0x7FFFFFFF)) << "the oldest text went";
  EXPECT_EQ("again", Take(sink, 1));
}

TEST_F(TextTableTest, AtMostMaxTextsAreKeptAndTheOldestGoFirst) {
  NorlenCounters().Reset();
  const int nMax = CMsgNotifySink::kMaxTexts;
  for (int i = 1; i <= nMax + 3; ++i) sink.OnTextNotify(0, 0, Bytes("t" + std::to_string(i)));
  EXPECT_EQ(0, sink.GetTextLength(1));
  EXPECT_EQ(0, sink.GetTextLength(3));
  EXPECT_EQ("t4", Take(sink, 4));
  EXPECT_EQ("t" + std::to_string(nMax + 3), Take(sink, nMax + 3));
  EXPECT_EQ(3u, NorlenCounters().m_nTextsEvicted.load());
}

TEST_F(TextTableTest, TakenTextsDoNotCauseEvictions) {
  NorlenCounters().Reset();
  const int nMax = CMsgNotifySink::kMaxTexts;
  // Store and take far more texts than the table holds, keeping one old text stored.
  sink.OnTextNotify(0, 0, Bytes("keeper"));
  for (int i = 0; i < 3 * nMax; ++i) {
    sink.OnTextNotify(0, 0, Bytes("x"));
    ASSERT_EQ("x", Take(sink, i + 2));
  }
  EXPECT_EQ("keeper", Take(sink, 1));
  EXPECT_EQ(0u, NorlenCounters().m_nTextsEvicted.load());
}

}  // namespace
