/*
 * Checks the subscription exports and the snapshot getters by their return values, by the calls
 * and arguments that reach the simulated library, and by the log. One group works without a
 * running client, where nothing may get through; the others start from a running one. Snapshot
 * tests subscribe to a symbol, buffer updates and then take a handle, which the getters read and
 * which must be released afterwards. Failures and exceptions are scripted per library operation,
 * under the library's names and not those of the exports.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client_fixture.h"

namespace {

// What the library last received for one operation. While bCalled is false the other members carry
// no information.
struct LastArgs {
  bool bCalled = false;
  std::string id;
  std::string key;
  long nMode = 0;
};

LastArgs Last(const char* pszOp) {
  // Zeroed buffers make a text the simulator does not fill in read back as empty.
  char szId[64] = {};
  char szKey[64] = {};
  LastArgs args;
  args.bCalled =
      PlexomSim_LastArgs(pszOp, szId, sizeof(szId), szKey, sizeof(szKey), &args.nMode) == 1;
  args.id = szId;
  args.key = szKey;
  return args;
}

// Names under which the simulator counts calls; QZGetMsgSymbol, for example, counts as GetSymbol.
// Keep the list in step with CallEverySubscriptionExport, or an operation goes unchecked.
const char* const kLibraryOps[] = {"MsgConnect",  "AddMsg",     "MsgDisconnect", "RemoveMsg",
                                   "ClearBuffer", "UpdateData", "GetSymbol"};

// Connect, add and the snapshot call show their failure by 0 or null. The other four give nothing
// to check here, so the caller must look at the call counts and the log.
void CallEverySubscriptionExport() {
  EXPECT_EQ(0, QZMsgConnect("ID", 1));
  EXPECT_EQ(0, QZAddMsg("ID", "KEY", 1));
  QZMsgDisconnect("ID");
  QZRemoveMsg("ID", "KEY");
  QZMsgClearBuffer("ID", "KEY");
  QZMsgUpdateData("ID", "KEY");
  EXPECT_EQ(nullptr, QZGetMsgSymbol("ID", "KEY"));
}

using SubscriptionStateTest = StoppedClientTest;

TEST_F(SubscriptionStateTest, WithoutARunningClientNothingReachesTheLibraryOrTheLog) {
  const auto ExpectNoCallsAndNoLines = [](const char* pszWhen) {
    SCOPED_TRACE(pszWhen);
    // Clears the counts of the start or stop that came before, and the log is measured only after
    // that, so what follows is due to the exports alone.
    PlexomSim_Reset();
    const std::size_t nLines = LogLines().size();
    CallEverySubscriptionExport();
    for (const char* pszOp : kLibraryOps) EXPECT_EQ(0, PlexomSim_CallCount(pszOp)) << pszOp;
    EXPECT_EQ(nLines, LogLines().size());
  };
  ExpectNoCallsAndNoLines("before any start");
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "x", nullptr));
  QZMFini();
  ExpectNoCallsAndNoLines("after a stop");
  // A start that fails while loading the library must leave the same state as no start at all.
  PlexomSim_SetStatus("Load", -1);
  ASSERT_EQ(0, QZMInit(window->Handle(), 0, "x", nullptr));
  ExpectNoCallsAndNoLines("after a failed start");
}

using SubscriptionTest = ClientTest;

struct StatusCase {
  const char* name;
  long nStatus;
  int nExpected;
  const char* pszConnectLine;  // level-8 message for MsgConnect("A", 65537); null: none
  const char* pszAddLine;      // level-8 message for AddMsg("A", "B", 65537); null: none
};

TEST_F(SubscriptionTest, StatusesDecideTheResultAndFailuresAreLoggedInHex) {
  // Only negative statuses fail. They are logged as 32-bit two's complement: -1 gives ffffffff and
  // -256 gives ffffff00. The logged mode is the caller's full 65537, although the library receives
  // a shortened one.
  const StatusCase cases[] = {
      {"minus one", -1, 0, "QZMsgConnect Error:ffffffff ID=A Mode=65537",
       "QZAddMsg Error:ffffffff ID=A Key=B Mode=65537"},
      {"minus 256", -256, 0, "QZMsgConnect Error:ffffff00 ID=A Mode=65537",
       "QZAddMsg Error:ffffff00 ID=A Key=B Mode=65537"},
      {"zero", 0, 1, nullptr, nullptr},
      {"positive", 5, 1, nullptr, nullptr},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlexomSim_SetStatus("MsgConnect", c.nStatus);
    PlexomSim_SetStatus("AddMsg", c.nStatus);
    const std::size_t nLines = LogLines().size();
    const std::size_t nConnectLines = c.pszConnectLine ? LogCount(8, c.pszConnectLine) : 0;
    const std::size_t nAddLines = c.pszAddLine ? LogCount(8, c.pszAddLine) : 0;
    EXPECT_EQ(c.nExpected, QZMsgConnect("A", 65537));
    EXPECT_EQ(c.nExpected, QZAddMsg("A", "B", 65537));
    if (c.pszConnectLine != nullptr) {
      EXPECT_EQ(nConnectLines + 1, LogCount(8, c.pszConnectLine));
      EXPECT_EQ(nAddLines + 1, LogCount(8, c.pszAddLine));
      // Exactly two new lines in the whole log: one per failed call and nothing else at any level.
      EXPECT_EQ(nLines + 2, LogLines().size());
    } else {
      EXPECT_EQ(nLines, LogLines().size());
    }
    PlexomSim_Reset();
  }
}

TEST_F(SubscriptionTest, OnlyTheLowSixteenBitsOfTheModeReachTheLibrary) {
  // 65537 is 0x10001, whose low 16 bits are 1. Below, 0x1FFFF leaves 0xFFFF, which reads as -1
  // because the 16 bits are taken as signed.
  EXPECT_EQ(1, QZMsgConnect("A", 65537));
  EXPECT_EQ(1, Last("MsgConnect").nMode);
  EXPECT_EQ(1, QZAddMsg("A", "B", 0x1FFFF));
  EXPECT_EQ(-1, Last("AddMsg").nMode);
}

TEST_F(SubscriptionTest, NullTextsArriveAsEmptyTextsInOrder) {
  QZAddMsg(nullptr, nullptr, 0);
  LastArgs add = Last("AddMsg");
  EXPECT_TRUE(add.bCalled);
  EXPECT_EQ("", add.id);
  EXPECT_EQ("", add.key);
  // With only one of the two texts null, a swap of ID and key would show.
  QZMsgClearBuffer("ID", nullptr);
  EXPECT_EQ("ID", Last("ClearBuffer").id);
  QZMsgUpdateData(nullptr, "KEY");
  EXPECT_EQ("KEY", Last("UpdateData").key);
  QZRemoveMsg("X", "Y");
  EXPECT_EQ("Y", Last("RemoveMsg").key);
  QZMsgDisconnect("Z");
  EXPECT_EQ("Z", Last("MsgDisconnect").id);
  EXPECT_EQ(1, PlexomSim_CallCount("MsgDisconnect"));
}

TEST_F(SubscriptionTest, NullSymbolHandlesGiveZeroWithoutALibraryCall) {
  unsigned char* pData = nullptr;
  long nOut = 0;
  QZReleaseMsgSymbol(nullptr);
  EXPECT_EQ(0, QZGetMsgSymbolCount(nullptr));
  EXPECT_EQ(0, QZGetMsgSymbolResetSeed(nullptr));
  EXPECT_EQ(0, QZGetMsgSymbolHeader(nullptr, nullptr));
  EXPECT_EQ(0, QZGetMsgSymbolData(nullptr, &pData, &nOut, 0, 1));
  for (const char* pszOp : {"GetCount", "GetResetSeed", "GetHeader", "GetData"}) {
    EXPECT_EQ(0, PlexomSim_CallCount(pszOp)) << pszOp;
  }
}

TEST_F(SubscriptionTest, SnapshotOfAnUnsubscribedSymbolIsRefused) {
  EXPECT_EQ(nullptr, QZGetMsgSymbol("NOPE", "NONE"));
  // The call did reach the library, so the null is its refusal and not the early return of a
  // stopped client.
  EXPECT_EQ(1, PlexomSim_CallCount("GetSymbol"));
}

class SnapshotTest : public SubscriptionTest {
 protected:
  void SetUp() override {
    SubscriptionTest::SetUp();
    ASSERT_EQ(1, QZAddMsg("SNAP", "ONE", 0));
    for (int i = 0; i < 3; ++i) QZMsgUpdateData("SNAP", "ONE");  // buffer a few records
    hSymbol = QZGetMsgSymbol("SNAP", "ONE");
    // If this fails, gtest skips the test body but still runs TearDown. hSymbol is then null,
    // which QZReleaseMsgSymbol accepts.
    ASSERT_NE(nullptr, hSymbol);
  }
  void TearDown() override {
    QZReleaseMsgSymbol(hSymbol);
    SubscriptionTest::TearDown();
  }
  void* hSymbol = nullptr;
};

TEST_F(SnapshotTest, GettersReadTheSnapshot) {
  const long nCount = QZGetMsgSymbolCount(hSymbol);
  EXPECT_GT(nCount, 0);
  EXPECT_NE(0, QZGetMsgSymbolResetSeed(hSymbol));
  MsgHeader header = {};
  ASSERT_EQ(1, QZGetMsgSymbolHeader(hSymbol, &header));
  EXPECT_STREQ("SNAP", header.Id);
  EXPECT_STREQ("ONE", header.Key);
  EXPECT_EQ(nCount, header.Count);

  unsigned char* pData = nullptr;
  long nRecSize = -1;
  // Two numbers come back: the records available from index 0 as the return value, and the size of
  // one record through the third argument.
  const long nReturned = QZGetMsgSymbolData(hSymbol, &pData, &nRecSize, 0, nCount);
  EXPECT_EQ(nCount, nReturned);
  EXPECT_EQ(header.RecSize, nRecSize);
  ASSERT_NE(nullptr, pData);
  // Touches the last byte of the last record; 3 records of 10 bytes would make that index 29.
  // volatile keeps the compiler from dropping the otherwise unused read.
  volatile unsigned char last = pData[nCount * nRecSize - 1];  // readable while the snapshot lives
  (void)last;

  pData = nullptr;
  EXPECT_EQ(nCount, QZGetMsgSymbolData(hSymbol, &pData, nullptr, 0, nCount))
      << "a null plOut still gives the second number";
}

TEST_F(SnapshotTest, ZeroNumbersAndFailuresGiveZeroAndLeavePlOut) {
  unsigned char* pData = nullptr;
  // A marker value: if it is still 12345 afterwards, the failed call did not write to it.
  long nOut = 12345;
  EXPECT_EQ(0, QZGetMsgSymbolData(hSymbol, &pData, &nOut, 1000000, 5)) << "nothing at 1000000";
  EXPECT_EQ(12345, nOut);
  PlexomSim_SetStatus("GetData", -1);
  EXPECT_EQ(0, QZGetMsgSymbolData(hSymbol, &pData, &nOut, 0, 1));
  EXPECT_EQ(12345, nOut);
  PlexomSim_SetStatus("GetCount", -1);
  PlexomSim_SetStatus("GetResetSeed", -1);
  PlexomSim_SetStatus("GetHeader", -1);
  MsgHeader header = {};
  EXPECT_EQ(0, QZGetMsgSymbolCount(hSymbol));
  EXPECT_EQ(0, QZGetMsgSymbolResetSeed(hSymbol));
  EXPECT_EQ(0, QZGetMsgSymbolHeader(hSymbol, &header));
}

// A getter that throws, the framework's exception or a standard one, gives its failure value;
// once it no longer throws, the same call reads the snapshot.
TEST_F(SnapshotTest, GettersThatThrowGiveZero) {
  if (!ScriptedThrowsReachTheLibrary()) {
    GTEST_SKIP() << "the messaging library's exceptions cannot leave it in this build";
  }
  struct Case {
    const char* pszOp;
    // One signature for all getters, so the loop can treat them alike; only the GetData entry uses
    // pnOut. The lambdas capture nothing, which lets them convert to plain function pointers.
    long (*pfnCall)(void* hSymbol, long* pnOut);
  };
  const Case cases[] = {
      {"GetCount", [](void* h, long*) { return QZGetMsgSymbolCount(h); }},
      {"GetResetSeed", [](void* h, long*) { return QZGetMsgSymbolResetSeed(h); }},
      {"GetHeader",
       [](void* h, long*) {
         MsgHeader header = {};
         return static_cast<long>(QZGetMsgSymbolHeader(h, &header));
       }},
      {"GetData",
       [](void* h, long* pnOut) {
         unsigned char* pData = nullptr;
         return QZGetMsgSymbolData(h, &pData, pnOut, 0, 1);
       }},
  };
  for (const int nKind : {1, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pszOp) + " kind " + std::to_string(nKind));
      long nOut = 12345;
      PlexomSim_SetThrow(c.pszOp, nKind);
      EXPECT_EQ(0, c.pfnCall(hSymbol, &nOut));
      EXPECT_EQ(12345, nOut);
      PlexomSim_SetThrow(c.pszOp, 0);
      // A non-zero result here proves that the 0 above came from the exception and that the handle
      // is still usable after it.
      EXPECT_NE(0, c.pfnCall(hSymbol, &nOut));
    }
  }
}

TEST_F(SnapshotTest, ClearingTheBufferChangesTheResetSeed) {
  const long nSeed = QZGetMsgSymbolResetSeed(hSymbol);
  QZMsgClearBuffer("SNAP", "ONE");
  // The new seed is read from a snapshot taken after the clear. hSymbol stays valid beside it and
  // is released by TearDown.
  void* hAfter = QZGetMsgSymbol("SNAP", "ONE");
  ASSERT_NE(nullptr, hAfter);
  EXPECT_NE(nSeed, QZGetMsgSymbolResetSeed(hAfter));
  QZReleaseMsgSymbol(hAfter);
}

TEST_F(SubscriptionTest, ManySnapshotsTakenReadAndReleasedLeakNothing) {
  ASSERT_EQ(1, QZAddMsg("LEAK", "TEST", 0));
  QZMsgUpdateData("LEAK", "TEST");
  // Each pass releases its own handle, so the loop never has more than one snapshot open.
  for (int i = 0; i < 2000; ++i) {
    void* h = QZGetMsgSymbol("LEAK", "TEST");
    ASSERT_NE(nullptr, h);
    unsigned char* pData = nullptr;
    long nSize = 0;
    QZGetMsgSymbolData(h, &pData, &nSize, 0, QZGetMsgSymbolCount(h));
    QZReleaseMsgSymbol(h);
  }
}

// With the feed on, the two subscribed symbols arrive; after one is removed only the other
// does.
TEST_F(SubscriptionTest, OnlySubscribedSymbolsKeepArriving) {
  ASSERT_EQ(1, QZAddMsg("FEED", "ONE", 0));
  ASSERT_EQ(1, QZAddMsg("FEED", "TWO", 0));
  PlexomSim_SetFeed(1);
  // Collects the distinct keys among the messages from position nFrom on. A position is used
  // because the list grows while the window is pumped.
  const auto KeysSeen = [&](std::size_t nFrom) {
    std::set<std::string> keys;
    for (std::size_t i = nFrom; i < window->Messages().size(); ++i) {
      const Received& r = window->Messages()[i];
      if (r.nPulledKind < 1 || r.nPulledKind > 9) continue;
      // Guards the read of byte 9 below, where the key starts; the string then runs to the first
      // NUL.
      if (r.payload.size() < 26) continue;
      keys.insert(std::string(reinterpret_cast<const char*>(&r.payload[9])));
    }
    return keys;
  };
  ASSERT_TRUE(window->PumpUntil([&] { return KeysSeen(0).size() == 2; }, 10000));
  QZRemoveMsg("FEED", "ONE");
  window->PumpFor(200);  // what was already on its way
  // Only messages after this point count, so late ones for the removed symbol are not held against
  // it.
  const std::size_t nFrom = window->Messages().size();
  window->PumpFor(1000);
  const std::set<std::string> after = KeysSeen(nFrom);
  // Equality checks both halves: ONE has stopped, and TWO still arrives, since an empty set would
  // fail too.
  EXPECT_EQ(std::set<std::string>{"TWO"}, after);
  PlexomSim_SetFeed(0);
}

}  // namespace
