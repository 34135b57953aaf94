/* Norlen: the client interface.
 *
 * A windowed client loads Norlen, hands it a window in QZMInit, and from then on receives
 *  - WM_QZNOTIFY (wParam = kind, lParam = ring slot, or text id for kind 10) for every
 *    notification; QZMGetNotify copies the record's payload out of the ring;
 *  - WM_QZREQNOTIFY (wParam = completion value, lParam = cookie) when a query's answer is in;
 *    QZMGetInterfaceQuery hands out its IMSGData, QZMRelease gives it back.
 *
 * Exported functions return 1 for success and 0 for failure (int), null for failure (pointer),
 * or the value and 0 for failure (the symbol getters). No export lets an exception escape: a
 * call that runs out of memory, or whose call into the messaging or logging library throws
 * (a C++ exception of the compiler that library was built with included), returns its failure
 * result instead.
 *
 * Threads: QZMInit, QZMFini and QZMCheckConnect must not run while any other export runs, on
 * this thread or another one: they make, end or replace what the other exports use. A client
 * that calls exports from a second thread (a timer's, say) keeps those three apart from it.
 *
 * Messages: each one is posted on the messaging library's thread that delivered the
 * notification. While several of its threads deliver at once, WM_QZNOTIFY messages may arrive
 * out of slot order (slot 8 before slot 7), and a slot may hold a newer record by the time its
 * message is read.
 *
 * Message parameters: the library posts 32-bit values, and every one is read from the low 32
 * bits of its parameter. In a 64-bit window WPARAM and LPARAM are 64 bits wide, and a 32-bit
 * library's values arrive widened: lParam (signed) sign-extended, so a cookie of 0x80000000 or
 * more arrives negative; wParam (unsigned) zero-extended, so a completion value of -1 arrives
 * as 0xFFFFFFFF. A 64-bit client therefore reads
 *  - a cookie as (uint32_t)(lParam & 0xFFFFFFFF): 0x80000000 and 0xFFFFFFFF come back as they
 *    were sent, whichever way lParam was widened;
 *  - a slot or a text id as (int32_t)(uint32_t)lParam, the low 32 bits as a signed int;
 *  - a kind or a completion value as (int32_t)(uint32_t)wParam, the low 32 bits as a signed int,
 *    so that a negative completion value comes back negative (a binding whose integers are
 *    wider, Python's or C#'s long, would otherwise read -1 as 4294967295).
 * A 32-bit client reads them the same way: there the casts change no bit, and a cookie above
 * 0x7FFFFFFF, which arrives as a negative lParam, reads back unsigned. The same reading also
 * serves the 64-bit Linux library, which posts a negative completion value sign-extended.
 *
 * Cookies are unsigned long: 32 bits on Windows (64-bit Windows too) and on 32-bit Linux, 64 bits
 * on 64-bit Linux; their values are 1 to 0xFFFFFFFF on every platform.
 *
 * On 32-bit Windows every export is __stdcall and exported under its plain name (QZMInit).
 *
 * Our addition: a 64-bit Norlen.dll with these same exports, for 64-bit processes. It is served
 * by norlen-host, a 32-bit process that loads the 32-bit library (README.md, "The bundles";
 * docs/choosing-32-or-64-bit.md). */
#ifndef NORLEN_H_
#define NORLEN_H_

#include <stddef.h>
#include <stdint.h>

/* The header includes <windows.h> (on Linux the window-message emulation that comes with
   Norlen) as the client's settings leave it, and defines nothing that changes it. NORLEN_API is
   dllimport for clients; Norlen's own build defines NORLEN_BUILDING. */
#include <windows.h>
#if defined(_WIN32)
#define NORLEN_CALL __stdcall
#if defined(NORLEN_BUILDING)
#define NORLEN_API __declspec(dllexport)
#else
#define NORLEN_API __declspec(dllimport)
#endif
#define NORLEN_THISCALL __thiscall
#else
#define NORLEN_CALL
#define NORLEN_API __attribute__((visibility("default")))
#define NORLEN_THISCALL
#endif

