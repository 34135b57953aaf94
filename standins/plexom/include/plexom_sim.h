/* Control interface of the stand-in messaging library (Plexom.dll / libplexom.so).
 *
 * The stand-in behaves as the messaging library does towards Norlen and is also a simulator:
 * tests, demos and clients script it through these calls. On 32-bit Windows every call is
 * __stdcall and exported under its plain name. */
#ifndef PLEXOM_SIM_H_
#define PLEXOM_SIM_H_

#include <stdint.h>

#include "plexom_msgheader.h" /* MsgHeader, the header of a symbol snapshot */

#if defined(_WIN32)
#define PLEXOM_SIM_CALL __stdcall
#if defined(PLEXOM_BUILDING)
#define PLEXOM_SIM_API __declspec(dllexport)
#else
#define PLEXOM_SIM_API __declspec(dllimport)
#endif
#else
#define PLEXOM_SIM_CALL
#define PLEXOM_SIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every scripted status, scripted throw and counter and turns the generated feed off, so
   that the library calls a sink only when told to (PlexomSim_Notify, PlexomSim_Complete) or to
   answer a query; registrations stay. */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_Reset(void);

/* Every later call of the named operation returns status, until Reset. op is one of
   "Load" "AddNotifyInProc" "RemoveNotifyInProc" "MsgConnect" "AddMsg" "MsgDisconnect" "RemoveMsg"
   "ClearBuffer" "UpdateData" "GetSymbol" "ExecReq" "CancelReq" "ReleaseReq"
   "GetCount" "GetResetSeed" "GetHeader" "GetData"; an unknown name is ignored. */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetStatus(const char* op, long status);

/* Our addition for testing the caller's guards: every later call of the named operation throws,
   instead of doing anything, an exception of this kind, until Reset or a call with kind 0.
   Kinds: 0 none; 1 the framework's CMemoryException* (as an allocation of CString or an array
   throws); 2 kept for an exception of another compiler's C++ run time (this build throws
   nothing for it); 3 std::runtime_error. The double built with the maker's compiler
   (dist/win32/msvc) throws that compiler's own exception for every kind. op is named as for
   PlexomSim_SetStatus: any operation of CCApplication and CCMsgSymbol, and an unknown name is
   ignored. The exception must be able to leave this module: where each module has a C++ run time
   of its own (the ordinary Windows build here) none can, and the process ends. */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetThrow(const char* op, int kind);

/* Calls of that operation since Reset. */
PLEXOM_SIM_API long PLEXOM_SIM_CALL PlexomSim_CallCount(const char* op);

/* Sinks registered now. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_SinkCount(void);

/* Calls operation `slot` (0..10 except 6) of the most recently registered sink on a library
   thread and waits for it to return. Text k is the n_k bytes at t_k (zero bytes included; a null
   t_k is empty); the slot's text arguments take t1, t2, t3 and its integer arguments take i1, i2,
   each in the slot's argument order. Returns the operation's status, or -1 with no sink. */
PLEXOM_SIM_API long PLEXOM_SIM_CALL PlexomSim_Notify(int slot, const char* t1, int n1,
                                                     const char* t2, int n2, const char* t3, int n3,
                                                     long i1, long i2);

/* Calls OnReqNotify of the most recently registered sink on a library thread, waits, returns
   its status; -1 with no sink. */
PLEXOM_SIM_API long PLEXOM_SIM_CALL PlexomSim_Complete(unsigned long cookie, long status,
                                                       long value, const unsigned char* data,
                                                       unsigned long length);

/* The text and cookie of the last ExecReq: copies at most size-1 bytes and a NUL, writes the
   cookie when not null, returns the text's full length, or -1 when there was none. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_LastRequest(char* buffer, int size,
                                                         unsigned long* cookie);

/* The generated feed (notifications for subscribed identifiers and keys, and periodic
   keep-alives) on or off; on when the library loads, off after PlexomSim_Reset. */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetFeed(int on);

/* The market's symbols as a comma-separated ID:KEY list with a NUL (cut to size-1 bytes);
   returns the full length. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_Symbols(char* buffer, int size);

/* The last identifier, key and mode that operation op received (each output may be null;
   texts cut to size-1 bytes with a NUL). Returns 1 when op was called since Reset, else 0. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_LastArgs(const char* op, char* id, int idSize,
                                                      char* key, int keySize, long* mode);

/* Answer every accepted ExecReq (default on). */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetAutoAnswer(int on);

/* Delay of the automatic answer in milliseconds (default 10). */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetAnswerDelay(long ms);

/* While on, every accepted ExecReq of an understood query is answered from inside the call:
   OnReqNotify runs on a library thread and ExecReq returns only after it has returned, so a
   completion that arrives while the caller is still in ExecReq happens every time. It replaces
   the delayed automatic answer. Off when the library loads and after Reset. */
PLEXOM_SIM_API void PLEXOM_SIM_CALL PlexomSim_SetAnswerInExecReq(int on);

/* Parameter `index` (from 0) of the last ExecReq's request text, with &amp; &lt; &gt; &apos;
   &quot; decoded: copies at most size-1 bytes and a NUL, returns the value's full length, or -1
   when there was no ExecReq, its text did not parse, or it has no such parameter. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_LastRequestParam(int index, char* buffer, int size);

/* The command number (Cmd) of the last ExecReq's request text, or -1 when there was no ExecReq
   or its text did not parse. */
PLEXOM_SIM_API int PLEXOM_SIM_CALL PlexomSim_LastRequestCommand(void);

#ifdef __cplusplus
}
#endif

#endif /* PLEXOM_SIM_H_ */
