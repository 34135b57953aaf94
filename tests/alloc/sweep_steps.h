// The steps that the allocation sweep's table is made of: bringing the library to the state an
// entry point needs, and checking what a run left behind. All run on the test thread with the
// test heap disarmed; none allocates while it is armed.
#ifndef NORLEN_TESTS_ALLOC_SWEEP_STEPS_H_
#define NORLEN_TESTS_ALLOC_SWEEP_STEPS_H_

#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "norlen.h"
#include "notify/msg_notify_sink.h"
#include "platform/afx.h"

// What the steps of one case share.
struct SweepContext {
  unsigned long dwCookie = 0;  // the query the entry point works on
  IMSGData* pData = nullptr;   // what QZMGetInterfaceQuery handed out
  void* hSymbol = nullptr;     // what QZGetMsgSymbol handed out
  int nTextsSent = 0;          // OnTextNotify calls on the current sink
};

// The client window of the sweep: a message-only window of the test thread whose queue has
// already grown, so that the posts of a case allocate nothing (QZMInit takes only a window).
// Made on first use, which BeginCase and Stop make before any heap is armed. Drains the queue.
HWND SweepWindow() noexcept;
// The registered sink of the running library, called as the messaging library would.
CMsgNotifySink& Sink() noexcept;

// Texts that the notification rows send; made before main, so never on an armed heap.
extern const CString g_strId;
extern const CString g_strKey;
extern const CString g_strText;
// The query every row sends, and the answer the completions carry (two 16-byte records).
MSGParamQuery SweepQuery() noexcept;
const unsigned char* AnswerBlock() noexcept;
unsigned long AnswerLength() noexcept;
constexpr long kAnswerValue = 7;

// A fresh start on the simulator: stopped, simulator reset (feed and automatic answers off),
// started on SweepWindow().
void BeginCase();
// Takes every cookie and result of the case out again (so the next case starts from the same
// state), checks that nothing was left that could never be purged, and stops.
void EndCase(SweepContext& ctx);

// Preparations.
void Nothing(SweepContext& ctx);
void Stop(SweepContext& ctx);
void EnsureRunning(SweepContext& ctx);
void StartQuery(SweepContext& ctx);
void StartAndCompleteQuery(SweepContext& ctx);
void StartCompleteAndReleaseQuery(SweepContext& ctx);
void ClearActivity(SweepContext& ctx);
void Subscribe(SweepContext& ctx);
void RefuseAddMsg(SweepContext& ctx);

// Checks of a run in which allocations failed (nResult is what the call returned).
void ExpectStartedOrNot(SweepContext& ctx, int nResult);
void ExpectStopped(SweepContext& ctx, int nResult);
void ExpectSentOrNot(SweepContext& ctx, int nResult);
void ExpectNoLongerOutstanding(SweepContext& ctx, int nResult);
void ExpectHandedOutOrNot(SweepContext& ctx, int nResult);
void ExpectNoHalfStoredResult(SweepContext& ctx, int nResult);
void ExpectTextWholeOrAbsent(SweepContext& ctx, int nResult);
void ExpectSinkOrNone(SweepContext& ctx, int nResult);
void ExpectSymbolOrNone(SweepContext& ctx, int nResult);

// Checks that a clean run did its work.
void ExpectRunning(SweepContext& ctx);
void ExpectStoppedClean(SweepContext& ctx);
void ExpectSent(SweepContext& ctx);
void ExpectNotOutstanding(SweepContext& ctx);
void ExpectHandedOut(SweepContext& ctx);
void ExpectStoredAnswer(SweepContext& ctx);
void ExpectTextStored(SweepContext& ctx);
void ExpectStoreEmpty(SweepContext& ctx);
void ExpectRegisteredSink(SweepContext& ctx);
void ExpectSymbol(SweepContext& ctx);

// When the library runs: a notification that the messaging library delivers now lands in the
// ring and can be pulled with QZMGetNotify.
void ExpectNotificationArrives();

#endif  // NORLEN_TESTS_ALLOC_SWEEP_STEPS_H_
