/*
 * Puts the library and the simulator into a known state around each swept call and checks what the
 * call left behind. A case runs BeginCase, a preparation, the call, a check and EndCase. Cookie,
 * data pointer, symbol and text count travel between these steps in SweepContext; the rest is read
 * from theApp and the simulator. After a failed allocation the checks accept a missing effect but
 * not a damaged one, and several pass a result of 1 on to the stricter clean-run check.
 */
#include "sweep_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "counters/counters.h"
#include "message_window.h"
#include "plexom_sim.h"
#include "support/served_result.h"
#include "result/query_result.h"

const CString g_strId("ALPHA");
const CString g_strKey("SPOT");
const CString g_strText("TRADE 101.25 x 300");

namespace {

// EndCase cleans up cookies 1 to 16 only, so a case that reaches a higher cookie needs this
// raised.
constexpr unsigned long kLastCookieUsed = 16;
constexpr unsigned kRecSize = 16;
constexpr unsigned kRecords = 2;
// A head of 41 bytes and two records of 16 make 73 bytes.
constexpr unsigned kAnswerLength = 41 + kRecSize * kRecords;

// Writes the low byte first on any host: 50 becomes 32 00 00 00 in hex.
void PutInt32(unsigned char* p, uint32_t nValue) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(nValue >> (8 * i));
}

int32_t Int32At(const unsigned char* p) {
  uint32_t nBits = 0;
  for (int i = 0; i < 4; ++i) nBits |= static_cast<uint32_t>(p[i]) << (8 * i);
  int32_t nValue;
  // The bits are gathered unsigned and then copied, so no shift reaches a sign bit; four FF bytes
  // give -1.
  std::memcpy(&nValue, &nBits, sizeof(nValue));
  return nValue;
}

// Head "B01"/"K7", Rebuild '0', two records of 16 bytes numbered from 1.
struct Answer {
  unsigned char bytes[kAnswerLength] = {};
  Answer() {
    std::memcpy(bytes, "B01", 3);
    std::memcpy(bytes + 9, "K7", 2);
    bytes[28] = '0';
    PutInt32(bytes + 29, kRecSize);
    PutInt32(bytes + 33, 50);
    PutInt32(bytes + 37, kRecords);
    for (unsigned i = 0; i < kRecSize * kRecords; ++i) {
      // The record bytes run from 1 to 32 without repeating, so a shifted or swapped record fails
      // the comparison in ExpectStoredAnswer.
      bytes[41 + i] = static_cast<unsigned char>(i + 1);
    }
  }
};
const Answer g_answer;

CMsgClient* Client() noexcept { return theApp.m_pMsgClient; }

std::string LastParam(int nIndex) {
  char buffer[64] = {};
  if (PlexomSim_LastRequestParam(nIndex, buffer, sizeof(buffer)) < 0) return "<none>";
  return buffer;
}

uint64_t ResultsStored() noexcept {
  return NorlenCounters().m_nResultsStored.load(std::memory_order_relaxed);
}

}  // namespace

HWND SweepWindow() noexcept {
  // Lives to the end of the program and answers nothing.
  static MessageWindow s_window(nullptr);
  // The static initializer posts its 4096 messages on the first call only, and the loop below
  // removes them again.
  static const bool s_bGrown = [] {
    // More than any case posts without a drain in between.
    for (int i = 0; i < 4096; ++i) PostMessageA(s_window.Handle(), WM_USER, 0, 0);
    return true;
  }();
  static_cast<void>(s_bGrown);
  MSG msg;
  // The null window takes messages for every window of the calling thread, so this must run on the
  // test thread.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  return s_window.Handle();
}

// Needs a running library with a registered sink, because both pointers are followed unchecked;
// BeginCase asserts that start.
CMsgNotifySink& Sink() noexcept { return *theApp.m_pMsgClient->m_pSink; }

MSGParamQuery SweepQuery() noexcept {
  MSGParamQuery query;
  // The zero fill pads the two texts, whose copies bring no terminator. ExpectSent repeats these
  // field values as text, so change both together.
  std::memset(&query, 0, sizeof(query));
  std::memcpy(query.BID, "B01", 3);
  std::memcpy(query.Key, "K7", 2);
  query.TradeDate = 7;
  query.ResetSeed = 0;
  query.RecCount = 50;
  return query;
}

const unsigned char* AnswerBlock() noexcept { return g_answer.bytes; }
unsigned long AnswerLength() noexcept { return kAnswerLength; }

