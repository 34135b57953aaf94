// The 64-bit library end to end: a 64-bit client window, the host, the 32-bit library and the
// stand-in messaging library in the host, scripted through the link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client64_window.h"
#include "hosted_sim.h"
#include "norlen.h"
#include "plexom_msgheader.h"
#include "support/log_file.h"

namespace {

class HostedClientTest : public ::testing::Test {
 protected:
  // The reset comes last because it is a call through the host link and needs the host running;
  // with no host it gives -2 and fails here. A fatal failure skips the case's body, but TearDown
  // still runs.
  void SetUp() override {
    ASSERT_NE(m_window.Handle(), nullptr);
    ASSERT_EQ(QZMInit(m_window.Handle(), 7, "hosted", nullptr), 1);
    ASSERT_EQ(hosted_sim::Reset(), 0) << "the stand-in's controls in the host";
  }
  void TearDown() override { QZMFini(); }

  NorlenStats Stats() {
    // The call is checked with EXPECT because gtest's ASSERT macros need a function returning
    // void; after a failure the caller goes on with whatever the structure holds.
    NorlenStats stats{};
    EXPECT_EQ(QZMGetStats(&stats, sizeof(stats)), 1);
    return stats;
  }

  // Sends a query that the stand-in answers by itself, and waits for its completion.
  unsigned long AnsweredQuery(int nRecCount) {
    MSGParamQuery param{};
    std::strcpy(param.BID, "DEMO");
    std::strcpy(param.Key, "ALPHA");
    param.TradeDate = 20261222;
    param.ResetSeed = 1;
    param.RecCount = nRecCount;
    unsigned long cookie = 0;
    EXPECT_EQ(QZMQuery(&param, &cookie), 1);
    // The target is one more than the completions counted so far, so an earlier query's completion
    // does not end the wait.
    const std::size_t nBefore = m_window.Count(WM_QZREQNOTIFY);
    EXPECT_TRUE(m_window.WaitFor(WM_QZREQNOTIFY, nBefore + 1));
    EXPECT_EQ(static_cast<unsigned long>(m_window.Last(WM_QZREQNOTIFY).lParam), cookie);
    return cookie;
  }

