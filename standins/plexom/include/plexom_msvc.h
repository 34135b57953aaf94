/* A control that only the MSVC-built double of Plexom.dll has (our addition; the ordinary
 * stand-in and a vendor's library lack it). The double exports it under its plain
 * name, __stdcall on 32-bit Windows, beside the simulator's controls; clients look it up at
 * run time (GetProcAddress). */
#ifndef PLEXOM_MSVC_H_
#define PLEXOM_MSVC_H_

#include "plexom_sim.h" /* PLEXOM_SIM_CALL */

#ifdef __cplusplus
extern "C" {
#endif

/* How many snapshots (CCMsgSymbol) the library has made since it was loaded, and how many of
   them its destructor has destroyed; either output may be null. */
void PLEXOM_SIM_CALL PlexomMsvc_SnapshotCounts(long* made, long* destroyed);
typedef void(PLEXOM_SIM_CALL* PlexomMsvcSnapshotCountsFn)(long* made, long* destroyed);

#ifdef __cplusplus
}
#endif

#endif /* PLEXOM_MSVC_H_ */
