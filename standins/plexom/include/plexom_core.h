/* The simulator's engine behind plain C functions (our addition): PlexomSim.dll. A messaging
 * library built by another compiler, whose C++ ABI the engine's own classes do not share, wraps
 * these in the library's classes (the MSVC-built double of Plexom.dll does).
 *
 * Only plain types cross: texts as bytes and a length, numbers, opaque handles, and a table
 * through which the engine calls a registered sink. Each function does what the member of
 * CCApplication or CCMsgSymbol of the same name does (plexom.h) and returns its status; none
 * lets an exception out (a failure for want of memory is -9, a null handle, or nothing). Every
 * function is __cdecl and exported under its plain name. Any thread. */
#ifndef PLEXOM_CORE_H_
#define PLEXOM_CORE_H_

#include "plexom_msgheader.h"

#if defined(_WIN32)
#define PLEXOM_CORE_CALL __cdecl
#else
#define PLEXOM_CORE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of one text: nLength of them at pch (zero bytes included); pch may be null when
   nLength is 0. */
typedef struct PlexomCoreText {
  const char* pch;
  int nLength;
} PlexomCoreText;

/* One call of a sink operation. nSlot is the operation's slot in IIQZMsgNotify (0..10); its text
   arguments take text[0..2] and its integer arguments nInt[0..1], each in the slot's argument
   order: 0, 3: (t1, t2, i1, i2)  1, 2, 4: (t1, t2, i1)  5: ()  7, 8: (t1, t2, t3)
   9: (i1, i2, t1)  10: (t1, t2, t3, i1). Slot 6 (OnReqNotify) takes the last five fields. */
typedef struct PlexomCoreCall {
  int nSlot;
  PlexomCoreText text[3];
  long nInt[2];
  long nStatus;
  unsigned long dwCookie;
  long nValue;
  unsigned char* pData;
  unsigned long nLength;
} PlexomCoreCall;

/* A registered sink as the engine sees it: pfnCall makes one call into the sink that pContext
   names and returns the operation's status; when the sink threw, it sets *pThrew to 1 (the
   engine counts it as it counts a sink that threw). Called on the engine's library threads,
   several at once, without any lock of the engine held, between PlexomCore_AddSink and the
   return of PlexomCore_RemoveSink. */
typedef long(PLEXOM_CORE_CALL* PlexomCoreSinkFn)(void* pContext, const PlexomCoreCall* pCall,
                                                 int* pThrew);
typedef struct PlexomCoreSink {
  PlexomCoreSinkFn pfnCall;
  void* pContext;
} PlexomCoreSink;

/* One connection (a CCApplication of the engine's own); null when it cannot be made. Ended by
   PlexomCore_DeleteApplication, after its sinks are removed. */
void* PLEXOM_CORE_CALL PlexomCore_NewApplication(void);
void PLEXOM_CORE_CALL PlexomCore_DeleteApplication(void* pApp);

long PLEXOM_CORE_CALL PlexomCore_Load(void* pApp);
/* Registers the sink (the table is copied) and writes its number through pId. */
long PLEXOM_CORE_CALL PlexomCore_AddNotifyInProc(void* pApp, const PlexomCoreSink* pSink,
                                                 long* pId);
/* Unregisters; when it returns, no call into that sink is under way and none will follow. */
long PLEXOM_CORE_CALL PlexomCore_RemoveNotifyInProc(void* pApp, long nId);
long PLEXOM_CORE_CALL PlexomCore_MsgConnect(void* pApp, PlexomCoreText id, short nMode);
long PLEXOM_CORE_CALL PlexomCore_AddMsg(void* pApp, PlexomCoreText id, PlexomCoreText key,
                                        short nMode);
long PLEXOM_CORE_CALL PlexomCore_MsgDisconnect(void* pApp, PlexomCoreText id);
long PLEXOM_CORE_CALL PlexomCore_RemoveMsg(void* pApp, PlexomCoreText id, PlexomCoreText key);
long PLEXOM_CORE_CALL PlexomCore_ClearBuffer(void* pApp, PlexomCoreText id, PlexomCoreText key);
long PLEXOM_CORE_CALL PlexomCore_UpdateData(void* pApp, PlexomCoreText id, PlexomCoreText key);
/* On success *ppSymbol holds a new snapshot handle, which PlexomCore_DeleteSymbol ends. */
long PLEXOM_CORE_CALL PlexomCore_GetSymbol(void* pApp, PlexomCoreText id, PlexomCoreText key,
                                           void** ppSymbol);
long PLEXOM_CORE_CALL PlexomCore_ExecReq(void* pApp, PlexomCoreText request,
                                         unsigned long dwCookie);
long PLEXOM_CORE_CALL PlexomCore_CancelReq(void* pApp, unsigned long dwCookie);
long PLEXOM_CORE_CALL PlexomCore_ReleaseReq(void* pApp, unsigned long dwCookie);

/* The snapshot's getters; *ppData stays valid as long as the snapshot. */
long PLEXOM_CORE_CALL PlexomCore_GetCount(void* pSymbol, long* pCount);
long PLEXOM_CORE_CALL PlexomCore_GetResetSeed(void* pSymbol, long* pSeed);
long PLEXOM_CORE_CALL PlexomCore_GetHeader(void* pSymbol, MsgHeader* pHeader);
long PLEXOM_CORE_CALL PlexomCore_GetData(void* pSymbol, long nFirst, long nCount, long* pRecSize,
                                         long* pReturned, unsigned char** ppData);
void PLEXOM_CORE_CALL PlexomCore_DeleteSymbol(void* pSymbol);

/* The kind of exception that the operation of that name (the names of PlexomSim_SetStatus) is
   scripted to throw now (PlexomSim_SetThrow), 0 when none. */
int PLEXOM_CORE_CALL PlexomCore_ThrowKind(const char* pszOp);

#ifdef __cplusplus
}
#endif

#endif /* PLEXOM_CORE_H_ */