  Client64Window m_window;
};

TEST_F(HostedClientTest, StartRefusesANonWindowAndReportsTheHost) {
  // The library is already running from SetUp. Stats() expects its call to succeed, so this
  // refused start must also leave the earlier one in force.
  EXPECT_EQ(QZMInit(reinterpret_cast<HWND>(0x1234), 0, "", nullptr), 0);
  const NorlenStats stats = Stats();
  EXPECT_EQ(stats.Reserved, NORLEN_STATS_HOSTED);
  EXPECT_EQ(stats.cbSize, sizeof(NorlenStats));
}

// The host's library writes the start line, into the log beside this program, not beside the
// host.
TEST_F(HostedClientTest, TheLogGoesBesideTheClientsExecutable) {
  // The tick count makes the text differ from run to run, so start lines left in the log by
  // earlier runs do not disturb the count of exactly one.
  const std::string text = "hosted-" + std::to_string(GetTickCount64());
  ASSERT_EQ(QZMInit(m_window.Handle(), 0, text.c_str(), nullptr), 1);
  // The handle is expected as a signed 32-bit number; window handles carry only 32 significant
  // bits even in a 64-bit process, so the cast loses nothing.
  EXPECT_EQ(LogCount(64, "Norlen Init: " +
                             std::to_string(
                                 static_cast<int>(reinterpret_cast<intptr_t>(m_window.Handle()))) +
                             " " + text),
            1u);
}

TEST_F(HostedClientTest, StatsStopAtFiniAndTheHostOutlivesIt) {
  const DWORD nHost = GetProcessId(bridge::TheHostLink().HostProcess());
  QZMFini();
  NorlenStats stats{};
  EXPECT_EQ(QZMGetStats(&stats, sizeof(stats)), 0);
  ASSERT_EQ(QZMInit(m_window.Handle(), 0, "again", nullptr), 1);
  EXPECT_EQ(GetProcessId(bridge::TheHostLink().HostProcess()), nHost);
}

// Every kind that carries a record, pulled by the slot its message gave: the kind, the length
// of its layout, and its texts and first number where the layout puts them.
TEST_F(HostedClientTest, EveryKindIsPulledFromTheSharedRing) {
  // nSlot is the sink operation to trigger, not a place in the ring; the ring slot arrives in
  // lParam. The offsets are bytes into the layout, and an nValueAt of 0 means that no number is
  // checked.
  struct Case {
    int nSlot;
    int nKind;
    std::size_t nKeyAt;
    std::size_t nValueAt;
  } cases[] = {
      {0, NORLEN_KIND_TEXT_VALUES, 256, 276}, {1, NORLEN_KIND_KEY_VALUE_1, 9, 28},
      {2, NORLEN_KIND_KEY_VALUE_2, 9, 28},    {3, NORLEN_KIND_KEY_VALUES, 9, 28},
      {4, NORLEN_KIND_KEY_VALUE_4, 9, 28},    {7, NORLEN_KIND_KEY_TEXT_5, 9, 0},
      {8, NORLEN_KIND_KEY_TEXT_8, 9, 0},      {10, NORLEN_KIND_SHORT_TEXT, 9, 60},
  };
  const uint64_t nPostedBefore = Stats().Posted;
  for (const Case& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.nSlot));
    const std::size_t nBefore = m_window.Count(WM_QZNOTIFY);
    ASSERT_EQ(hosted_sim::Notify(c.nSlot, "ID7", "KEY7", "TEXT7", 0x7FFF0001, 5), 0);
    ASSERT_TRUE(m_window.WaitFor(WM_QZNOTIFY, nBefore + 1));
    const Posted posted = m_window.Last(WM_QZNOTIFY);
    EXPECT_EQ(static_cast<int>(posted.wParam), c.nKind);
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    // The fill makes an overrun visible: the byte at nLength must still be 0xEE after the pull. A
    // layout added to the table must be shorter than the buffer, or that check would itself read
    // past it.
    std::memset(buffer, 0xEE, sizeof(buffer));
    int nKind = -1;
    QZMGetNotify(static_cast<int>(posted.lParam), buffer, &nKind);
    EXPECT_EQ(nKind, c.nKind);
    const std::size_t nLength = NORLEN_PAYLOAD_LENGTH(c.nKind);
    EXPECT_EQ(buffer[nLength], 0xEE) << "no byte past the layout";
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "ID7");
    EXPECT_STREQ(reinterpret_cast<char*>(buffer + c.nKeyAt), "KEY7");
    if (c.nValueAt != 0) {
      int32_t nValue = 0;
      // The bytes are copied out because a byte array promises no int32_t alignment. 0x7FFF0001
      // has bits in both halves, so a number cut to 16 bits would come back as 1.
      std::memcpy(&nValue, buffer + c.nValueAt, sizeof(nValue));
      EXPECT_EQ(nValue, 0x7FFF0001);
    }
  }
  const NorlenStats stats = Stats();
  EXPECT_EQ(stats.Recorded[NORLEN_KIND_KEY_VALUE_1], 1u);
  EXPECT_EQ(stats.Posted - nPostedBefore, 8u);
}

TEST_F(HostedClientTest, APullOutOfTheRingWritesNothingAndIsCounted) {
  // These are the nearest slots outside the ring, one past the end and one before the start. One
  // byte of buffer is enough, since a refused pull copies nothing.
  for (int nSlot : {NORLEN_RING_CAPACITY, -1}) {
    unsigned char buffer[1] = {0xEE};
    int nKind = -1;
    QZMGetNotify(nSlot, buffer, &nKind);
    EXPECT_EQ(nKind, -1);
    EXPECT_EQ(buffer[0], 0xEE);
  }
  EXPECT_EQ(Stats().PullsRefused, 2u);
}

