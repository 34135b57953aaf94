/* Prints every layout of the client interface as this compiler sees it through norlen.h: the
 * one table that each binding's tests compare their own declarations with, so a change in the
 * header that a binding misses fails its tests.
 *
 * Lines, one fact each, fields separated by one blank:
 *   struct NAME SIZE
 *   field STRUCT FIELD OFFSET WIDTH
 *   kind KIND PAYLOAD_LENGTH
 *   const NAME VALUE
 *   ctype NAME WIDTH            (C types whose width differs between platforms) */
#include <stdio.h>

#include "norlen.h"
#include "plexom_sim.h"

#define STRUCT(T) printf("struct %s %u\n", #T, (unsigned)sizeof(T))
#define FIELD(T, f)                                                          \
  printf("field %s %s %u %u\n", #T, #f, (unsigned)offsetof(T, f), \
         (unsigned)sizeof(((T*)0)->f))
#define CONST(name) printf("const %s %ld\n", #name, (long)(name))
#define CTYPE(name, T) printf("ctype %s %u\n", name, (unsigned)sizeof(T))

int main(void) {
  int kind;

  STRUCT(NotifyRecord);
  FIELD(NotifyRecord, Kind);
  FIELD(NotifyRecord, Payload);
  FIELD(NotifyRecord, Length);

  STRUCT(NotifyTextValues);
  FIELD(NotifyTextValues, Text);
  FIELD(NotifyTextValues, Key);
  FIELD(NotifyTextValues, Reserved);
  FIELD(NotifyTextValues, Value1);
  FIELD(NotifyTextValues, Value2);

  STRUCT(NotifyKeyValue);
  FIELD(NotifyKeyValue, Id);
  FIELD(NotifyKeyValue, Key);
  FIELD(NotifyKeyValue, Reserved);
  FIELD(NotifyKeyValue, Value);

  STRUCT(NotifyKeyValues);
  FIELD(NotifyKeyValues, Id);
  FIELD(NotifyKeyValues, Key);
  FIELD(NotifyKeyValues, Reserved);
  FIELD(NotifyKeyValues, Value1);
  FIELD(NotifyKeyValues, Value2);

  STRUCT(NotifyKeyText);
  FIELD(NotifyKeyText, Id);
  FIELD(NotifyKeyText, Key);
  FIELD(NotifyKeyText, Text);

  STRUCT(NotifyKeyShortText);
  FIELD(NotifyKeyShortText, Id);
  FIELD(NotifyKeyShortText, Key);
  FIELD(NotifyKeyShortText, ShortText);
  FIELD(NotifyKeyShortText, Reserved);
  FIELD(NotifyKeyShortText, Value);

  STRUCT(MSGParamQuery);
  FIELD(MSGParamQuery, BID);
  FIELD(MSGParamQuery, Key);
  FIELD(MSGParamQuery, TradeDate);
  FIELD(MSGParamQuery, ResetSeed);
  FIELD(MSGParamQuery, RecCount);

  STRUCT(NorlenQueryInfo);
  FIELD(NorlenQueryInfo, cbSize);
  FIELD(NorlenQueryInfo, Value);
  FIELD(NorlenQueryInfo, RecCount);
  FIELD(NorlenQueryInfo, Count);
  FIELD(NorlenQueryInfo, RecSize);
  FIELD(NorlenQueryInfo, Rebuild);
  FIELD(NorlenQueryInfo, Reserved);
  FIELD(NorlenQueryInfo, Head);

  STRUCT(NorlenStats);
  FIELD(NorlenStats, cbSize);
  FIELD(NorlenStats, Reserved);
  FIELD(NorlenStats, Recorded);
  FIELD(NorlenStats, KeepAlives);
  FIELD(NorlenStats, Posted);
  FIELD(NorlenStats, PostsFailed);
  FIELD(NorlenStats, OverwrittenUnread);
  FIELD(NorlenStats, PullsRefused);
  FIELD(NorlenStats, TextsStored);
  FIELD(NorlenStats, TextsTaken);
  FIELD(NorlenStats, TextsEvicted);
  FIELD(NorlenStats, QueriesSent);
  FIELD(NorlenStats, CompletionsAccepted);
  FIELD(NorlenStats, CompletionsIgnored);
  FIELD(NorlenStats, CompletionsFailed);
  FIELD(NorlenStats, ResultsStored);
  FIELD(NorlenStats, ResultsPurged);
  FIELD(NorlenStats, SinkRegistrations);

  /* The messaging library's snapshot header (the stand-in's layout). */
  STRUCT(MsgHeader);
  FIELD(MsgHeader, Id);
  FIELD(MsgHeader, Key);
  FIELD(MsgHeader, Reserved);
  FIELD(MsgHeader, Count);
  FIELD(MsgHeader, ResetSeed);
  FIELD(MsgHeader, RecSize);
  FIELD(MsgHeader, LastValue);
  FIELD(MsgHeader, UpdateSeq);

  /* The window structures a binding declares for its message loop. */
  STRUCT(MSG);
  FIELD(MSG, hwnd);
  FIELD(MSG, message);
  FIELD(MSG, wParam);
  FIELD(MSG, lParam);
  FIELD(MSG, time);
  FIELD(MSG, pt);
  STRUCT(WNDCLASSA);
  FIELD(WNDCLASSA, style);
  FIELD(WNDCLASSA, lpfnWndProc);
  FIELD(WNDCLASSA, cbClsExtra);
  FIELD(WNDCLASSA, cbWndExtra);
  FIELD(WNDCLASSA, hInstance);
  FIELD(WNDCLASSA, hIcon);
  FIELD(WNDCLASSA, hCursor);
  FIELD(WNDCLASSA, hbrBackground);
  FIELD(WNDCLASSA, lpszMenuName);
  FIELD(WNDCLASSA, lpszClassName);

  for (kind = -1; kind <= 11; ++kind) {
    printf("kind %d %d\n", kind, (int)NORLEN_PAYLOAD_LENGTH(kind));
  }

  CONST(WM_USER);
  CONST(WM_QZNOTIFY);
  CONST(WM_QZREQNOTIFY);
  CONST(NORLEN_KIND_TEXT_VALUES);
  CONST(NORLEN_KIND_KEY_VALUE_1);
  CONST(NORLEN_KIND_KEY_VALUE_2);
  CONST(NORLEN_KIND_KEY_VALUES);
  CONST(NORLEN_KIND_KEY_VALUE_4);
  CONST(NORLEN_KIND_KEY_TEXT_5);
  CONST(NORLEN_KIND_KEY_TEXT_8);
  CONST(NORLEN_KIND_SHORT_TEXT);
  CONST(NORLEN_KIND_TEXT);
  CONST(NORLEN_RING_CAPACITY);
  CONST(NORLEN_PAYLOAD_CAPACITY);
  CONST(NORLEN_MAX_TEXTS);
  CONST(PM_REMOVE);
  CONST(WM_QUIT);
  printf("const HWND_MESSAGE %ld\n", (long)(intptr_t)HWND_MESSAGE);

  CTYPE("int", int);
  CTYPE("long", long);
  CTYPE("unsigned_long", unsigned long);
  CTYPE("pointer", void*);
  CTYPE("HWND", HWND);
  CTYPE("WPARAM", WPARAM);
  CTYPE("LPARAM", LPARAM);
  CTYPE("LRESULT", LRESULT);
  CTYPE("UINT", UINT);
  CTYPE("DWORD", DWORD);
  return 0;
}
