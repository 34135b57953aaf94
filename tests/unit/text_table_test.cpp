#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "counters/counters.h"
#include "notify/notify_text_table.h"
#include "sink_fixture.h"

namespace {

CString Bytes(const std::string& text) {
  return CString(text.data(), static_cast<int>(text.size()));
}

// A table that draws its ids from a counter of the test's own, so that ids start at 1 and the
// wrap is one SetLast away.
class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override { NorlenCounters().Reset(); }

  int Store(const std::string& text) { return table.Store(Bytes(text)); }
  std::string Take(int nId) {
    const int nLength = table.Length(nId);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(nLength) + 1, 0xEE);
    if (table.Take(nId, buffer.data(), nLength) != 1) return "<none>";
    EXPECT_EQ(0xEE, buffer[static_cast<std::size_t>(nLength)]) << "no terminator is written";
    return std::string(buffer.begin(), buffer.begin() + nLength);
  }
  static uint64_t Evicted() { return NorlenCounters().m_nTextsEvicted.load(); }

  CTextIds ids;
  CNotifyTextTable table{&ids};
};

TEST_F(TextTableTest, TextsAreStoredWholeAndTakenOnce) {
  const std::string long300(300, 'L');
  const std::string withZeros("a\0b\0c", 5);
  EXPECT_EQ(1, Store(long300));
  EXPECT_EQ(2, Store(withZeros));
  EXPECT_EQ(300, table.Length(1));
  EXPECT_EQ(long300, Take(1));
  EXPECT_EQ(withZeros, Take(2));
  EXPECT_EQ("<none>", Take(1)) << "a second take finds nothing";
  EXPECT_EQ(0, table.Length(1));
}

TEST_F(TextTableTest, TooSmallBufferTakesNothingAndKeepsTheText) {
  Store("twelve bytes");
  unsigned char buffer[11];
  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_EQ(0, table.Take(1, buffer, 11));
  EXPECT_EQ(0x55, buffer[0]);
  EXPECT_EQ(12, table.Length(1));
  EXPECT_EQ(0, table.Take(1, nullptr, 100));
  EXPECT_EQ("twelve bytes", Take(1));
}

TEST_F(TextTableTest, EmptyTextGetsAnIdButCannotBeTaken) {
  EXPECT_EQ(1, table.Store(CString()));
  unsigned char buffer[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, table.Length(1));
  EXPECT_EQ(0, table.Take(1, buffer, 4));
  EXPECT_EQ(1, buffer[0]);
  EXPECT_EQ(2, Store("next")) << "the empty text used id 1";
  EXPECT_EQ(4, table.Length(2));
}

// The text that a reissued id replaces is lost to the client, and counted as evicted.
TEST_F(TextTableTest, IdsWrapFromMaxToOneAndReplaceAStillStoredText) {
  Store("first");  // id 1
  ids.SetLast(0x7FFFFFFE);
  EXPECT_EQ(0x7FFFFFFF, Store("max"));
  EXPECT_EQ(1, Store("again"));
  EXPECT_EQ(1u, Evicted());
  EXPECT_EQ("max", Take(0x7FFFFFFF));
  EXPECT_EQ("again", Take(1));
}

// A text replaced under a reissued id counts as the newest: the next eviction frees the text
// stored before it, not the replacement.
TEST_F(TextTableTest, ReplacedTextMovesToTheNewestEnd) {
  Store("first");  // id 1
  ids.SetLast(0x7FFFFFFE);
  Store("max");    // id 2147483647
  Store("again");  // id 1, replacing "first"
  for (int i = 2; i < CNotifyTextTable::kMaxTexts; ++i) Store("fill");
  EXPECT_EQ(1u, Evicted()) << "exactly the cap is held: only the replaced text counts";
  Store("over");
  EXPECT_EQ(2u, Evicted());
  EXPECT_EQ(0, table.Length(0x7FFFFFFF)) << "the oldest text went";
  EXPECT_EQ("again", Take(1));
}

TEST_F(TextTableTest, AtMostMaxTextsAreKeptAndTheOldestGoFirst) {
  const int nMax = CNotifyTextTable::kMaxTexts;
  for (int i = 1; i <= nMax + 3; ++i) Store("t" + std::to_string(i));
  EXPECT_EQ(0, table.Length(1));
  EXPECT_EQ(0, table.Length(3));
  EXPECT_EQ("t4", Take(4));
  EXPECT_EQ("t" + std::to_string(nMax + 3), Take(nMax + 3));
  EXPECT_EQ(3u, Evicted());
}

TEST_F(TextTableTest, TakenTextsDoNotCauseEvictions) {
  const int nMax = CNotifyTextTable::kMaxTexts;
  // Store and take far more texts than the table holds, keeping one old text stored.
  Store("keeper");
  for (int i = 0; i < 3 * nMax; ++i) {
    Store("x");
    ASSERT_EQ("x", Take(i + 2));
  }
  EXPECT_EQ("keeper", Take(1));
  EXPECT_EQ(0u, Evicted());
}

// The sink stores through its table and announces the text with kind 10 and the id it got, to
// the window it is bound to; the text can be read once its message is seen.
TEST(SinkText, StoredTextIsAnnouncedWithItsIdAndReadableThroughTheSink) {
  const QueueWindow window("NorlenSinkText");
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  QuerySide queries;
  CTextIds textIds;
  textIds.SetLast(40);  // a counter that the sink shares: its ids go on from it
  CMsgNotifySink sink(&queries.store, &textIds);
  sink.Init(hWnd);
  EXPECT_EQ(0, sink.OnTextNotify(0, 0, Bytes("headline")));
  MSG msg = {};
  ASSERT_NE(0, PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QZNOTIFY), msg.message);
  EXPECT_EQ(static_cast<WPARAM>(NORLEN_KIND_TEXT), msg.wParam);
  EXPECT_EQ(41, msg.lParam);
  EXPECT_EQ(8, sink.GetTextLength(41));
  unsigned char buffer[8];
  EXPECT_EQ(1, sink.TakeText(41, buffer, sizeof(buffer)));
  EXPECT_EQ(0, std::memcmp(buffer, "headline", 8));
  EXPECT_EQ(0, sink.GetTextLength(41));
  sink.ReleaseRing();
}

}  // namespace
