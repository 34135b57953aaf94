// The subscription book, scripted statuses, the last arguments, snapshots and Reset.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "sim_fixture.h"

namespace {

struct Args {
  int nCalled;
  std::string id;
  std::string key;
  long nMode;
};

// Collects what the library kept about the last call of one operation. The texts come back through
// C strings, so they end at the first zero byte.
Args LastArgs(const char* pszOp) {
  char szId[64] = {};
  char szKey[64] = {};
  // -99 is a mode that no test passes, so it stays visible if the library writes none. A start
  // value of 0 would look like a real mode.
  Args args{0, "", "", -99};
  args.nCalled = PlexomSim_LastArgs(pszOp, szId, sizeof(szId), szKey, sizeof(szKey), &args.nMode);
  args.id = szId;
  args.key = szKey;
  return args;
}

// Snapshot takes ownership of what GetSymbol hands out, and the data pointers got from a snapshot
// are used only while it lives. Tests compare snapshots taken at different moments to see what a
// call changed.
class SubscriptionTest : public SimTest {
 protected:
  // A snapshot, or null when GetSymbol refuses one (then *pStatus is negative).
  std::unique_ptr<CCMsgSymbol> Snapshot(const char* pszId, const char* pszKey,
                                        long* pStatus = nullptr) {
    CCMsgSymbol* p = nullptr;
    const long nStatus = app->GetSymbol(pszId, pszKey, &p);
    if (pStatus != nullptr) *pStatus = nStatus;
    // Status and pointer must agree: a negative status leaves the pointer null and any other
    // status delivers an object.
    EXPECT_EQ(nStatus < 0, p == nullptr);
    return std::unique_ptr<CCMsgSymbol>(p);
  }
  static long CountOf(CCMsgSymbol* p) {
    // Starts at -1 so that a getter which writes nothing is not mistaken for an empty buffer.
    long n = -1;
    EXPECT_GE(p->GetCount(&n), 0);
    return n;
  }
  static long SeedOf(CCMsgSymbol* p) {
    long n = -1;
    EXPECT_GE(p->GetResetSeed(&n), 0);
    return n;
  }
};

TEST_F(SubscriptionTest, RemovingWhatIsNotSubscribedIsRefused) {
  // The same removal is tried before the subscription, during it and after it, and only the middle
  // one succeeds.
  EXPECT_LT(app->RemoveMsg("NEW1", "K"), 0);
  EXPECT_EQ(0, app->AddMsg("NEW1", "K", 0)) << "an unknown symbol joins the market";
  EXPECT_EQ(0, app->RemoveMsg("NEW1", "K"));
  EXPECT_LT(app->RemoveMsg("NEW1", "K"), 0);

  EXPECT_LT(app->MsgDisconnect("ALPHA"), 0);
  EXPECT_EQ(0, app->MsgConnect("ALPHA", 1));
  EXPECT_TRUE(Snapshot("ALPHA", "SPOT")) << "connecting subscribes every key of the id";
  EXPECT_TRUE(Snapshot("ALPHA", "MONTH2"));
  // Dropping one key leaves the connection itself in place, which is why MsgDisconnect still
  // succeeds two lines on and also ends MONTH2.
  EXPECT_EQ(0, app->RemoveMsg("ALPHA", "SPOT"));
  EXPECT_FALSE(Snapshot("ALPHA", "SPOT"));
  EXPECT_EQ(0, app->MsgDisconnect("ALPHA"));
  EXPECT_FALSE(Snapshot("ALPHA", "MONTH2"));
  EXPECT_LT(app->MsgDisconnect("ALPHA"), 0);

  EXPECT_LT(app->AddMsg("", "K", 0), 0) << "a symbol needs an identifier and a key";
  EXPECT_EQ(0, app->ClearBuffer("NOSUCH", "SYMBOL")) << "clear and update never refuse";
  EXPECT_EQ(0, app->UpdateData("NOSUCH", "SYMBOL"));
}

TEST_F(SubscriptionTest, ScriptedStatusesWinAndANegativeOneDoesNothing) {
  // A scripted status of zero or more replaces even a refusal: this symbol was never subscribed,
  // and the answer is still 5.
  PlexomSim_SetStatus("RemoveMsg", 5);
  EXPECT_EQ(5, app->RemoveMsg("NOT", "THERE"));
  PlexomSim_SetStatus("AddMsg", -7);
  EXPECT_EQ(-7, app->AddMsg("BRAVO", "SPOT", 0));
  EXPECT_FALSE(Snapshot("BRAVO", "SPOT")) << "a refused AddMsg subscribed nothing";
  // Unlike -7, a positive status lets the operation do its work, so 3 is returned and the symbol
  // is subscribed.
  PlexomSim_SetStatus("AddMsg", 3);
  EXPECT_EQ(3, app->AddMsg("BRAVO", "SPOT", 0));
  EXPECT_TRUE(Snapshot("BRAVO", "SPOT"));
  PlexomSim_SetStatus("Load", -1);
  EXPECT_EQ(-1, app->Load());
  PlexomSim_SetStatus("NoSuchOperation", -1);  // ignored
  EXPECT_EQ(0, PlexomSim_CallCount("NoSuchOperation"));
  // Calls are counted whatever their status, so the refused AddMsg and the accepted one make two.
  EXPECT_EQ(2, PlexomSim_CallCount("AddMsg"));
  EXPECT_EQ(1, PlexomSim_CallCount("Load"));
}

TEST_F(SubscriptionTest, LastArgsKeepWhatEachOperationReceived) {
  EXPECT_EQ(0, LastArgs("AddMsg").nCalled);
  app->MsgConnect("CONN", -2);
  app->AddMsg("ADDID", "ADDKEY", 7);
  app->ClearBuffer("CLR", "CLRKEY");
  CCMsgSymbol* pNone = nullptr;
  // The refused call is recorded like any other. The length of 3 carries the zero byte into the
  // identifier, which LastArgs then reads as "G".
  EXPECT_LT(app->GetSymbol(CString("G\0H", 3), "GK", &pNone), 0);
  const Args connect = LastArgs("MsgConnect");
  EXPECT_EQ(1, connect.nCalled);
  EXPECT_EQ("CONN", connect.id);
  EXPECT_EQ("", connect.key);
  EXPECT_EQ(-2, connect.nMode);
  const Args add = LastArgs("AddMsg");
  EXPECT_EQ("ADDID", add.id);
  EXPECT_EQ("ADDKEY", add.key);
  EXPECT_EQ(7, add.nMode);
  const Args clear = LastArgs("ClearBuffer");
  EXPECT_EQ("CLRKEY", clear.key);
  EXPECT_EQ(0, clear.nMode) << "only connect and add carry a mode";
  EXPECT_EQ("G", LastArgs("GetSymbol").id) << "bytes after a zero are there but not shown";

  // Filled with x so that a missing terminator would show. Of the five letters of "ADDID", three
  // fit in front of the NUL.
  char szShort[4] = {'x', 'x', 'x', 'x'};
  // The buffers and the mode may be null when they are not wanted; the return value is still the
  // number of calls.
  EXPECT_EQ(1, PlexomSim_LastArgs("AddMsg", szShort, sizeof(szShort), nullptr, 0, nullptr));
  EXPECT_STREQ("ADD", szShort) << "cut to size-1 bytes and a NUL";
}

TEST_F(SubscriptionTest, SnapshotCopiesTheSymbolAndOutlivesLaterChanges) {
  ASSERT_EQ(0, app->AddMsg("SNAP", "ONE", 0));
  app->ClearBuffer("SNAP", "ONE");  // the market outlives a test
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, app->UpdateData("SNAP", "ONE"));
  // The updates reach the sink later and on another thread, so the recorded calls are examined
  // only once all three are there.
  ASSERT_TRUE(sink.WaitFor([](const std::vector<SinkCallRecord>& calls) {
    return calls.size() == 3;
  })) << "each UpdateData publishes the symbol";
  for (const SinkCallRecord& call : sink.Calls()) {
    EXPECT_EQ(1, call.nSlot);
    EXPECT_EQ((std::vector<std::string>{"SNAP", "ONE"}), call.texts);
  }

