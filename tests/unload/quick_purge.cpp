// One export more than the module has, for the unload tests alone: the purge interval, so that
// purge ticks run while the module is freed. Called before QZMInit, which starts the worker.
#include "core/norlen_app.h"
#include "norlen.h"

extern "C" NORLEN_API void NORLEN_CALL NorlenTest_SetPurgeInterval(unsigned nMilliseconds) {
  theApp.Queries().store.m_nPurgeInterval = nMilliseconds;
}
