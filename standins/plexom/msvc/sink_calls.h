// How the library built the maker's way calls a sink that Norlen registered: through the
// sink's table, with this compiler's member calls (thiscall) and MFC strings of its own.
#ifndef PLEXOM_MSVC_SINK_CALLS_H_
#define PLEXOM_MSVC_SINK_CALLS_H_

#include "plexom_core.h"

namespace plexom_msvc {

// The engine's callback (PlexomCoreSinkFn): pContext is the IIQZMsgNotify. Builds the call's
// texts as CStrings on msvcrt.dll's heap (count 1, so the sink may share them), calls the
// operation of the slot and returns its status; anything the sink throws is caught, *pThrew set
// and -1 returned. Runs on the engine's library threads, several at once.
long __cdecl CallSink(void* pContext, const PlexomCoreCall* pCall, int* pThrew);

}  // namespace plexom_msvc

#endif  // PLEXOM_MSVC_SINK_CALLS_H_