/* A compile-time check that every C and C++ dialect takes: the keyword where the dialect has
   one, else a typedef of an array whose size is negative when the condition fails. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define NORLEN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define NORLEN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define NORLEN_STATIC_ASSERT_NAME2(line) norlen_static_assert_##line
#define NORLEN_STATIC_ASSERT_NAME(line) NORLEN_STATIC_ASSERT_NAME2(line)
#define NORLEN_STATIC_ASSERT(cond, msg) \
  typedef char NORLEN_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif

/* Window messages posted to the client window. */
#define WM_QZNOTIFY (WM_USER + 120)    /* 1144: wParam = kind, lParam = slot or text id */
#define WM_QZREQNOTIFY (WM_USER + 140) /* 1164: wParam = completion value, lParam = cookie */

/* Notification kinds that WM_QZNOTIFY and QZMGetNotify carry. */
#define NORLEN_KIND_TEXT_VALUES 0 /* NotifyTextValues */
#define NORLEN_KIND_KEY_VALUE_1 1 /* NotifyKeyValue */
#define NORLEN_KIND_KEY_VALUE_2 2 /* NotifyKeyValue */
#define NORLEN_KIND_KEY_VALUES 3  /* NotifyKeyValues */
#define NORLEN_KIND_KEY_VALUE_4 4 /* NotifyKeyValue */
#define NORLEN_KIND_KEY_TEXT_5 5  /* NotifyKeyText */
#define NORLEN_KIND_KEY_TEXT_8 8  /* NotifyKeyText */
#define NORLEN_KIND_SHORT_TEXT 9  /* NotifyKeyShortText */
#define NORLEN_KIND_TEXT 10       /* lParam is a text id: QZMGetTextLength, QZMTakeText */

#define NORLEN_RING_CAPACITY 1024
#define NORLEN_PAYLOAD_CAPACITY 384
#define NORLEN_MAX_TEXTS 4096 /* texts kept for kind 10; one more frees the oldest */

#pragma pack(push, 1)

/* One ring slot: 392 bytes, little-endian. */
typedef struct NotifyRecord {
  int32_t Kind;
  unsigned char Payload[NORLEN_PAYLOAD_CAPACITY]; /* the first Length bytes are defined */
  uint32_t Length;                                /* never more than 284 */
} NotifyRecord;

/* Payload layouts. A text field of width W holds at most W-1 bytes and is zero-filled;
   reserved bytes are zero. */
typedef struct NotifyTextValues { /* kind 0, 284 bytes */
  char Text[256];
  char Key[17];
  unsigned char Reserved[3];
  int32_t Value1;
  int32_t Value2;
} NotifyTextValues;

typedef struct NotifyKeyValue { /* kinds 1, 2, 4, 32 bytes */
  char Id[9];
  char Key[17];
  unsigned char Reserved[2];
  int32_t Value;
} NotifyKeyValue;

typedef struct NotifyKeyValues { /* kind 3, 36 bytes */
  char Id[9];
  char Key[17];
  unsigned char Reserved[2];
  int32_t Value1;
  int32_t Value2;
} NotifyKeyValues;

typedef struct NotifyKeyText { /* kinds 5, 8, 282 bytes */
  char Id[9];
  char Key[17];
  char Text[256];
} NotifyKeyText;

typedef struct NotifyKeyShortText { /* kind 9, 64 bytes */
  char Id[9];
  char Key[17];
  char ShortText[33];
  unsigned char Reserved[1];
  int32_t Value;
} NotifyKeyShortText;

/* The query that the client fills for QZMQuery; Norlen reads its first 40 bytes. */
typedef struct MSGParamQuery {
  char BID[9];  /* at most 8 characters; read only within these 9 bytes */
  char Key[19]; /* at most 18 characters; read only within these 19 bytes */
  int32_t TradeDate;
  int32_t ResetSeed;
  int32_t RecCount;
} MSGParamQuery;

