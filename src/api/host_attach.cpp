// What norlen-host tells the library before it starts it for a 64-bit client: where the ring
// lives and whose executable the log goes beside.
#include <cstring>

#include "core/log_place.h"
#include "core/norlen_app.h"
#include "norlen_host.h"
#include "notify/shared_ring.h"

extern "C" {

NORLEN_API int NORLEN_CALL QZMHostAttach(const NorlenHostAttach* pAttach) {
  if (pAttach == nullptr || pAttach->cbSize != sizeof(NorlenHostAttach)) return 0;
  if (pAttach->pRing != nullptr && pAttach->nRingSize < sizeof(NorlenSharedRing)) return 0;
  // A started client's sink may hold the storage offered before.
  if (theApp.m_pMsgClient != nullptr) return 0;
  const char* pszModule = pAttach->pszClientModule;
  if (pszModule != nullptr && std::strlen(pszModule) >= 260) return 0;
  if (!OfferSharedRing(static_cast<NorlenSharedRing*>(pAttach->pRing))) return 0;
  SetLogClientModule(pszModule);
  return 1;
}

}  // extern "C"