void BeginCase() {
  QZMFini();
  PlexomSim_Reset();
  // With automatic answers off, a query stays outstanding until a step completes it with
  // PlexomSim_Complete.
  PlexomSim_SetAutoAnswer(0);
  ASSERT_EQ(1, QZMInit(SweepWindow(), 7, "alloc-sweep", nullptr));
  ASSERT_EQ(1, PlexomSim_SinkCount());
  theApp.m_textIds.SetLast(0);  // a case's texts are numbered from 1 (ctx.nTextsSent)
}

// TearDown also calls this with an empty context after an aborted case, so leftovers are found by
// trying each cookie rather than by reading ctx.dwCookie.
void EndCase(SweepContext& ctx) {
  if (ctx.hSymbol != nullptr) QZReleaseMsgSymbol(ctx.hSymbol);
  ctx.hSymbol = nullptr;
  CQueryStore& store = theApp.Queries().store;
  for (unsigned long dwCookie = 1; dwCookie <= kLastCookieUsed; ++dwCookie) {
    theApp.Queries().cookies.Remove(dwCookie);
    // Each round takes out the first result of the cookie; a case makes at most two.
    for (int nRound = 0; nRound < 4 && store.HoldsCookie(dwCookie); ++nRound) {
      // The result is marked released first, since the tick purges released results. The limit of
      // four rounds turns a result that cannot be purged into a test failure instead of an endless
      // loop.
      store.MarkReleased(dwCookie);
      store.OnTick();
    }
    EXPECT_FALSE(store.HoldsCookie(dwCookie))
        << "a result of cookie " << dwCookie << " is released but can never be purged";
  }
  // Both counts are read before QZMFini, so nothing the stop does can hide a leftover.
  EXPECT_EQ(0, theApp.Queries().cookies.Count());
  EXPECT_EQ(0u, ResultsStored());
  QZMFini();
  EXPECT_EQ(0, PlexomSim_SinkCount()) << "a sink stayed registered after QZMFini";
  PlexomSim_Reset();
}

void Nothing(SweepContext&) {}

void Stop(SweepContext&) {
  SweepWindow();
  QZMFini();
}

void EnsureRunning(SweepContext&) {
  // BeginCase has already started the library for the first run; the repeat run follows a QZMFini
  // and needs this restart.
  if (Client() == nullptr) {
    ASSERT_EQ(1, QZMInit(SweepWindow(), 7, "alloc-sweep", nullptr));
  }
}

// A failing case prepares twice, so the second query overwrites the first cookie in ctx; EndCase
// still finds the first by its scan.
void StartQuery(SweepContext& ctx) {
  MSGParamQuery query = SweepQuery();
  ctx.dwCookie = 0;
  ASSERT_EQ(1, QZMQuery(&query, &ctx.dwCookie));
}

void StartAndCompleteQuery(SweepContext& ctx) {
  // An ASSERT leaves only the function it stands in, so without this wrapper a failed StartQuery
  // would go on to complete cookie 0.
  ASSERT_NO_FATAL_FAILURE(StartQuery(ctx));
  ASSERT_EQ(0, PlexomSim_Complete(ctx.dwCookie, 0, kAnswerValue, AnswerBlock(), AnswerLength()));
}

void StartCompleteAndReleaseQuery(SweepContext& ctx) {
  ASSERT_NO_FATAL_FAILURE(StartAndCompleteQuery(ctx));
  ASSERT_EQ(1, QZMRelease(ctx.dwCookie));
}

// A new sink counts as active, so the first check after a registration only clears the flag.
void ClearActivity(SweepContext&) { QZMCheckConnect(); }

void Subscribe(SweepContext&) { ASSERT_EQ(1, QZAddMsg("ALPHA", "SPOT", 0)); }

// The error path formats and logs a message.
void RefuseAddMsg(SweepContext&) { PlexomSim_SetStatus("AddMsg", -5); }

void ExpectStartedOrNot(SweepContext& ctx, int nResult) {
  if (nResult == 1) {
    ExpectRunning(ctx);
    return;
  }
  EXPECT_EQ(0, nResult);
  EXPECT_EQ(0, PlexomSim_SinkCount()) << "QZMInit returned 0 but left a sink registered";
  // A failed start keeps at most an empty client.
  if (CMsgClient* pClient = Client()) {
    EXPECT_EQ(nullptr, pClient->m_pApp);
    EXPECT_EQ(nullptr, pClient->m_pSink);
  }
}

void ExpectRunning(SweepContext&) {
  CMsgClient* pClient = Client();
  ASSERT_NE(nullptr, pClient);
  EXPECT_NE(nullptr, pClient->m_pApp);
  EXPECT_NE(nullptr, pClient->m_pSink);
  // The messaging library's own shortage makes AddNotifyInProc fail unnoticed (Linux only,
  // where the stand-in shares this heap); the keep-alive repairs that.
  EXPECT_LE(PlexomSim_SinkCount(), 1);
}

