// What the tools report, one struct per kind of the monitor's lines; the viewer shows the
// NotifyEvent of each record. Texts hold the bytes as the library delivered them; each output
// escapes them its own way (safe_text.h, the monitor's json_writer.h). The client loop fills the
// structs and reuses them, so their strings keep their capacity. nWallMs is the system clock at
// the event (milliseconds since 1970 UTC), dSeconds the steady time since start.
#ifndef NORLEN_TOOLS_SUPPORT_EVENTS_H_
#define NORLEN_TOOLS_SUPPORT_EVENTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include "norlen.h"

// One ring notification (WM_QZNOTIFY with a slot), decoded by the kind that the pull returned.
struct NotifyEvent {
  double dSeconds = 0;  // since the monitor started
  int64_t nWallMs = 0;
  int nPostedKind = 0;    // the message's wParam
  int nKind = -1;         // the pulled kind; -1 when the pull wrote nothing
  long nSlot = 0;         // the message's lParam
  bool bDecoded = false;  // false for a refused pull or a kind without a known layout
  bool bHasId = false;    // kind 0 has no identifier field
  std::string id;
  std::string key;
  int32_t values[2] = {0, 0};
  int nValues = 0;
  bool bHasText = false;  // kinds 0, 5, 8, 9 carry a text
  std::string text;
};

// One kind-10 text (WM_QZNOTIFY with a text id).
struct TextEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  long nTextId = 0;
  int nLength = 0;            // QZMGetTextLength: 0 for no such text or an empty one
  bool bTaken = false;        // QZMTakeText copied and removed it
  std::string preview;        // the first kTextPreviewBytes bytes at most
  bool bAbbreviated = false;  // the text is longer than the preview
  // The whole text when taken (nLength bytes), valid only during the output call.
  const unsigned char* pWhole = nullptr;
};

// Source bytes of a kind-10 text that a line shows; the full length is given beside it.
constexpr std::size_t kTextPreviewBytes = 120;

// One query sent with QZMQuery.
struct QueryEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  std::string bid;
  std::string key;
  int32_t nTradeDate = 0;
  int32_t nResetSeed = 0;
  int32_t nRecCount = 0;
  unsigned long nCookie = 0;
  bool bAccepted = false;  // QZMQuery returned 1
};

// Records of an answer that a line shows in hex.
constexpr int kShownRecords = 4;

// One answer (WM_QZREQNOTIFY), read through IMSGData.
struct ResultEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  unsigned long nCookie = 0;
  long nValue = 0;      // the message's wParam
  bool bFound = false;  // QZMGetInterfaceQuery returned 1; the fields below are valid
  char chRebuild = '0';
  int nRecCount = 0;
  int nCount = 0;
  int nRecSize = 0;
  unsigned char head[28] = {};
  bool bRecordsRead = false;  // GetRecords copied the records
  // The first min(nCount, kShownRecords) records back to back, nRecSize bytes each.
  std::vector<unsigned char> shownRecords;
  int nShownRecords = 0;
  // Every record (nCount * nRecSize bytes) when bRecordsRead, valid only during the output call.
  const unsigned char* pAllRecords = nullptr;
  bool bReleased = false;  // QZMRelease returned 1
};

// QZMCheckConnect registered a fresh notification sink.
struct ReconnectEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  uint64_t nRegistrations = 0;  // NorlenStats.SinkRegistrations after the check
};

// The end of a run.
struct SummaryEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  uint64_t nNotifications = 0;  // WM_QZNOTIFY handled, texts included
  uint64_t perKind[11] = {};    // by the pulled kind; kind 10 for texts
  uint64_t nRefused = 0;        // pulls that wrote nothing
  uint64_t nOtherKinds = 0;     // pulled kinds outside 0..10
  uint64_t nQueriesSent = 0;
  uint64_t nQueriesAnswered = 0;
  uint64_t nReconnects = 0;
  std::vector<unsigned long> unanswered;  // cookies of queries sent and never answered
  bool bInterrupted = false;              // ended by Ctrl+C, SIGTERM or the console closing
  bool bHaveStats = false;                // QZMGetStats succeeded
  NorlenStats stats = {};
};

// Once, first: what is running.
struct StartEvent {
  double dSeconds = 0;
  int64_t nWallMs = 0;
  std::string libraryVersion;
  bool bSimulator = false;  // the messaging library has the simulator's functions
};

// Every refresh interval while the run lasts (--board redraws on it).
struct TickEvent {
  double dSeconds = 0;
  bool bHaveStats = false;
  NorlenStats stats = {};
  uint64_t nQueriesSent = 0;
  uint64_t nQueriesAnswered = 0;
  uint64_t nReconnects = 0;
};

#endif  // NORLEN_TOOLS_SUPPORT_EVENTS_H_