// The 1,025th record overwrites slot 0, unread: the host's library counts it.
TEST_F(HostedClientTest, AnUnreadOverwriteIsCountedAndAPullClearsTheMark) {
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = -1;
  // i runs from 0 to 1025. Record 1024 lands on slot 0, whose record 0 was not pulled, and is
  // counted; record 1025 lands on slot 1, which was pulled at i == 1, and is not.
  for (int i = 0; i < NORLEN_RING_CAPACITY + 2; ++i) {
    ASSERT_EQ(hosted_sim::Notify(1, "ID", "K", "", i, 0), 0);
    if (i == 1) QZMGetNotify(1, buffer, &nKind);  // slot 1, read before its overwrite
  }
  EXPECT_EQ(Stats().OverwrittenUnread, 1u);
  QZMGetNotify(0, buffer, &nKind);
  int32_t nValue = 0;
  std::memcpy(&nValue, buffer + 28, sizeof(nValue));
  EXPECT_EQ(nValue, NORLEN_RING_CAPACITY);
}

TEST_F(HostedClientTest, ATextIsTakenOnceWhenTheBufferHoldsIt) {
  // The explicit length keeps the embedded zero: 18 characters, the zero and 11 more make 30.
  // Without it the string would end after 18.
  const std::string text("a text of kind ten\0with a zero", 30);
  ASSERT_EQ(hosted_sim::Notify(NORLEN_SLOT_TEXT, text, "", "", 1, 2), 0);
  ASSERT_TRUE(m_window.WaitFor(WM_QZNOTIFY, 1));
  const Posted posted = m_window.Last(WM_QZNOTIFY);
  ASSERT_EQ(static_cast<int>(posted.wParam), NORLEN_KIND_TEXT);
  // For this kind lParam is a text's id, for QZMGetTextLength and QZMTakeText, not a ring slot for
  // QZMGetNotify.
  const int nId = static_cast<int>(posted.lParam);
  EXPECT_EQ(QZMGetTextLength(nId), 30);
  std::vector<unsigned char> buffer(64, 0xEE);
  EXPECT_EQ(QZMTakeText(nId, buffer.data(), 29), 0) << "too small: kept";
  EXPECT_EQ(QZMTakeText(nId, buffer.data(), 64), 1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 30), text);
  EXPECT_EQ(buffer[30], 0xEE) << "no terminator";
  EXPECT_EQ(QZMTakeText(nId, buffer.data(), 64), 0) << "taken once";
  EXPECT_EQ(Stats().TextsTaken, 1u);
}