  std::unique_ptr<CCMsgSymbol> snapshot = Snapshot("SNAP", "ONE");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(3, CountOf(snapshot.get()));
  MsgHeader header;
  // The filler shows up any field that GetHeader leaves unwritten, and the names compare equal
  // only if it wrote their terminators too.
  std::memset(&header, 0xAB, sizeof(header));
  ASSERT_EQ(0, snapshot->GetHeader(&header));
  EXPECT_STREQ("SNAP", header.Id);
  EXPECT_STREQ("ONE", header.Key);
  EXPECT_EQ(3, header.Count);
  EXPECT_EQ(16, header.RecSize);
  EXPECT_EQ(SeedOf(snapshot.get()), header.ResetSeed);
  EXPECT_NE(0, header.ResetSeed);
  // Links the two ways out of the library: the value in the last published call is the one in the
  // header.
  EXPECT_EQ(sink.Calls().back().ints[0], header.LastValue);

  long nRecSize = 0;
  long nReturned = 0;
  unsigned char* pData = nullptr;
  ASSERT_EQ(0, snapshot->GetData(0, 3, &nRecSize, &nReturned, &pData));
  ASSERT_NE(nullptr, pData);
  int32_t lastRecord[4];
  // The third and newest record starts at byte 32. Its first integer is the update number and its
  // second the value, so both must match the header.
  std::memcpy(lastRecord, pData + 2 * 16, sizeof(lastRecord));
  EXPECT_EQ(header.UpdateSeq, lastRecord[0]) << "records run oldest first";
  EXPECT_EQ(header.LastValue, lastRecord[1]);

