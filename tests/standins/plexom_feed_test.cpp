// The generated feed: what subscribed symbols receive, keep-alives, texts, and silence for
// what is not subscribed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "support/wait_until.h"

namespace {

// Slots 5, 6 and 9 are the keep-alive, the query answer and the text. The sink records fewer than
// two texts for them, so SymbolsIn must skip them before it reads texts[0] and texts[1].
bool IsSymbolSlot(int nSlot) { return nSlot != 5 && nSlot != 6 && nSlot != 9; }

// The distinct "first:second" pairs among the calls from index nFrom on. The sink only appends, so
// a count taken earlier works as the start of what came later.
std::set<std::string> SymbolsIn(const std::vector<SinkCallRecord>& calls, std::size_t nFrom = 0) {
  std::set<std::string> symbols;
  for (std::size_t i = nFrom; i < calls.size(); ++i) {
    if (IsSymbolSlot(calls[i].nSlot)) symbols.insert(calls[i].texts[0] + ":" + calls[i].texts[1]);
  }
  return symbols;
}

class FeedTest : public SimTest {
 protected:
  // Runs even after a failed ASSERT has left the test body, so the feed is switched off before the
  // base fixture is torn down.
  void TearDown() override {
    PlexomSim_SetFeed(0);
    SimTest::TearDown();
  }
};

TEST_F(FeedTest, SubscribedSymbolsGetEveryKindOfNotificationThatFitsItsFields) {
  ASSERT_EQ(0, app->MsgConnect("ALPHA", 0));
  ASSERT_EQ(0, app->AddMsg("FEEDX", "K1", 0));
  PlexomSim_SetFeed(1);
  const std::set<int> kSymbolSlots = {0, 1, 2, 3, 4, 7, 8, 10};
  // The predicate runs with the sink's mutex held, so it must use the calls it is given;
  // sink.Calls() in here would lock the same mutex again.
  ASSERT_TRUE(sink.WaitFor([&](const std::vector<SinkCallRecord>& calls) {
    std::set<int> slots;
    for (const SinkCallRecord& call : calls) slots.insert(call.nSlot);
    for (int nSlot : kSymbolSlots) {
      if (slots.count(nSlot) == 0) return false;
    }
    return slots.count(5) > 0 && slots.count(9) > 0;
  })) << "every notification slot, a keep-alive and a text";

  // The single MsgConnect for ALPHA accounts for three of these, AddMsg for the fourth. The sets
  // must be equal, so a missing symbol fails as well as an unexpected one.
  const std::set<std::string> subscribed = {"ALPHA:SPOT", "ALPHA:MONTH1", "ALPHA:MONTH2",
                                            "FEEDX:K1"};
  const std::vector<SinkCallRecord> calls = sink.Calls();
  EXPECT_EQ(subscribed, SymbolsIn(calls));
  for (const SinkCallRecord& call : calls) {
    SCOPED_TRACE(call.nSlot);
    EXPECT_NE(6, call.nSlot) << "answers come only for queries";
    if (IsSymbolSlot(call.nSlot)) {
      EXPECT_LE(call.texts[0].size(), 8u);
      EXPECT_LE(call.texts[1].size(), 16u);
    }
    if (call.nSlot == 7 || call.nSlot == 8) {
      EXPECT_GT(call.texts[2].size(), 0u);
      EXPECT_LT(call.texts[2].size(), 256u);
    }
    if (call.nSlot == 10) {
      EXPECT_GT(call.texts[2].size(), 0u);
      EXPECT_LE(call.texts[2].size(), 32u);
    }
    if (call.nSlot == 9) {
      EXPECT_GE(call.texts[0].size(), 40u);
      EXPECT_LE(call.texts[0].size(), 300u);
      // ints[1] is the second number of OnTextNotify, which has to match the text's length in
      // bytes.
      EXPECT_EQ(static_cast<long>(call.texts[0].size()), call.ints[1]);
    }
  }
}

TEST_F(FeedTest, ValuesMoveAndTheBufferFills) {
  ASSERT_EQ(0, app->AddMsg("WALK", "ER", 0));
  PlexomSim_SetFeed(1);
  ASSERT_TRUE(sink.WaitFor(
      [](const std::vector<SinkCallRecord>& calls) { return SymbolsIn(calls).size() == 1; }));
  // The wait above ends with the first notification, but the checks below need at least two
  // records in the buffer.
  Pause(300);
  CCMsgSymbol* p = nullptr;
  ASSERT_EQ(0, app->GetSymbol("WALK", "ER", &p));
  // Owns the object from here on, so a failing ASSERT below does not leak it.
  std::unique_ptr<CCMsgSymbol> snapshot(p);
  long nCount = 0;
  ASSERT_EQ(0, snapshot->GetCount(&nCount));
  ASSERT_GE(nCount, 2);
  long nRecSize = 0;
  long nReturned = 0;
  unsigned char* pData = nullptr;
  ASSERT_EQ(0, snapshot->GetData(0, nCount, &nRecSize, &nReturned, &pData));
  std::set<int32_t> values;
  int32_t nLastSeq = 0;
  for (long i = 0; i < nReturned; ++i) {
    int32_t record[4];
    // Steps by the reported record size but copies only the first 16 bytes; memcpy avoids relying
    // on the alignment of pData. Field 0 is the sequence number, which must exceed 0 in the first
    // record, and field 1 is the value.
    std::memcpy(record, pData + i * nRecSize, sizeof(record));
    EXPECT_GT(record[0], nLastSeq) << "sequence numbers rise";
    nLastSeq = record[0];
    EXPECT_GT(record[1], 0);
    values.insert(record[1]);
  }
  EXPECT_GT(values.size(), 1u) << "the value walks";
}

TEST_F(FeedTest, RemovedSymbolsFallSilentAndFeedOffStopsEverything) {
  ASSERT_EQ(0, app->AddMsg("QUIET", "ONE", 0));
  ASSERT_EQ(0, app->AddMsg("QUIET", "TWO", 0));
  PlexomSim_SetFeed(1);
  ASSERT_TRUE(sink.WaitFor(
      [](const std::vector<SinkCallRecord>& calls) { return SymbolsIn(calls).size() == 2; }));
  ASSERT_EQ(0, app->RemoveMsg("QUIET", "ONE"));
  Pause(300);  // what was already on its way
  // Calls before this index may still name QUIET:ONE. From here on only QUIET:TWO may appear, and
  // it must appear, which shows that the removal left the other symbol running.
  const std::size_t nFrom = sink.Calls().size();
  Pause(500);
  EXPECT_EQ(std::set<std::string>{"QUIET:TWO"}, SymbolsIn(sink.Calls(), nFrom));

  PlexomSim_SetFeed(0);
  Pause(300);
  // Counts calls of every slot, so a late keep-alive or text would fail the comparison too.
  const std::size_t nAtStop = sink.Calls().size();
  Pause(700);
  EXPECT_EQ(nAtStop, sink.Calls().size()) << "no feed, no keep-alives";
}

TEST_F(FeedTest, KeepAlivesArriveWithNothingSubscribed) {
  PlexomSim_SetFeed(1);
  ASSERT_TRUE(sink.WaitFor([](const std::vector<SinkCallRecord>& calls) {
    std::size_t n = 0;
    for (const SinkCallRecord& call : calls) n += call.nSlot == 5 ? 1 : 0;
    return n >= 2;
  }));
  for (const SinkCallRecord& call : sink.Calls()) EXPECT_EQ(5, call.nSlot);
}

}  // namespace
