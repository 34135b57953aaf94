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

/* The # operator prints the argument as spelled, so a row's name always matches the type it
   measures. sizeof yields a size_t, whose width varies by platform, so the cast keeps the argument
   in step with %u. */
#define PRINT_STRUCT(T) printf("struct %s %u\n", #T, (unsigned)sizeof(T))
/* The null pointer is never followed: sizeof does not evaluate its operand. For an array field the
   width is that of the whole array. */
#define PRINT_FIELD(T, f) \
  printf("field %s %s %u %u\n", #T, #f, (unsigned)offsetof(T, f), (unsigned)sizeof(((T*)0)->f))
/* #name keeps the macro's own name while (name) expands to its value: WM_USER prints as "const
   WM_USER 1024". */
#define PRINT_CONST(name) printf("const %s %ld\n", #name, (long)(name))
/* The name is passed separately because a type's spelling can contain a blank, which would split
   the row into too many fields. */
#define PRINT_CTYPE(name, T) printf("ctype %s %u\n", name, (unsigned)sizeof(T))

int main(void) {
  int kind;

  /* Fields are listed by hand, so a field added to a structure needs its own row here. If it
     fitted into existing padding, not even the struct row would change. */
  PRINT_STRUCT(NotifyRecord);
  PRINT_FIELD(NotifyRecord, Kind);
  PRINT_FIELD(NotifyRecord, Payload);
  PRINT_FIELD(NotifyRecord, Length);

  /* The integers need 4-byte alignment: Key starts at 256 and is 17 wide, ending at 273, so Value1
     starts at 276. */
  PRINT_STRUCT(NotifyTextValues);
  PRINT_FIELD(NotifyTextValues, Text);
  PRINT_FIELD(NotifyTextValues, Key);
  PRINT_FIELD(NotifyTextValues, Reserved);
  PRINT_FIELD(NotifyTextValues, Value1);
  PRINT_FIELD(NotifyTextValues, Value2);

  PRINT_STRUCT(NotifyKeyValue);
  PRINT_FIELD(NotifyKeyValue, Id);
  PRINT_FIELD(NotifyKeyValue, Key);
  PRINT_FIELD(NotifyKeyValue, Reserved);
  PRINT_FIELD(NotifyKeyValue, Value);

  PRINT_STRUCT(NotifyKeyValues);
  PRINT_FIELD(NotifyKeyValues, Id);
  PRINT_FIELD(NotifyKeyValues, Key);
  PRINT_FIELD(NotifyKeyValues, Reserved);
  PRINT_FIELD(NotifyKeyValues, Value1);
  PRINT_FIELD(NotifyKeyValues, Value2);

  /* There is no integer here, so nothing is rounded up: 9 + 17 + 256 gives 282. */
  PRINT_STRUCT(NotifyKeyText);
  PRINT_FIELD(NotifyKeyText, Id);
  PRINT_FIELD(NotifyKeyText, Key);
  PRINT_FIELD(NotifyKeyText, Text);

  PRINT_STRUCT(NotifyKeyShortText);
  PRINT_FIELD(NotifyKeyShortText, Id);
  PRINT_FIELD(NotifyKeyShortText, Key);
  PRINT_FIELD(NotifyKeyShortText, ShortText);
  PRINT_FIELD(NotifyKeyShortText, Reserved);
  PRINT_FIELD(NotifyKeyShortText, Value);

  PRINT_STRUCT(MSGParamQuery);
  PRINT_FIELD(MSGParamQuery, BID);
  PRINT_FIELD(MSGParamQuery, Key);
  PRINT_FIELD(MSGParamQuery, TradeDate);
  PRINT_FIELD(MSGParamQuery, ResetSeed);
  PRINT_FIELD(MSGParamQuery, RecCount);

  PRINT_STRUCT(NorlenQueryInfo);
  PRINT_FIELD(NorlenQueryInfo, cbSize);
  PRINT_FIELD(NorlenQueryInfo, Value);
  PRINT_FIELD(NorlenQueryInfo, RecCount);
  PRINT_FIELD(NorlenQueryInfo, Count);
  PRINT_FIELD(NorlenQueryInfo, RecSize);
  PRINT_FIELD(NorlenQueryInfo, Rebuild);
  PRINT_FIELD(NorlenQueryInfo, Reserved);
  PRINT_FIELD(NorlenQueryInfo, Head);

  PRINT_STRUCT(NorlenStats);
  PRINT_FIELD(NorlenStats, cbSize);
  PRINT_FIELD(NorlenStats, Reserved);
  PRINT_FIELD(NorlenStats, Recorded);
  PRINT_FIELD(NorlenStats, KeepAlives);
  PRINT_FIELD(NorlenStats, Posted);
  PRINT_FIELD(NorlenStats, PostsFailed);
  PRINT_FIELD(NorlenStats, OverwrittenUnread);
  PRINT_FIELD(NorlenStats, PullsRefused);
  PRINT_FIELD(NorlenStats, TextsStored);
  PRINT_FIELD(NorlenStats, TextsTaken);
  PRINT_FIELD(NorlenStats, TextsEvicted);
  PRINT_FIELD(NorlenStats, QueriesSent);
  PRINT_FIELD(NorlenStats, CompletionsAccepted);
  PRINT_FIELD(NorlenStats, CompletionsIgnored);
  PRINT_FIELD(NorlenStats, CompletionsFailed);
  PRINT_FIELD(NorlenStats, ResultsStored);
  PRINT_FIELD(NorlenStats, ResultsPurged);
  PRINT_FIELD(NorlenStats, SinkRegistrations);

  /* The messaging library's snapshot header (the stand-in's layout). */
  PRINT_STRUCT(MsgHeader);
  PRINT_FIELD(MsgHeader, Id);
  PRINT_FIELD(MsgHeader, Key);
  PRINT_FIELD(MsgHeader, Reserved);
  PRINT_FIELD(MsgHeader, Count);
  PRINT_FIELD(MsgHeader, ResetSeed);
  PRINT_FIELD(MsgHeader, RecSize);
  PRINT_FIELD(MsgHeader, LastValue);
  PRINT_FIELD(MsgHeader, UpdateSeq);

  /* The window structures a binding declares for its message loop. */
  PRINT_STRUCT(MSG);
  /* Handles and message parameters follow the pointer size, so the offsets after this field differ
     between 32-bit and 64-bit builds; on 64-bit Windows message is at 8 and wParam at 16. */
  PRINT_FIELD(MSG, hwnd);
  PRINT_FIELD(MSG, message);
  PRINT_FIELD(MSG, wParam);
  PRINT_FIELD(MSG, lParam);
  PRINT_FIELD(MSG, time);
  PRINT_FIELD(MSG, pt);
  PRINT_STRUCT(WNDCLASSA);
  PRINT_FIELD(WNDCLASSA, style);
  PRINT_FIELD(WNDCLASSA, lpfnWndProc);
  PRINT_FIELD(WNDCLASSA, cbClsExtra);
  PRINT_FIELD(WNDCLASSA, cbWndExtra);
  PRINT_FIELD(WNDCLASSA, hInstance);
  PRINT_FIELD(WNDCLASSA, hIcon);
  PRINT_FIELD(WNDCLASSA, hCursor);
  PRINT_FIELD(WNDCLASSA, hbrBackground);
  PRINT_FIELD(WNDCLASSA, lpszMenuName);
  PRINT_FIELD(WNDCLASSA, lpszClassName);

  /* These rows come from the header's macro, not from sizeof, so a binding can check its kind
     table apart from its structures; kind 0 gives 284, for example. */
  for (kind = -1; kind <= 11; ++kind) {
    printf("kind %d %d\n", kind, (int)NORLEN_PAYLOAD_LENGTH(kind));
  }

  PRINT_CONST(WM_USER);
  PRINT_CONST(WM_QZNOTIFY);
  PRINT_CONST(WM_QZREQNOTIFY);
  PRINT_CONST(NORLEN_KIND_TEXT_VALUES);
  PRINT_CONST(NORLEN_KIND_KEY_VALUE_1);
  PRINT_CONST(NORLEN_KIND_KEY_VALUE_2);
  PRINT_CONST(NORLEN_KIND_KEY_VALUES);
  PRINT_CONST(NORLEN_KIND_KEY_VALUE_4);
  PRINT_CONST(NORLEN_KIND_KEY_TEXT_5);
  PRINT_CONST(NORLEN_KIND_KEY_TEXT_8);
  PRINT_CONST(NORLEN_KIND_SHORT_TEXT);
  PRINT_CONST(NORLEN_KIND_TEXT);
  /* Valid ring slots run from 0 to this value less one. */
  PRINT_CONST(NORLEN_RING_CAPACITY);
  PRINT_CONST(NORLEN_PAYLOAD_CAPACITY);
  PRINT_CONST(NORLEN_MAX_TEXTS);
  PRINT_CONST(PM_REMOVE);
  PRINT_CONST(WM_QUIT);
  /* HWND_MESSAGE is a pointer constant, so it goes through intptr_t before narrowing to long,
     which is smaller than a pointer on 64-bit Windows. It prints as -3. */
  printf("const HWND_MESSAGE %ld\n", (long)(intptr_t)HWND_MESSAGE);

  /* A binding cannot assume that long is as wide as a pointer: 64-bit Windows has 4 and 8 bytes,
     64-bit Linux 8 and 8. */
  PRINT_CTYPE("int", int);
  PRINT_CTYPE("long", long);
  PRINT_CTYPE("unsigned_long", unsigned long);
  PRINT_CTYPE("pointer", void*);
  PRINT_CTYPE("HWND", HWND);
  PRINT_CTYPE("WPARAM", WPARAM);
  PRINT_CTYPE("LPARAM", LPARAM);
  PRINT_CTYPE("LRESULT", LRESULT);
  PRINT_CTYPE("UINT", UINT);
  PRINT_CTYPE("DWORD", DWORD);
  return 0;
}