/* One query's answer as QZMGetQueryInfo gives it (our addition): what IMSGData gives, without
   its records. The struct begins with its own size so it can grow: the client passes
   sizeof(NorlenQueryInfo), as it knows it, in the call's nSize, and the library writes the
   number of bytes it filled to cbSize (whatever the client put there is overwritten). 52
   bytes. */
typedef struct NorlenQueryInfo {
  uint32_t cbSize;           /* bytes filled */
  int32_t Value;             /* the completion value (GetValue) */
  int32_t RecCount;          /* RecCount as the answer gives it (GetRecCount) */
  int32_t Count;             /* records held (GetCount) */
  int32_t RecSize;           /* bytes per record; 0 without records (GetRecSize) */
  char Rebuild;              /* the Rebuild character, '0' when none (GetRebuild) */
  unsigned char Reserved[3]; /* zero */
  unsigned char Head[28];    /* the head bytes (GetHead) */
} NorlenQueryInfo;

#pragma pack(pop)

NORLEN_STATIC_ASSERT(sizeof(NotifyRecord) == 392, "NotifyRecord is 392 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyRecord, Payload) == 4, "Payload at 4");
NORLEN_STATIC_ASSERT(offsetof(NotifyRecord, Length) == 388, "Length at 388");
NORLEN_STATIC_ASSERT(sizeof(NotifyTextValues) == 284, "NotifyTextValues is 284 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyTextValues, Key) == 256, "Key at 256");
NORLEN_STATIC_ASSERT(offsetof(NotifyTextValues, Reserved) == 273, "reserved at 273");
NORLEN_STATIC_ASSERT(offsetof(NotifyTextValues, Value1) == 276, "Value1 at 276");
NORLEN_STATIC_ASSERT(offsetof(NotifyTextValues, Value2) == 280, "Value2 at 280");
NORLEN_STATIC_ASSERT(sizeof(NotifyKeyValue) == 32, "NotifyKeyValue is 32 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyValue, Key) == 9, "Key at 9");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyValue, Reserved) == 26, "reserved at 26");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyValue, Value) == 28, "Value at 28");
NORLEN_STATIC_ASSERT(sizeof(NotifyKeyValues) == 36, "NotifyKeyValues is 36 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyValues, Value1) == 28, "Value1 at 28");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyValues, Value2) == 32, "Value2 at 32");
NORLEN_STATIC_ASSERT(sizeof(NotifyKeyText) == 282, "NotifyKeyText is 282 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyText, Key) == 9, "Key at 9");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyText, Text) == 26, "Text at 26");
NORLEN_STATIC_ASSERT(sizeof(NotifyKeyShortText) == 64, "NotifyKeyShortText is 64 bytes");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyShortText, ShortText) == 26, "ShortText at 26");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyShortText, Reserved) == 59, "reserved at 59");
NORLEN_STATIC_ASSERT(offsetof(NotifyKeyShortText, Value) == 60, "Value at 60");
NORLEN_STATIC_ASSERT(sizeof(MSGParamQuery) == 40, "MSGParamQuery is 40 bytes");
NORLEN_STATIC_ASSERT(offsetof(MSGParamQuery, Key) == 9, "Key at 9");
NORLEN_STATIC_ASSERT(offsetof(MSGParamQuery, TradeDate) == 28, "TradeDate at 28");
NORLEN_STATIC_ASSERT(offsetof(MSGParamQuery, ResetSeed) == 32, "ResetSeed at 32");
NORLEN_STATIC_ASSERT(offsetof(MSGParamQuery, RecCount) == 36, "RecCount at 36");
NORLEN_STATIC_ASSERT(sizeof(NorlenQueryInfo) == 52, "NorlenQueryInfo is 52 bytes");
NORLEN_STATIC_ASSERT(offsetof(NorlenQueryInfo, Rebuild) == 20, "Rebuild at 20");
NORLEN_STATIC_ASSERT(offsetof(NorlenQueryInfo, Head) == 24, "Head at 24");

/* Our addition: the kinds that carry a record, as one table that every client and tool reads
   instead of writing its own. X(kind, slot, layout): the record kind, the operation slot of the
   messaging library's notification interface that produces it, and its payload layout. X gets
   a first argument `arg` passed through unchanged, so that one table serves several macros.
   The interface's other slots produce no record: 5 (keep-alive), 6 (query completion) and
   9 (a text, announced as kind 10). */
#define NORLEN_RECORD_KINDS(X, arg)                    \
  X(arg, NORLEN_KIND_TEXT_VALUES, 0, NotifyTextValues) \
  X(arg, NORLEN_KIND_KEY_VALUE_1, 1, NotifyKeyValue)   \
  X(arg, NORLEN_KIND_KEY_VALUE_2, 2, NotifyKeyValue)   \
  X(arg, NORLEN_KIND_KEY_VALUES, 3, NotifyKeyValues)   \
  X(arg, NORLEN_KIND_KEY_VALUE_4, 4, NotifyKeyValue)   \
  X(arg, NORLEN_KIND_KEY_TEXT_5, 7, NotifyKeyText)     \
  X(arg, NORLEN_KIND_KEY_TEXT_8, 8, NotifyKeyText)     \
  X(arg, NORLEN_KIND_SHORT_TEXT, 10, NotifyKeyShortText)

#define NORLEN_SLOT_KEEP_ALIVE 5 /* our addition: slots without a record */
#define NORLEN_SLOT_COMPLETION 6
#define NORLEN_SLOT_TEXT 9

/* Our addition. The payload length of a record of this kind (the Length that QZMGetNotify
   copies): its layout's size, 0 for every other number. The kind may be evaluated several
   times; with a constant it is a constant expression (size_t). */
#define NORLEN_PAYLOAD_LENGTH(kind) (NORLEN_RECORD_KINDS(NORLEN_LENGTH_IF_, kind) 0u)
#define NORLEN_LENGTH_IF_(k, kind, slot, layout) (k) == (kind) ? sizeof(layout):

/* Our addition. The kind that operation slot `slot` of the notification interface announces:
   its record's kind, NORLEN_KIND_TEXT for the text slot, -1 for the slots that announce nothing
   and for every other number. Evaluated like NORLEN_PAYLOAD_LENGTH (int). */
#define NORLEN_SLOT_KIND(slot) \
  (NORLEN_RECORD_KINDS(NORLEN_KIND_IF_, slot)(slot) == NORLEN_SLOT_TEXT ? NORLEN_KIND_TEXT : -1)
#define NORLEN_KIND_IF_(s, kind, slot, layout) (s) == (slot) ? (kind):

NORLEN_STATIC_ASSERT(NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES) == 284, "kind 0: 284 bytes");
NORLEN_STATIC_ASSERT(NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_KEY_VALUES) == 36, "kind 3: 36 bytes");
NORLEN_STATIC_ASSERT(NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT) == 0, "a text has no record");
NORLEN_STATIC_ASSERT(NORLEN_SLOT_KIND(7) == NORLEN_KIND_KEY_TEXT_5, "slot 7 records kind 5");
NORLEN_STATIC_ASSERT(NORLEN_SLOT_KIND(NORLEN_SLOT_TEXT) == NORLEN_KIND_TEXT, "slot 9: kind 10");
NORLEN_STATIC_ASSERT(NORLEN_SLOT_KIND(NORLEN_SLOT_COMPLETION) == -1, "slot 6: no kind");