// IMSGData of the 64-bit side and the flat exports give the same answer; the records are
// handed out all or nothing; QZMRelease ends both.
TEST_F(HostedClientTest, AQueryAnswerReadsAlikeThroughIMSGDataAndTheFlatExports) {
  const unsigned long cookie = AnsweredQuery(5);
  IMSGData* pData = nullptr;
  ASSERT_EQ(QZMGetInterfaceQuery(cookie, &pData), 1);
  IMSGData* pAgain = nullptr;
  ASSERT_EQ(QZMGetInterfaceQuery(cookie, &pAgain), 1);
  EXPECT_EQ(pAgain, pData) << "the same object until QZMRelease";

  NorlenQueryInfo info{};
  ASSERT_EQ(QZMGetQueryInfo(cookie, &info, sizeof(info)), 1);
  EXPECT_EQ(info.cbSize, sizeof(info));
  EXPECT_EQ(pData->GetValue(), info.Value);
  EXPECT_EQ(pData->GetRecCount(), info.RecCount);
  EXPECT_EQ(pData->GetCount(), info.Count);
  EXPECT_EQ(pData->GetRecSize(), info.RecSize);
  EXPECT_EQ(pData->GetRebuild(), info.Rebuild);
  EXPECT_EQ(std::memcmp(pData->GetHead(), info.Head, sizeof(info.Head)), 0);
  // Both must be positive before the size is computed: nSize is unsigned, so with a product of
  // zero nSize - 1 would wrap to a huge value.
  ASSERT_GT(info.Count, 0);
  ASSERT_GT(info.RecSize, 0);

  const auto nSize = static_cast<unsigned long>(info.Count) * info.RecSize;
  std::vector<unsigned char> viaObject(nSize);
  std::vector<unsigned char> viaExport(nSize);
  // Between them the two refusals cover a size one byte short, on the object, and one byte over,
  // on the export.
  EXPECT_EQ(pData->GetRecords(viaObject.data(), nSize - 1), 0);
  EXPECT_EQ(QZMGetQueryRecords(cookie, viaExport.data(), static_cast<int>(nSize) + 1), 0);
  ASSERT_EQ(pData->GetRecords(viaObject.data(), nSize), 1);
  ASSERT_EQ(QZMGetQueryRecords(cookie, viaExport.data(), static_cast<int>(nSize)), 1);
  EXPECT_EQ(viaObject, viaExport);

  EXPECT_EQ(QZMRelease(cookie), 1);
  EXPECT_EQ(QZMGetInterfaceQuery(cookie, &pData), 0);
  EXPECT_EQ(QZMGetQueryInfo(cookie, &info, sizeof(info)), 0);
  EXPECT_EQ(QZMRelease(cookie), 0) << "nothing left to release";
  EXPECT_GE(LogCount(64, "Req Notify: cookie=" + std::to_string(cookie)), 1u);
}

TEST_F(HostedClientTest, ACancelledQueryHasNoAnswerAndCookiesKeepCountingAcrossARestart) {
  hosted_sim::SetAutoAnswer(false);
  MSGParamQuery param{};
  std::strcpy(param.BID, "DEMO");
  unsigned long first = 0;
  ASSERT_EQ(QZMQuery(&param, &first), 1);
  EXPECT_EQ(QZMCancel(first), 1);
  EXPECT_EQ(QZMCancel(first), 0);
  IMSGData* pData = nullptr;
  EXPECT_EQ(QZMGetInterfaceQuery(first, &pData), 0);
  EXPECT_EQ(QZMQuery(nullptr, &first), 0);
  QZMFini();
  ASSERT_EQ(QZMInit(m_window.Handle(), 0, "again", nullptr), 1);
  unsigned long second = 0;
  ASSERT_EQ(QZMQuery(&param, &second), 1);
  EXPECT_NE(second, 0u);
}

TEST_F(HostedClientTest, SubscriptionsAndSnapshotsReachTheHostsLibrary) {
  EXPECT_EQ(QZMsgConnect("DEMO", 1), 1);
  EXPECT_EQ(QZAddMsg("DEMO", "ALPHA", 1), 1);
  QZMsgUpdateData("DEMO", "ALPHA");
  void* hSymbol = QZGetMsgSymbol("DEMO", "ALPHA");
  ASSERT_NE(hSymbol, nullptr);
  MsgHeader header{};
  ASSERT_EQ(QZGetMsgSymbolHeader(hSymbol, &header), 1);
  EXPECT_STREQ(header.Id, "DEMO");
  EXPECT_EQ(QZGetMsgSymbolCount(hSymbol), header.Count);
  // An empty snapshot is accepted, and then no records are asked for.
  if (header.Count > 0) {
    unsigned char* pData = nullptr;
    long nRecSize = 0;
    EXPECT_EQ(QZGetMsgSymbolData(hSymbol, &pData, &nRecSize, 0, header.Count), header.Count);
    EXPECT_EQ(nRecSize, header.RecSize);
    EXPECT_NE(pData, nullptr);
  }
  // The steps are undone in reverse: the snapshot, then the subscription, then the connection.
  QZReleaseMsgSymbol(hSymbol);
  QZRemoveMsg("DEMO", "ALPHA");
  QZMsgDisconnect("DEMO");
  EXPECT_EQ(QZGetMsgSymbolCount(nullptr), 0);
}

}  // namespace
