/* Compiled alone, with warnings as errors, in every C and C++ dialect and with every compiler a
 * client may use (see CMakeLists.txt): norlen.h comes first and needs nothing before it; every
 * record's size and offsets are as the README's table gives them; and the header leaves the
 * client's Windows settings as they were. */
#include "norlen.h"

#include "layout_checks.h"

SIZE_IS(NotifyRecord, 392)
OFFSET_IS(NotifyRecord, Kind, 0)
OFFSET_IS(NotifyRecord, Payload, 4)
OFFSET_IS(NotifyRecord, Length, 388)

SIZE_IS(NotifyTextValues, 284)
OFFSET_IS(NotifyTextValues, Text, 0)
OFFSET_IS(NotifyTextValues, Key, 256)
OFFSET_IS(NotifyTextValues, Value1, 276)
OFFSET_IS(NotifyTextValues, Value2, 280)

SIZE_IS(NotifyKeyValue, 32)
OFFSET_IS(NotifyKeyValue, Id, 0)
OFFSET_IS(NotifyKeyValue, Key, 9)
OFFSET_IS(NotifyKeyValue, Value, 28)

SIZE_IS(NotifyKeyValues, 36)
OFFSET_IS(NotifyKeyValues, Id, 0)
OFFSET_IS(NotifyKeyValues, Key, 9)
OFFSET_IS(NotifyKeyValues, Value1, 28)
OFFSET_IS(NotifyKeyValues, Value2, 32)

SIZE_IS(NotifyKeyText, 282)
OFFSET_IS(NotifyKeyText, Id, 0)
OFFSET_IS(NotifyKeyText, Key, 9)
OFFSET_IS(NotifyKeyText, Text, 26)

SIZE_IS(NotifyKeyShortText, 64)
OFFSET_IS(NotifyKeyShortText, Id, 0)
OFFSET_IS(NotifyKeyShortText, Key, 9)
OFFSET_IS(NotifyKeyShortText, ShortText, 26)
OFFSET_IS(NotifyKeyShortText, Value, 60)

SIZE_IS(MSGParamQuery, 40)
OFFSET_IS(MSGParamQuery, BID, 0)
OFFSET_IS(MSGParamQuery, Key, 9)
OFFSET_IS(MSGParamQuery, TradeDate, 28)
OFFSET_IS(MSGParamQuery, ResetSeed, 32)
OFFSET_IS(MSGParamQuery, RecCount, 36)

SIZE_IS(NorlenStats, 8 + 8 * 11 + 8 * 15)
OFFSET_IS(NorlenStats, cbSize, 0)
OFFSET_IS(NorlenStats, Recorded, 8)
OFFSET_IS(NorlenStats, KeepAlives, 96)
OFFSET_IS(NorlenStats, SinkRegistrations, 208)

SIZE_IS(NorlenQueryInfo, 52)
OFFSET_IS(NorlenQueryInfo, cbSize, 0)
OFFSET_IS(NorlenQueryInfo, Value, 4)
OFFSET_IS(NorlenQueryInfo, RecCount, 8)
OFFSET_IS(NorlenQueryInfo, Count, 12)
OFFSET_IS(NorlenQueryInfo, RecSize, 16)
OFFSET_IS(NorlenQueryInfo, Rebuild, 20)
OFFSET_IS(NorlenQueryInfo, Head, 24)

/* The kind table's payload length is a constant expression in every dialect. */
typedef char payload_lengths[NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT_VALUES) == 284 &&
                                     NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_KEY_VALUE_1) == 32 &&
                                     NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_KEY_VALUES) == 36 &&
                                     NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_KEY_TEXT_5) == 282 &&
                                     NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_SHORT_TEXT) == 64 &&
                                     NORLEN_PAYLOAD_LENGTH(NORLEN_KIND_TEXT) == 0 &&
                                     NORLEN_PAYLOAD_LENGTH(11) == 0
                                 ? 1
                                 : -1];

typedef char message_numbers[WM_QZNOTIFY == 1144 && WM_QZREQNOTIFY == 1164 ? 1 : -1];

#if defined(WIN32_LEAN_AND_MEAN)
#error "norlen.h left WIN32_LEAN_AND_MEAN defined"
#endif
#if defined(_WIN32)
/* Declared by the whole <windows.h> only: a client that includes norlen.h first keeps it. */
typedef char whole_windows_h[sizeof(&ShellExecuteA) > 0 ? 1 : -1];
#endif