/* The header of a symbol snapshot; its layout is the messaging library's (plexom_msgheader.h,
   which plexom_sim.h includes, for the stand-in). Norlen passes it through unread. */
struct MsgHeader;

/* The answer of one query. Valid from WM_QZREQNOTIFY until QZMRelease for its cookie; it takes
   no reference count and has no release of its own. Callable from any thread. */
#ifdef __cplusplus
class IMSGData {
 public:
  virtual int GetValue() = 0;           /* the completion value */
  virtual unsigned char* GetHead() = 0; /* the 28 head bytes */
  virtual char GetRebuild() = 0;        /* the Rebuild character ('0' when none) */
  virtual int GetRecCount() = 0;        /* RecCount as the answer gives it */
  virtual int GetCount() = 0;           /* records held */
  virtual int GetRecSize() = 0;         /* bytes per record; 0 without records */
  /* Copies every record back to back when nSize == GetRecSize() * GetCount(); else 0. */
  virtual int GetRecords(unsigned char* pBuffer, unsigned long nSize) = 0;

 protected:
  ~IMSGData() {} /* not virtual, and not callable by clients: the library owns every result */
};
#else
/* The C view: the same object, its members called through the table with the members' own
   convention (this in ECX on 32-bit Windows). GCC's -pedantic calls thiscall on a C function
   pointer out of place, yet it is exactly what these pointers are. */
