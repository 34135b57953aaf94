/* Controls that only the MSVC-built double of Plexom.dll obeys (our addition; the ordinary
 * stand-in and a vendor's library have none of them). The double exports them under their plain
 * names, __stdcall on 32-bit Windows, beside the simulator's controls; clients look them up at
 * run time (GetProcAddress), since the other libraries lack them. */
#ifndef PLEXOM_MSVC_H_
#define PLEXOM_MSVC_H_

#include "plexom_sim.h" /* PLEXOM_SIM_CALL */

#ifdef __cplusplus
extern "C" {
#endif

/* From now on the named operation (the names of PlexomSim_SetStatus) throws a C++ exception of
   that compiler's (on != 0), before it does anything, or behaves as usual (on == 0); an unknown
   name is ignored. PlexomSim_Reset leaves it as it is. Implemented by PlexomSim.dll. */
void PLEXOM_SIM_CALL PlexomSim_SetThrowForeign(const char* op, int on);
typedef void(PLEXOM_SIM_CALL* PlexomSimSetThrowForeignFn)(const char* op, int on);

/* How many snapshots (CCMsgSymbol) the library has made since it was loaded, and how many of
   them its destructor has destroyed; either output may be null. */
void PLEXOM_SIM_CALL PlexomMsvc_SnapshotCounts(long* made, long* destroyed);
typedef void(PLEXOM_SIM_CALL* PlexomMsvcSnapshotCountsFn)(long* made, long* destroyed);

#ifdef __cplusplus
}
#endif

#endif /* PLEXOM_MSVC_H_ */