  // The live symbol now holds one new record under another seed, while the snapshot must go on
  // showing its three old ones.
  app->ClearBuffer("SNAP", "ONE");
  app->UpdateData("SNAP", "ONE");
  EXPECT_EQ(3, CountOf(snapshot.get())) << "the snapshot is a copy";
  unsigned char* pAgain = nullptr;
  snapshot->GetData(0, 3, &nRecSize, &nReturned, &pAgain);
  EXPECT_EQ(pData, pAgain) << "the data stays where it was while the snapshot lives";
  EXPECT_EQ(0, std::memcmp(lastRecord, pAgain + 2 * 16, sizeof(lastRecord)));
}

TEST_F(SubscriptionTest, GetDataClampsToTheBufferedRecords) {
  ASSERT_EQ(0, app->AddMsg("CLAMP", "K", 0));
  app->ClearBuffer("CLAMP", "K");
  for (int i = 0; i < 5; ++i) app->UpdateData("CLAMP", "K");
  std::unique_ptr<CCMsgSymbol> snapshot = Snapshot("CLAMP", "K");
  ASSERT_TRUE(snapshot);
  unsigned char* pBase = nullptr;
  long nRecSize = 0;
  long nReturned = 0;
  ASSERT_EQ(0, snapshot->GetData(0, 5, &nRecSize, &nReturned, &pBase));
  struct Case {
    long nFirst;
    long nCount;
    long nReturned;
  };
  // From record 3, a request for 100 gives the two that are left, 3 and 4. A start of -1 gives
  // nothing at all; it is not moved up to 0. Both outcomes count as success with status 0.
  const Case cases[] = {{0, 5, 5}, {1, 2, 2},  {3, 100, 2}, {4, 1, 1},
                        {5, 1, 0}, {-1, 3, 0}, {0, 0, 0},   {2, -4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nFirst << "," << c.nCount);
    unsigned char* pData = nullptr;
    nRecSize = 0;
    // Starts at -1 so that an expected 0 has to be written by GetData.
    nReturned = -1;
    ASSERT_EQ(0, snapshot->GetData(c.nFirst, c.nCount, &nRecSize, &nReturned, &pData));
    EXPECT_EQ(16, nRecSize);
    EXPECT_EQ(c.nReturned, nReturned);
    if (c.nReturned > 0) {
      // The pointer leads into the snapshot's one block and not to a copy: starting at record 3
      // means 48 bytes past the base.
      EXPECT_EQ(pBase + c.nFirst * 16, pData);
    }
  }
}

TEST_F(SubscriptionTest, ClearingEmptiesTheBufferAndChangesTheSeed) {
  ASSERT_EQ(0, app->AddMsg("SEED", "K", 0));
  app->UpdateData("SEED", "K");
  std::unique_ptr<CCMsgSymbol> before = Snapshot("SEED", "K");
  ASSERT_TRUE(before);
  // Each seed is compared with the one just before it, so before moves along with every round.
  for (int i = 0; i < 5; ++i) {
    app->ClearBuffer("SEED", "K");
    std::unique_ptr<CCMsgSymbol> after = Snapshot("SEED", "K");
    ASSERT_TRUE(after);
    EXPECT_EQ(0, CountOf(after.get()));
    EXPECT_NE(0, SeedOf(after.get()));
    EXPECT_NE(SeedOf(before.get()), SeedOf(after.get()));
    before = std::move(after);
  }
}