#if defined(_WIN32) && defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
typedef struct IMSGData IMSGData;
typedef struct IMSGDataVtbl {
  int(NORLEN_THISCALL* GetValue)(IMSGData* self);
  unsigned char*(NORLEN_THISCALL* GetHead)(IMSGData* self);
  char(NORLEN_THISCALL* GetRebuild)(IMSGData* self);
  int(NORLEN_THISCALL* GetRecCount)(IMSGData* self);
  int(NORLEN_THISCALL* GetCount)(IMSGData* self);
  int(NORLEN_THISCALL* GetRecSize)(IMSGData* self);
  int(NORLEN_THISCALL* GetRecords)(IMSGData* self, unsigned char* pBuffer, unsigned long nSize);
} IMSGDataVtbl;
#if defined(_WIN32) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
struct IMSGData {
  const IMSGDataVtbl* lpVtbl;
};
#endif

/* Counters since QZMInit, read with QZMGetStats. The struct begins with its own size so it can
   grow: the client passes sizeof(NorlenStats), as it knows it, in the call's nSize, and the
   library writes the number of bytes it filled to cbSize (whatever the client put there is
   overwritten). 216 bytes. */
typedef struct NorlenStats {
  uint32_t cbSize;
  uint32_t Reserved; /* 0; the 64-bit library (our addition): NORLEN_STATS_HOST_* flags */
  uint64_t Recorded[11]; /* notifications recorded per kind 0..10 (10: texts) */
  uint64_t KeepAlives;
  uint64_t Posted;            /* window messages posted */
  uint64_t PostsFailed;       /* posts the window refused */
  uint64_t OverwrittenUnread; /* records overwritten before any client pulled them */
  uint64_t PullsRefused;      /* slot out of range, or no ring storage */
  uint64_t TextsStored;
  uint64_t TextsTaken;
  uint64_t TextsEvicted; /* texts freed before they were taken: the oldest, to keep at most
                            NORLEN_MAX_TEXTS, and one still held under an id that came round */
  uint64_t QueriesSent;
  uint64_t CompletionsAccepted;
  uint64_t CompletionsIgnored; /* cookie not outstanding */
  uint64_t CompletionsFailed;  /* non-zero status */
  uint64_t ResultsStored;      /* results in the store now */
  uint64_t ResultsPurged;
  uint64_t SinkRegistrations; /* fresh sinks registered by QZMCheckConnect */
} NorlenStats;

/* The 64-bit library's Reserved: served by norlen-host; and the host ended since QZMInit (then
   every other call fails, QZMGetStats gives zero counters, and the next QZMInit starts a new
   host). */
#define NORLEN_STATS_HOSTED 1u
#define NORLEN_STATS_HOST_LOST 2u

NORLEN_STATIC_ASSERT(sizeof(NorlenStats) == 216, "NorlenStats is 216 bytes");
NORLEN_STATIC_ASSERT(offsetof(NorlenStats, Recorded) == 8, "Recorded at 8");
NORLEN_STATIC_ASSERT(offsetof(NorlenStats, SinkRegistrations) == 208, "SinkRegistrations at 208");

