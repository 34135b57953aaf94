/*
 * Checks the byte layouts that CMsgNotifySink writes for its notifications, and which of its
 * operations write a record, mark activity or post a message. The RecordsTest cases call an
 * operation on a sink bound to a window that accepts no posts, then pull the record back through
 * GetNotify and compare bytes. The fixture counts slots as it pulls, so records must be pulled in
 * the order they were written, one pull per record. The later tests build their own sink, because
 * they need a readable message queue, a known outstanding cookie or a sink without ring storage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "counters/counters.h"
#include "support/served_result.h"
#include "sink_fixture.h"

namespace {

using RecordsTest = SinkTest;

// A field holds at most width - 1 bytes, zero-filled to its end.
struct FieldCase {
  const char* name;
  std::size_t nTextLength;
  // The smaller of the text length and width - 1: a 9-byte id field keeps 8 bytes of a text of 8
  // or of 9.
  std::size_t nExpectedKept;
};

std::string Filled(std::size_t n, char ch = 'x') { return std::string(n, ch); }

// Walks the whole field, so bytes past the expected text must be zero, and an empty expected text
// checks padding. The payload must reach nOffset + nWidth, since the index is not checked. A
// failed ASSERT_EQ leaves only this helper; the calling test goes on with its next check.
void ExpectField(const std::vector<unsigned char>& payload, std::size_t nOffset, std::size_t nWidth,
                 const std::string& expected) {
  for (std::size_t i = 0; i < nWidth; ++i) {
    const unsigned char want = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
    ASSERT_EQ(want, payload[nOffset + i]) << "byte " << i << " of the field at " << nOffset;
  }
}

TEST_F(RecordsTest, IdAndKeyAreCutToTheirFields) {
  const FieldCase ids[] = {{"id of 8", 8, 8}, {"id of 9", 9, 8}, {"empty id", 0, 0}};
  const FieldCase keys[] = {{"key of 16", 16, 16}, {"key of 17", 17, 16}};
  for (const FieldCase& id : ids) {
    for (const FieldCase& key : keys) {
      SCOPED_TRACE(std::string(id.name) + ", " + key.name);
      sink.OnNotify1(Bytes(Filled(id.nTextLength, 'i')), Bytes(Filled(key.nTextLength, 'k')),
                     0x11223344);
      // 32 bytes: the id at 0 to 8, the key at 9 to 25, two zero bytes at 26 and 27, and the value
      // at 28.
      Pulled pulled = PullLast(32);
      EXPECT_EQ(1, pulled.nKind);
      ExpectField(pulled.payload, 0, 9, Filled(id.nExpectedKept, 'i'));
      ExpectField(pulled.payload, 9, 17, Filled(key.nExpectedKept, 'k'));
      ExpectField(pulled.payload, 26, 2, "");
      // The value is stored low byte first, so 0x11223344 reads back as 44 33 22 11.
      EXPECT_EQ(0, std::memcmp(&pulled.payload[28], "\x44\x33\x22\x11", 4));
    }
  }
}

TEST_F(RecordsTest, LongTextsAreCutToTheirFields) {
  const FieldCase texts[] = {{"text of 255", 255, 255}, {"text of 256", 256, 255}};
  for (const FieldCase& text : texts) {
    SCOPED_TRACE(text.name);
    sink.OnNotify5(Bytes("ID"), Bytes("KEY"), Bytes(Filled(text.nTextLength, 't')));
    // Id and key take 9 + 17 bytes, which puts the text at 26; its 256 bytes end the record at
    // 282.
    Pulled five = PullLast(282);
    EXPECT_EQ(5, five.nKind);
    ExpectField(five.payload, 26, 256, Filled(text.nExpectedKept, 't'));

    sink.OnNotify0(Bytes(Filled(text.nTextLength, 't')), Bytes("KEY"), 1, 2);
    // This layout starts with the text: 256 bytes, 17 of key, 3 of padding and two 4-byte values
    // make 284.
    Pulled zero = PullLast(284);
    EXPECT_EQ(0, zero.nKind);
    ExpectField(zero.payload, 0, 256, Filled(text.nExpectedKept, 't'));
  }
  const FieldCase shortTexts[] = {{"short of 32", 32, 32}, {"short of 33", 33, 32}};
  for (const FieldCase& text : shortTexts) {
    SCOPED_TRACE(text.name);
    sink.OnNotify9(Bytes("ID"), Bytes("KEY"), Bytes(Filled(text.nTextLength, 's')), -5);
    Pulled nine = PullLast(64);
    EXPECT_EQ(9, nine.nKind);
    ExpectField(nine.payload, 26, 33, Filled(text.nExpectedKept, 's'));
    // The short text ends at 26 + 33 = 59, so one zero byte brings the value to offset 60.
    ExpectField(nine.payload, 59, 1, "");
    EXPECT_EQ(0, std::memcmp(&nine.payload[60], "\xFB\xFF\xFF\xFF", 4));
  }
}

TEST_F(RecordsTest, TextIsCutAtAnEmbeddedZeroByte) {
  // The explicit lengths keep the bytes after the zero in the strings; without them the
  // constructor would stop at "AB" and nothing would be left to cut.
  sink.OnNotify8(Bytes(std::string("AB\0CD", 5)), Bytes("K"), Bytes(std::string("xy\0z", 4)));
  Pulled pulled = PullLast(282);
  EXPECT_EQ(8, pulled.nKind);
  ExpectField(pulled.payload, 0, 9, "AB");
  ExpectField(pulled.payload, 26, 256, "xy");
}

// Each operation records its kind and its layout's full length, whatever its texts.
TEST_F(RecordsTest, EveryOperationRecordsItsKindAndFullLayoutLength) {
  struct Case {
    const char* name;
    int nKind;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*record)(CMsgNotifySink& sink, const CString& empty);
  };
  const Case cases[] = {
      {"OnNotify0", 0, [](CMsgNotifySink& s, const CString& e) { s.OnNotify0(e, e, 7, 8); }},
      {"OnNotify1", 1, [](CMsgNotifySink& s, const CString& e) { s.OnNotify1(e, e, 7); }},
      {"OnNotify2", 2, [](CMsgNotifySink& s, const CString& e) { s.OnNotify2(e, e, 7); }},
      {"OnNotify3", 3, [](CMsgNotifySink& s, const CString& e) { s.OnNotify3(e, e, 7, 8); }},
      {"OnNotify4", 4, [](CMsgNotifySink& s, const CString& e) { s.OnNotify4(e, e, 7); }},
      {"OnNotify5", 5, [](CMsgNotifySink& s, const CString& e) { s.OnNotify5(e, e, e); }},
      {"OnNotify8", 8, [](CMsgNotifySink& s, const CString& e) { s.OnNotify8(e, e, e); }},
      {"OnNotify9", 9, [](CMsgNotifySink& s, const CString& e) { s.OnNotify9(e, e, e, 7); }},
  };
  const CString empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.record(sink, empty);
    // Pull with a buffer larger than the layout: exactly Length bytes must be written.
    const std::size_t nLength = NORLEN_PAYLOAD_LENGTH(c.nKind);
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    // 0xCC marks untouched bytes. The last byte of a layout here is either the zero fill of an
    // empty text or the high byte of a 7 or 8, which is 0, so it must differ from the mark.
    std::memset(buffer, 0xCC, sizeof(buffer));
    int nKind = -1;
    // Pulls directly because PullLast returns just the bytes asked for. The counter still has to
    // advance, so that the next case reads its own slot.
    sink.GetNotify(static_cast<int>(m_nNextSlot++), buffer, &nKind);
    EXPECT_EQ(c.nKind, nKind);
    EXPECT_EQ(0xCC, buffer[nLength]) << "no byte past the layout";
    EXPECT_NE(0xCC, buffer[nLength - 1]);
  }
}

TEST_F(RecordsTest, ValuesSitAtTheirOffsets) {
  // The eight bytes all differ, so swapped values or a wrong byte order would show in the
  // comparison.
  sink.OnNotify3(Bytes("I"), Bytes("K"), 0x01020304, 0x05060708);
  Pulled three = PullLast(36);
  EXPECT_EQ(0, std::memcmp(&three.payload[28], "\x04\x03\x02\x01\x08\x07\x06\x05", 8));
  sink.OnNotify0(Bytes("T"), Bytes("K"), 0x01020304, 0x05060708);
  Pulled zero = PullLast(284);
  ExpectField(zero.payload, 256, 17, "K");
  ExpectField(zero.payload, 273, 3, "");
  EXPECT_EQ(0, std::memcmp(&zero.payload[276], "\x04\x03\x02\x01\x08\x07\x06\x05", 8));
}

TEST_F(RecordsTest, KeepAliveAndTextsWriteNoRecord) {
  sink.OnKeepAlive();
  sink.OnTextNotify(1, 2, Bytes("hello"));
  unsigned char buffer[4] = {0};
  // Starts at -1 so that the 0 expected below must come from the pull itself; a refused pull would
  // leave -1.
  int nKind = -1;
  sink.GetNotify(0, buffer, &nKind);
  EXPECT_EQ(0, nKind) << "slot 0 is still unwritten";
}

TEST_F(RecordsTest, ActivityIsMarkedByRecordsAndKeepAlivesOnly) {
  EXPECT_TRUE(sink.TestAndClearAlive()) << "a new sink counts as alive";
  // The call above cleared the mark and nothing has set it since.
  EXPECT_FALSE(sink.TestAndClearAlive());
  sink.OnTextNotify(0, 0, Bytes("text"));
  // The fixture adds no cookies, so 999999 is not outstanding and this completion stores nothing.
  sink.OnReqNotify(0, 999999, 1, nullptr, 0);
  EXPECT_FALSE(sink.TestAndClearAlive()) << "texts and completions are not activity";
  sink.OnKeepAlive();
  EXPECT_TRUE(sink.TestAndClearAlive());
  sink.OnNotify4(Bytes("I"), Bytes("K"), 1);
  EXPECT_TRUE(sink.TestAndClearAlive());
}

// The sink hands a completion to its query side and announces only what was stored there, to
// the window it is bound to. A window of this thread's own, so the posts can be read back.
TEST(SinkCompletion, OnlyAStoredAnswerIsAnnounced) {
  const QueueWindow window("NorlenSinkCompletion");
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  QuerySide queries;
  queries.cookies.Add(5);
  CTextIds textIds;
  CMsgNotifySink sink(&queries.store, &textIds);
  sink.Init(hWnd);
  struct Case {
    const char* pszName;
    long nStatus;
    unsigned long cookie;
    // A failed status returns 0 just as a stored answer does, so this value alone does not tell
    // whether a message was posted.
    long nExpected;
    bool bAnnounced;
  };
  // The order matters: the failed status must leave cookie 5 outstanding, because the last case
  // stores its answer under the same cookie.
  const Case kCases[] = {
      {"not outstanding", 0, 4, 1, false},
      {"failed status", -1, 5, 0, false},
      {"stored", 0, 5, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(c.nExpected, sink.OnReqNotify(c.nStatus, c.cookie, 77, nullptr, 0));
    MSG msg = {};
    // PM_REMOVE empties the queue, so a message seen in one case cannot be taken for that of the
    // next.
    const bool bPosted = PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE) != 0;
    ASSERT_EQ(c.bAnnounced, bPosted);
    if (!bPosted) continue;
    EXPECT_EQ(static_cast<UINT>(WM_QZREQNOTIFY), msg.message);
    EXPECT_EQ(77u, static_cast<unsigned>(msg.wParam));
    EXPECT_EQ(static_cast<LPARAM>(c.cookie), msg.lParam);
  }
  EXPECT_NE(nullptr, Served(queries.store, 5));
  sink.ReleaseRing();
}

// Every message the sink sends is counted once, as posted or as failed, whichever way it went
// out: a ring record (with and without ring storage), a text, a completion.
TEST(SinkPostCount, EachPostCountsOnceAsPostedOrFailed) {
  const QueueWindow window("NorlenSinkPostCount");
  const HWND hWnd = window.Handle();
  ASSERT_NE(nullptr, hWnd);
  struct Case {
    const char* pszName;
    bool bRing;
    void (*send)(CMsgNotifySink& sink, QuerySide& queries);
  };
  const Case kCases[] = {
      {"record", true,
       [](CMsgNotifySink& s, QuerySide&) { s.OnNotify1(CString("I"), CString("K"), 1); }},
      {"record, no ring", false,
       [](CMsgNotifySink& s, QuerySide&) { s.OnNotify3(CString("I"), CString("K"), 1, 2); }},
      {"text", true, [](CMsgNotifySink& s, QuerySide&) { s.OnTextNotify(0, 0, CString("T")); }},
      {"completion", true,
       [](CMsgNotifySink& s, QuerySide& q) {
         // The cookie must be outstanding, or the answer would not be stored, no message would be
         // sent and neither count would move.
         q.cookies.Add(9);
         s.OnReqNotify(0, 9, 1, nullptr, 0);
       }},
  };
  for (const Case& c : kCases) {
    for (const bool bWindow : {true, false}) {
      SCOPED_TRACE(std::string(c.pszName) + (bWindow ? ", window" : ", no window"));
      QuerySide queries;
      CTextIds textIds;
      CMsgNotifySink sink(&queries.store, &textIds);
      // Init succeeds without a usable window too; the missing window shows only when a post
      // fails.
      ASSERT_EQ(1, sink.Init(bWindow ? hWnd : NoWindow()));
      if (!c.bRing) sink.ReleaseRing();  // still bound to the window, without ring storage
      // Reset after the setup and just before the send, so that the counts below belong to this
      // one message.
      NorlenCounters().Reset();
      c.send(sink, queries);
      NorlenStats stats{};
      NorlenCounters().Snapshot(&stats);
      EXPECT_EQ(bWindow ? 1u : 0u, stats.Posted);
      EXPECT_EQ(bWindow ? 0u : 1u, stats.PostsFailed);
      sink.ReleaseRing();
      MSG msg = {};
      // The window is shared by all cases, so its queue is drained before the next sink posts to
      // it.
      while (PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE)) {
      }
    }
  }
}

TEST(SinkWithoutRing, NotificationsStillWorkAndPullsAreRefused) {
  QuerySide queries;
  CTextIds textIds;
  CMsgNotifySink sink(&queries.store, &textIds);  // never Init: no ring storage
  EXPECT_EQ(0, sink.OnNotify1(CString("I"), CString("K"), 5));
  unsigned char buffer[4] = {3, 3, 3, 3};
  // A refused pull leaves both outputs as they were, unlike a pull of an unwritten slot, which
  // sets the kind to 0.
  int nKind = 42;
  sink.GetNotify(0, buffer, &nKind);
  EXPECT_EQ(42, nKind);
  EXPECT_EQ(3, buffer[0]);
}

}  // namespace