// There is no "or not" form of this check: stopping must succeed in full even when allocations
// fail.
void ExpectStopped(SweepContext&, int) {
  EXPECT_EQ(nullptr, Client());
  EXPECT_EQ(0, PlexomSim_SinkCount());
}

void ExpectStoppedClean(SweepContext& ctx) { ExpectStopped(ctx, 0); }

void ExpectSentOrNot(SweepContext& ctx, int nResult) {
  if (nResult == 1) {
    ExpectSent(ctx);
  } else {
    EXPECT_EQ(0, nResult);
  }
}

void ExpectSent(SweepContext& ctx) {
  ASSERT_NE(0u, ctx.dwCookie);
  EXPECT_EQ(1, theApp.Queries().cookies.Contains(ctx.dwCookie));
  char szRequest[256] = {};
  unsigned long dwSent = 0;
  ASSERT_GT(PlexomSim_LastRequest(szRequest, sizeof(szRequest), &dwSent), 0);
  EXPECT_EQ(ctx.dwCookie, dwSent);
  EXPECT_EQ(0, PlexomSim_LastRequestCommand());
  // Numbers travel as text, so TradeDate 7 is expected as "7". Index 5 must then be absent, which
  // proves that exactly five parameters were sent.
  const char* const kParams[] = {"B01", "K7", "7", "0", "50"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kParams[i], LastParam(i)) << "parameter " << i;
  EXPECT_EQ("<none>", LastParam(5));
}

// Either result is allowed, but the cookie must be gone in both: running out of memory may not
// leave a query outstanding.
void ExpectNoLongerOutstanding(SweepContext& ctx, int nResult) {
  EXPECT_TRUE(nResult == 0 || nResult == 1) << nResult;
  EXPECT_EQ(0, theApp.Queries().cookies.Contains(ctx.dwCookie));
}

void ExpectNotOutstanding(SweepContext& ctx) { ExpectNoLongerOutstanding(ctx, 1); }

void ExpectHandedOutOrNot(SweepContext& ctx, int nResult) {
  if (nResult == 1) {
    ExpectHandedOut(ctx);
  } else {
    EXPECT_EQ(0, nResult);
    // The table's call clears pData beforehand, so a pointer here would have been written by a
    // call that reported failure.
    EXPECT_EQ(nullptr, ctx.pData);
  }
}

void ExpectHandedOut(SweepContext& ctx) {
  CQueryResult* pResult = Served(theApp.Queries().store, ctx.dwCookie);
  ASSERT_NE(nullptr, pResult);
  // The caller must get the very object the store serves for this cookie, not a copy.
  EXPECT_EQ(static_cast<IMSGData*>(pResult), ctx.pData);
  EXPECT_EQ(kAnswerValue, ctx.pData->GetValue());
  EXPECT_EQ(static_cast<int>(kRecords), ctx.pData->GetCount());
}

void ExpectNoHalfStoredResult(SweepContext& ctx, int nResult) {
  EXPECT_EQ(0, nResult);
  // Losing the answer altogether is allowed, and the call still returns 0 then.
  if (!theApp.Queries().store.HoldsCookie(ctx.dwCookie)) return;
  // A result that is stored must be complete as far as memory allowed, and marked parsed,
  // or no purge can ever take it.
  CQueryResult* pResult = Served(theApp.Queries().store, ctx.dwCookie);
  ASSERT_NE(nullptr, pResult) << "a stored result was never marked parsed";
  EXPECT_EQ(kAnswerValue, pResult->GetValue());
  // Records may be missing after a shortage, so 0, 1 or 2 pass.
  EXPECT_LE(pResult->GetCount(), static_cast<int>(kRecords));
}

void ExpectStoredAnswer(SweepContext& ctx) {
  CQueryResult* pResult = Served(theApp.Queries().store, ctx.dwCookie);
  ASSERT_NE(nullptr, pResult);
  ASSERT_EQ(static_cast<int>(kRecords), pResult->GetCount());
  ASSERT_EQ(static_cast<int>(kRecSize), pResult->GetRecSize());
  unsigned char records[kRecSize * kRecords];
  ASSERT_EQ(1, pResult->GetRecords(records, sizeof(records)));
  // Skips the 41-byte head, leaving the 32 record bytes to compare.
  EXPECT_EQ(0, std::memcmp(records, AnswerBlock() + 41, sizeof(records)));
}