#ifdef __cplusplus
extern "C" {
#endif

/* Start and stop. QZMInit, QZMFini and QZMCheckConnect must not run while any other export
   runs. A second QZMInit without QZMFini first ends the earlier start. A hWnd that is not a
   window (IsWindow) makes QZMInit return 0 and change nothing, writing no log line. */
NORLEN_API int NORLEN_CALL QZMInit(HWND hWnd, int nInitParam, const char* pszInitText,
                                   const char* pszInitText2);
NORLEN_API void NORLEN_CALL QZMFini(void);
/* Call from time to time: when no notification arrived since the previous call, registers a
   fresh notification sink (with an empty ring and no texts). */
NORLEN_API void NORLEN_CALL QZMCheckConnect(void);
/* Copies the record at nSlot: Length payload bytes to pBuffer (384 bytes always suffice) and its
   kind to *pKind. Out-of-range slot, no ring, or a null pointer: nothing is written. */
NORLEN_API void NORLEN_CALL QZMGetNotify(int nSlot, unsigned char* pBuffer, int* pKind);

/* Texts of kind 10 (our additions). QZMGetTextLength gives the text's length in bytes (0: no such
   text, or empty). QZMTakeText copies the text (no terminator) and removes it, only when
   nBufferSize is at least its length; otherwise, or without such a text, it returns 0 and keeps
   it. Ids run from 1 to 0x7FFFFFFF and then from 1 again, on across fresh sinks and restarts: an
   id from an older message names no newer text until 0x7FFFFFFF more texts have come. A text still
   held when its id comes round is replaced by the new one, and counts as evicted (TextsEvicted). */
NORLEN_API int NORLEN_CALL QZMGetTextLength(int nId);
NORLEN_API int NORLEN_CALL QZMTakeText(int nId, unsigned char* pBuffer, int nBufferSize);

/* Subscriptions; texts may be null (empty). Only the low 16 bits of nMode reach the library. */
NORLEN_API int NORLEN_CALL QZMsgConnect(const char* pszID, int nMode);
NORLEN_API void NORLEN_CALL QZMsgDisconnect(const char* pszID);
NORLEN_API int NORLEN_CALL QZAddMsg(const char* pszID, const char* pszKey, int nMode);
NORLEN_API void NORLEN_CALL QZRemoveMsg(const char* pszID, const char* pszKey);
NORLEN_API void NORLEN_CALL QZMsgClearBuffer(const char* pszID, const char* pszKey);
NORLEN_API void NORLEN_CALL QZMsgUpdateData(const char* pszID, const char* pszKey);

/* Symbol snapshots: the handle is the client's until QZReleaseMsgSymbol. A count or seed of 0
   cannot be told from a failure. */
NORLEN_API void* NORLEN_CALL QZGetMsgSymbol(const char* pszID, const char* pszKey);
NORLEN_API void NORLEN_CALL QZReleaseMsgSymbol(void* hSymbol);
NORLEN_API long NORLEN_CALL QZGetMsgSymbolCount(void* hSymbol);
NORLEN_API long NORLEN_CALL QZGetMsgSymbolResetSeed(void* hSymbol);
NORLEN_API int NORLEN_CALL QZGetMsgSymbolHeader(void* hSymbol, struct MsgHeader* pHeader);
NORLEN_API long NORLEN_CALL QZGetMsgSymbolData(void* hSymbol, unsigned char** ppData, long* plOut,
                                               long lArg1, long lArg2);

/* Queries. QZMQuery writes a new cookie and returns 1 when the library took the request; a null
   param or cookie returns 0 and changes nothing. The cookie is outstanding from then on, until
   QZMRelease or QZMCancel ends it; an answer for a cookie that is not outstanding is dropped. A
   new cookie skips every cookie still outstanding or still carried by a stored result, so the
   first cookie after a restart need not be 1. */
NORLEN_API int NORLEN_CALL QZMQuery(MSGParamQuery* param, unsigned long* cookie);
/* Ends an outstanding cookie and asks the library to drop its request: later answers for it are
   dropped. Returns 1 when the cookie was outstanding and the library took the cancel. Returns 0
   and changes nothing when the cookie is not outstanding (never issued, released or cancelled);
   returns 0 with the cookie ended all the same when no client is started (after QZMFini) or the
   library refuses. An answer that arrived before the cancel stays: QZMGetInterfaceQuery still
   hands it out, and QZMRelease releases it (returning 0, as the cookie is no longer
   outstanding). */
NORLEN_API int NORLEN_CALL QZMCancel(unsigned long cookie);
/* Writes to *ppData the answer of the cookie, the first of its results not yet released, and
   returns 1; the same pointer on every call until QZMRelease, also after QZMCancel and QZMFini.
   Returns 0 and leaves *ppData as it was without such a result, while its answer is still being
   parsed, and with a null ppData (QZMGetInterfaceQuery(cookie, NULL) looks nothing up). Writes a
   log line when it returns 1. */
NORLEN_API int NORLEN_CALL QZMGetInterfaceQuery(unsigned long cookie, IMSGData** ppData);
/* Releases the result that QZMGetInterfaceQuery hands out for the cookie (the pointer is invalid
   from then on; the library frees the result later), ends the cookie and tells the library.
   Returns 1 when all three happened. Returns 0 and changes nothing when the cookie has no result
   left to release: no answer has arrived, or every one is released already (an answer still
   being parsed counts as arrived: it is released, and its message may still come). It
   releases the result but still returns 0 when the cookie is no longer outstanding (the second
   answer of a cookie answered twice, whose first release ended it, or a cookie ended with
   QZMCancel), when no client is started (after QZMFini), and when the library refuses. */
NORLEN_API int NORLEN_CALL QZMRelease(unsigned long cookie);

/* Our addition. Fills the first nSize bytes of *pStats (at most sizeof(NorlenStats)), sets cbSize
   to the number of bytes filled, and returns 1. With nSize 1 to 3 only that many bytes of cbSize
   itself are written (the low bytes of the value nSize, little-endian). Returns 0, writing
   nothing, with nSize 0 or negative, a null pointer, before QZMInit and after QZMFini. After a
   QZMInit that failed it returns 1, with the counters as that start left them, until QZMFini. */
NORLEN_API int NORLEN_CALL QZMGetStats(NorlenStats* pStats, int nSize);

/* A query's answer by cookie, for clients that cannot call IMSGData (our additions: on 32-bit
   Windows its methods are __thiscall, which most languages cannot call). They serve the result
   that QZMGetInterfaceQuery would hand out: once its answer is parsed and until it is released
   (with two answers for one cookie, the second once the first is released), also after
   QZMFini. Unlike it they write no log line; they change nothing. Any thread: a release on
   another thread at the same time cannot free the result under the call.
   QZMGetQueryInfo fills the first nSize bytes of *pInfo (at most sizeof(NorlenQueryInfo)), sets
   cbSize to the number of bytes filled and returns 1; with nSize 1 to 3 only that many bytes of
   cbSize itself are written (the low bytes of the value nSize, little-endian). Without such a
   result, with a null pointer, or with nSize 0 or negative it returns 0 and writes nothing.
   QZMGetQueryRecords copies every record back to back and returns 1 when nSize is exactly
   RecSize * Count; with no records (an nSize of exactly 0) pBuffer may be null and it returns 1.
   A null pBuffer with the exact size of one or more records returns 0. Otherwise, or without
   such a result, it returns 0 and writes nothing: the all-or-nothing copy of GetRecords. */
NORLEN_API int NORLEN_CALL QZMGetQueryInfo(unsigned long cookie, NorlenQueryInfo* pInfo, int nSize);
NORLEN_API int NORLEN_CALL QZMGetQueryRecords(unsigned long cookie, unsigned char* pBuffer,
                                              int nSize);

#ifdef __cplusplus
}
#endif

#endif /* NORLEN_H_ */
