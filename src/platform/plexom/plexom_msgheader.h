/* The messaging library's header of a symbol snapshot, in C: CCMsgSymbol::GetHeader fills it,
 * Norlen's QZGetMsgSymbolHeader passes the client's copy through unread, and the simulator's
 * clients read it (plexom_sim.h includes this file). 48 bytes, packed, little-endian. */
#ifndef PLEXOM_MSGHEADER_H_
#define PLEXOM_MSGHEADER_H_

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
typedef struct MsgHeader {
  char Id[9];   /* identifier, NUL-terminated */
  char Key[17]; /* key, NUL-terminated */
  unsigned char Reserved[2];
  int32_t Count;     /* records buffered now */
  int32_t ResetSeed; /* changes whenever the buffer is cleared */
  int32_t RecSize;   /* bytes per buffered record */
  int32_t LastValue; /* the symbol's latest value */
  int32_t UpdateSeq; /* increases with every update of the symbol */
} MsgHeader;
#pragma pack(pop)

/* A compile-time check that every C and C++ dialect takes: the keyword where the dialect has
   one, else a typedef of an array whose size is negative when the condition fails. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define PLEXOM_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define PLEXOM_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define PLEXOM_STATIC_ASSERT_NAME2(line) plexom_static_assert_##line
#define PLEXOM_STATIC_ASSERT_NAME(line) PLEXOM_STATIC_ASSERT_NAME2(line)
#define PLEXOM_STATIC_ASSERT(cond, msg) \
  typedef char PLEXOM_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif
PLEXOM_STATIC_ASSERT(sizeof(MsgHeader) == 48, "MsgHeader is 48 bytes");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, Key) == 9, "Key at 9");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, Reserved) == 26, "Reserved at 26");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, Count) == 28, "Count at 28");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, ResetSeed) == 32, "ResetSeed at 32");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, RecSize) == 36, "RecSize at 36");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, LastValue) == 40, "LastValue at 40");
PLEXOM_STATIC_ASSERT(offsetof(MsgHeader, UpdateSeq) == 44, "UpdateSeq at 44");

#endif /* PLEXOM_MSGHEADER_H_ */