void ExpectTextWholeOrAbsent(SweepContext& ctx, int nResult) {
  EXPECT_EQ(0, nResult);
  // BeginCase restarts the numbering, so the count of texts sent is also the latest text's number.
  // A lost text uses up its number too: if the first is dropped, the second is still number 2.
  const int nLength = QZMGetTextLength(ctx.nTextsSent);
  // The length must be 0 or the full 18 characters; a shortened text fails.
  EXPECT_TRUE(nLength == 0 || nLength == g_strText.GetLength()) << nLength;
}

void ExpectTextStored(SweepContext& ctx) {
  const int nLength = g_strText.GetLength();
  ASSERT_EQ(nLength, QZMGetTextLength(ctx.nTextsSent));
  unsigned char buffer[64];
  ASSERT_EQ(1, QZMTakeText(ctx.nTextsSent, buffer, sizeof(buffer)));
  EXPECT_EQ(0, std::memcmp(buffer, g_strText.GetString(), static_cast<std::size_t>(nLength)));
  // Taking a text removes it, so its length now reads 0.
  EXPECT_EQ(0, QZMGetTextLength(ctx.nTextsSent));
}

void ExpectStoreEmpty(SweepContext&) {
  // The count covers all cookies: after a failing run, the repeat tick must clear both that run's
  // result and its own.
  EXPECT_EQ(0u, ResultsStored()) << "a released result outlived a purge tick with memory to spare";
}

void ExpectSinkOrNone(SweepContext&, int nResult) {
  EXPECT_EQ(0, nResult);
  CMsgClient* pClient = Client();
  ASSERT_NE(nullptr, pClient);
  // The client must keep m_pApp even when renewal fails, and with no new sink the old one must
  // already be unregistered.
  EXPECT_NE(nullptr, pClient->m_pApp);
  if (pClient->m_pSink == nullptr) {
    EXPECT_EQ(0, PlexomSim_SinkCount()) << "the old sink is still registered";
  } else {
    EXPECT_LE(PlexomSim_SinkCount(), 1);
  }
}

void ExpectRegisteredSink(SweepContext&) {
  CMsgClient* pClient = Client();
  ASSERT_NE(nullptr, pClient);
  EXPECT_NE(nullptr, pClient->m_pSink) << "the keep-alive no longer registers a sink";
  // Stricter than ExpectRunning: with memory to spare exactly one sink must be registered, not
  // merely at most one.
  EXPECT_EQ(1, PlexomSim_SinkCount());
}

void ExpectSymbolOrNone(SweepContext& ctx, int nResult) {
  EXPECT_EQ(nResult == 1, ctx.hSymbol != nullptr);
  // Released here because the repeat run overwrites ctx.hSymbol and the first symbol would leak.
  // Clearing it afterwards keeps EndCase from releasing it twice.
  if (ctx.hSymbol != nullptr) QZReleaseMsgSymbol(ctx.hSymbol);
  ctx.hSymbol = nullptr;
}

void ExpectSymbol(SweepContext& ctx) {
  ASSERT_NE(nullptr, ctx.hSymbol);
  MsgHeader header;
  std::memset(&header, 0, sizeof(header));
  EXPECT_EQ(1, QZGetMsgSymbolHeader(ctx.hSymbol, &header));
  EXPECT_STREQ("ALPHA", header.Id);
  QZReleaseMsgSymbol(ctx.hSymbol);
  ctx.hSymbol = nullptr;
}

void ExpectNotificationArrives() {
  // After the QZMFini row the library is stopped, so it is started again before the probe.
  if (Client() == nullptr) {
    ASSERT_EQ(1, QZMInit(SweepWindow(), 7, "alloc-sweep", nullptr));
  }
  ASSERT_NE(nullptr, Client()->m_pSink);
  static int s_nMarker = 1000;
  // Each probe gets its own number, from 1001 up, so one left in the ring by an earlier case
  // cannot pass for this one.
  const int nMarker = ++s_nMarker;
  ASSERT_EQ(0, PlexomSim_Notify(1, "PROBE", 5, "SPOT", 4, nullptr, 0, nMarker, 0));
  // The slot is not known without a window, so every slot is looked at.
  for (int nSlot = 0; nSlot < NORLEN_RING_CAPACITY; ++nSlot) {
    unsigned char payload[NORLEN_PAYLOAD_CAPACITY] = {};
    int nKind = -1;
    QZMGetNotify(nSlot, payload, &nKind);
    // The 13 bytes are PROBE, four zeros of padding and SPOT at offset 9; the marker is read at
    // offset 28.
    if (nKind == NORLEN_KIND_KEY_VALUE_1 && std::memcmp(payload, "PROBE\0\0\0\0SPOT", 13) == 0 &&
        Int32At(payload + 28) == nMarker) {
      return;
    }
  }
  ADD_FAILURE() << "a notification delivered after the case never reached the ring";
}
