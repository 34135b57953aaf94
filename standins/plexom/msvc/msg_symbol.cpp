// CCMsgSymbol built the maker's way: a snapshot of the engine's, made by GetSymbol with
// msvcrt.dll's operator new and ended by its own destructor. The snapshots made and destroyed
// are counted for PlexomMsvc_SnapshotCounts.
#include <windows.h>

#include "foreign_throw.h"
#include "plexom.h"
#include "plexom_core.h"
#include "plexom_msvc.h"

using plexom_msvc::ThrowIfScripted;

namespace {

volatile LONG g_nSnapshotsMade = 0;
volatile LONG g_nSnapshotsDestroyed = 0;

}  // namespace

CCMsgSymbol::CCMsgSymbol(void* pImpl) : m_pImpl(pImpl) { InterlockedIncrement(&g_nSnapshotsMade); }

CCMsgSymbol::~CCMsgSymbol() {
  PlexomCore_DeleteSymbol(m_pImpl);
  InterlockedIncrement(&g_nSnapshotsDestroyed);
}

long CCMsgSymbol::GetCount(long* pCount) {
  ThrowIfScripted("GetCount");
  return PlexomCore_GetCount(m_pImpl, pCount);
}

long CCMsgSymbol::GetResetSeed(long* pSeed) {
  ThrowIfScripted("GetResetSeed");
  return PlexomCore_GetResetSeed(m_pImpl, pSeed);
}

long CCMsgSymbol::GetHeader(MsgHeader* pHeader) {
  ThrowIfScripted("GetHeader");
  return PlexomCore_GetHeader(m_pImpl, pHeader);
}

long CCMsgSymbol::GetData(long nFirst, long nCount, long* pRecSize, long* pReturned,
                          unsigned char** ppData) {
  ThrowIfScripted("GetData");
  return PlexomCore_GetData(m_pImpl, nFirst, nCount, pRecSize, pReturned, ppData);
}

extern "C" void PLEXOM_SIM_CALL PlexomMsvc_SnapshotCounts(long* pMade, long* pDestroyed) {
  if (pMade != nullptr) *pMade = g_nSnapshotsMade;
  if (pDestroyed != nullptr) *pDestroyed = g_nSnapshotsDestroyed;
}
