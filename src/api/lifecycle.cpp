// Start, stop, keep-alive, pull, the text exports and the counters.
#include <cstdint>
#include <cstring>

#include "core/log_place.h"
#include "core/msg_client.h"
#include "core/norlen_app.h"
#include "counters/counters.h"
#include "norlen.h"
#include "platform/guarded.h"
#include "platform/vendor_call.h"

extern "C" {

NORLEN_API int NORLEN_CALL QZMInit(HWND hWnd, int nInitParam, const char* pszInitText,
                                   const char* pszInitText2) {
  // Posts to a handle that names no window would vanish unseen (a null handle even "succeeds",
  // into the queue of whichever library thread posts), so such a start is refused before it
  // changes anything.
  if (!IsWindow(hWnd)) return 0;
  return Guarded(0, [&] {
    // A start without a stop in between ends the earlier client and purge worker first, so
    // neither is left running unowned.
    if (theApp.m_pMsgClient != nullptr) theApp.Shutdown();
    NorlenCounters().Reset();
    if (!theApp.Startup()) return 0;
    if (!theApp.m_pMsgClient->Init(hWnd, nInitParam, pszInitText, pszInitText2)) return 0;
    const int nLogged = Guarded(0, [&] {
      const CString folder = LogFolder();
      VendorCall([&] {
        theLog.storage(folder.GetString(), "RK", "Norlen", true, false);
        theLog(CRKLog::LvlTrace)
            .Write("Norlen Init: %d %s", static_cast<int>(reinterpret_cast<intptr_t>(hWnd)),
                   pszInitText != nullptr ? pszInitText : "");
      });
      return 1;
    });
    if (!nLogged) {
      // Out of memory for the log folder's name: a start that reports failure must leave no
      // sink posting to the client's window.
      theApp.Shutdown();
      return 0;
    }
    return 1;
  });
}

NORLEN_API void NORLEN_CALL QZMFini(void) {
  theApp.Shutdown();
  GuardedVoid([] { VendorCall([] { theLog(CRKLog::LvlTrace).Write("Norlen Fini"); }); });
}

NORLEN_API void NORLEN_CALL QZMCheckConnect(void) {
  if (theApp.m_pMsgClient != nullptr) theApp.m_pMsgClient->CheckConnect();
}

NORLEN_API void NORLEN_CALL QZMGetNotify(int nSlot, unsigned char* pBuffer, int* pKind) {
  if (theApp.m_pMsgClient != nullptr) theApp.m_pMsgClient->GetNotify(nSlot, pBuffer, pKind);
}

NORLEN_API int NORLEN_CALL QZMGetTextLength(int nId) {
  return theApp.m_pMsgClient == nullptr ? 0 : theApp.m_pMsgClient->GetTextLength(nId);
}

NORLEN_API int NORLEN_CALL QZMTakeText(int nId, unsigned char* pBuffer, int nBufferSize) {
  return theApp.m_pMsgClient == nullptr ? 0
                                        : theApp.m_pMsgClient->TakeText(nId, pBuffer, nBufferSize);
}

NORLEN_API int NORLEN_CALL QZMGetStats(NorlenStats* pStats, int nSize) {
  if (pStats == nullptr || nSize <= 0 || theApp.m_pMsgClient == nullptr) return 0;
  NorlenStats stats;
  std::memset(&stats, 0, sizeof(stats));
  NorlenCounters().Snapshot(&stats);
  const std::size_t nFill = static_cast<std::size_t>(nSize) < sizeof(stats)
                                ? static_cast<std::size_t>(nSize)
                                : sizeof(stats);
  stats.cbSize = static_cast<uint32_t>(nFill);
  std::memcpy(pStats, &stats, nFill);
  return 1;
}

}  // extern "C"