TEST_F(SubscriptionTest, GetSymbolAndGetterStatusesFollowTheScript) {
  long nStatus = 0;
  EXPECT_FALSE(Snapshot("NOT", "SUBSCRIBED", &nStatus));
  EXPECT_LT(nStatus, 0);
  PlexomSim_SetStatus("GetSymbol", 2);
  // The status 2 overrides the refusal seen above for the same symbol. The snapshot is empty
  // because there is no subscription behind it.
  std::unique_ptr<CCMsgSymbol> scripted = Snapshot("NOT", "SUBSCRIBED", &nStatus);
  EXPECT_EQ(2, nStatus);
  ASSERT_TRUE(scripted) << "a scripted success gives a snapshot all the same";
  // This has to come before GetCount is scripted to fail.
  EXPECT_EQ(0, CountOf(scripted.get()));

  ASSERT_EQ(0, app->AddMsg("GOT", "IT", 0));
  PlexomSim_SetStatus("GetSymbol", -4);
  EXPECT_FALSE(Snapshot("GOT", "IT", &nStatus));
  EXPECT_EQ(-4, nStatus);

  // Getters obey the script even on a snapshot taken earlier. Four different values would reveal
  // one getter using another's status.
  PlexomSim_SetStatus("GetCount", -1);
  PlexomSim_SetStatus("GetResetSeed", -2);
  PlexomSim_SetStatus("GetHeader", -3);
  PlexomSim_SetStatus("GetData", -5);
  long nValue = 12345;
  MsgHeader header = {};
  // A valid address that is not null, so that a refused GetData clearing the pointer would be
  // noticed.
  unsigned char* pData = reinterpret_cast<unsigned char*>(&header);
  EXPECT_EQ(-1, scripted->GetCount(&nValue));
  EXPECT_EQ(-2, scripted->GetResetSeed(&nValue));
  EXPECT_EQ(-3, scripted->GetHeader(&header));
  EXPECT_EQ(-5, scripted->GetData(0, 1, &nValue, &nValue, &pData));
  EXPECT_EQ(12345, nValue) << "a refused getter writes nothing";
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&header), pData);
  EXPECT_EQ(2, PlexomSim_CallCount("GetCount")) << "CountOf above, and the refused one";
  for (const char* pszOp : {"GetResetSeed", "GetHeader", "GetData"}) {
    EXPECT_EQ(1, PlexomSim_CallCount(pszOp)) << pszOp;
  }
  EXPECT_EQ(3, PlexomSim_CallCount("GetSymbol"));
}

TEST_F(SubscriptionTest, ResetForgetsTheScriptButKeepsRegistrations) {
  ASSERT_EQ(0, app->AddMsg("KEEP", "ME", 0));
  PlexomSim_SetStatus("RemoveMsg", 9);
  app->MsgConnect("X", 1);
  // Leaves a recorded request behind, so that the -1 from PlexomSim_LastRequest after the Reset
  // means it was forgotten.
  app->ExecReq("<Request Cmd='0'><Parameters Count='0'></Parameters></Request>", 5);
  PlexomSim_Reset();
  EXPECT_EQ(1, PlexomSim_SinkCount());
  EXPECT_EQ(0, PlexomSim_CallCount("MsgConnect"));
  EXPECT_EQ(0, LastArgs("MsgConnect").nCalled);
  EXPECT_EQ(-1, PlexomSim_LastRequest(nullptr, 0, nullptr));
  // A surviving script would give 9 and a surviving subscription 0, so a negative status rules out
  // both.
  EXPECT_LT(app->RemoveMsg("KEEP", "ME"), 0) << "the book is empty and the status unscripted";
  EXPECT_EQ(0, Notify(1, "still", "there", "", 1, 0));
}

// Needs no fixture, because the list can be read without an application object or a registered
// sink.
TEST(SymbolsTest, TheMarketIsListedAsIdKeyPairs) {
  char szList[1024] = {};
  const int nLength = PlexomSim_Symbols(szList, sizeof(szList));
  ASSERT_GT(nLength, 0);
  EXPECT_EQ(static_cast<int>(std::strlen(szList)), nLength);
  EXPECT_TRUE(
      std::regex_match(std::string(szList), std::regex("[^:,]{1,8}:[^:,]{1,16}(,[^:,]+:[^:,]+)*")))
      << szList;
  EXPECT_NE(nullptr, std::strstr(szList, "ALPHA:SPOT")) << "the default market";
  char szShort[6] = {};
  // The result is the full length even when the text is cut, so a caller can tell that its buffer
  // was too small. Here 5 characters and a NUL fit.
  EXPECT_EQ(nLength, PlexomSim_Symbols(szShort, sizeof(szShort)));
  EXPECT_EQ(std::string(szList, 5), szShort);
}

}  // namespace
