// The 25 exports of the 64-bit library. Each one either reads the shared ring (QZMGetNotify) or
// makes one round trip to the host, where the 32-bit library carries out the export of the same
// name. No exception leaves an export: what could throw (a copy of a query's records) is
// caught and ends as the call's failure result.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "bridge/client/host_link.h"
#include "bridge/client/hosted_result.h"
#include "bridge/client/pull.h"
#include "norlen.h"
#include "plexom_msgheader.h"

namespace {

using bridge::CallAnswer;
using bridge::CallArgs;
using bridge::Op;
using bridge::TheHostLink;

// Between a QZMInit that reached a host and the next QZMFini: QZMGetStats answers then, also
// once the host is lost.
std::atomic<bool> g_bStarted{false};
// Pulls that this side refused: they never reach the host's counters.
std::atomic<uint64_t> g_nPullsRefused{0};

// A snapshot handle of the 64-bit side: the host's handle and the copy of the data last read.
struct CSymbol {
  int64_t nHostHandle;
  std::vector<unsigned char> data;
};

// The answers handed out by QZMGetInterfaceQuery, by cookie, until QZMRelease.
std::mutex g_resultsMutex;
std::map<unsigned long, bridge::CHostedResult*> g_results;

CallArgs Args(int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0) {
  CallArgs args;
  args.nArg[0] = a0;
  args.nArg[1] = a1;
  args.nArg[2] = a2;
  return args;
}

CallArgs Texts(const char* pszFirst, const char* pszSecond = nullptr, int64_t a0 = 0) {
  CallArgs args = Args(a0);
  args.pszText[0] = pszFirst;
  args.pszText[1] = pszSecond;
  return args;
}

int64_t Result(Op op, const CallArgs& args, int64_t nFailure = 0) {
  int64_t nResult = nFailure;
  return TheHostLink().Call(op, args, &nResult) ? nResult : nFailure;
}

CSymbol* Symbol(void* hSymbol) { return static_cast<CSymbol*>(hSymbol); }

// Fills the first nSize bytes of a struct that begins with its size, as the 32-bit exports do.
template <typename T>
void FillSized(T* pOut, const T& whole, int nSize) {
  T copy = whole;
  const std::size_t nFill =
      static_cast<std::size_t>(nSize) < sizeof(T) ? std::size_t(nSize) : sizeof(T);
  copy.cbSize = static_cast<uint32_t>(nFill);
  std::memcpy(pOut, &copy, nFill);
}

// The answers copied from a host that is gone: their cookies name nothing in the next one.
void ForgetResults() {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  for (auto& entry : g_results) delete entry.second;
  g_results.clear();
}

}  // namespace

extern "C" {

NORLEN_API int NORLEN_CALL QZMInit(HWND hWnd, int nInitParam, const char* pszInitText,
                                   const char* pszInitText2) {
  if (!IsWindow(hWnd)) return 0;
  if (TheHostLink().Lost()) ForgetResults();
  if (!TheHostLink().Start()) return 0;
  g_nPullsRefused.store(0);
  g_bStarted.store(true);
  CallArgs args = Texts(pszInitText, pszInitText2);
  args.nArg[0] = static_cast<int64_t>(reinterpret_cast<intptr_t>(hWnd));
  args.nArg[1] = nInitParam;
  return static_cast<int>(Result(Op::kInit, args));
}

NORLEN_API void NORLEN_CALL QZMFini(void) {
  TheHostLink().Call(Op::kFini, Args());
  g_bStarted.store(false);
}

NORLEN_API void NORLEN_CALL QZMCheckConnect(void) { TheHostLink().Call(Op::kCheckConnect, Args()); }

NORLEN_API void NORLEN_CALL QZMGetNotify(int nSlot, unsigned char* pBuffer, int* pKind) {
  if (!bridge::PullShared(TheHostLink().Ring(), nSlot, pBuffer, pKind)) {
    g_nPullsRefused.fetch_add(1, std::memory_order_relaxed);
  }
}

NORLEN_API int NORLEN_CALL QZMGetTextLength(int nId) {
  return static_cast<int>(Result(Op::kTextLength, Args(nId)));
}

NORLEN_API int NORLEN_CALL QZMTakeText(int nId, unsigned char* pBuffer, int nBufferSize) {
  int nTaken = 0;
  TheHostLink().Call(Op::kTakeText, Args(nId, nBufferSize, pBuffer != nullptr),
                     [&](const CallAnswer& answer) {
                       nTaken = static_cast<int>(answer.nResult);
                       if (nTaken && pBuffer != nullptr) {
                         std::memcpy(pBuffer, answer.pData, answer.nData);
                       }
                     });
  return nTaken;
}

NORLEN_API int NORLEN_CALL QZMGetStats(NorlenStats* pStats, int nSize) {
  if (pStats == nullptr || nSize <= 0 || !g_bStarted.load()) return 0;
  NorlenStats stats{};
  bool bAnswered = false;
  TheHostLink().Call(Op::kStats, Args(), [&](const CallAnswer& answer) {
    if (answer.nResult != 1 || answer.nData != sizeof(stats)) return;
    std::memcpy(&stats, answer.pData, sizeof(stats));
    bAnswered = true;
  });
  // Without an answer the host is lost: the counters it kept are gone with it.
  if (!bAnswered) stats = NorlenStats{};
  stats.PullsRefused += g_nPullsRefused.load(std::memory_order_relaxed);
  stats.Reserved = NORLEN_STATS_HOSTED | (bAnswered ? 0u : NORLEN_STATS_HOST_LOST);
  FillSized(pStats, stats, nSize);
  return 1;
}

NORLEN_API int NORLEN_CALL QZMsgConnect(const char* pszID, int nMode) {
  return static_cast<int>(Result(Op::kConnect, Texts(pszID, nullptr, nMode)));
}

NORLEN_API void NORLEN_CALL QZMsgDisconnect(const char* pszID) {
  TheHostLink().Call(Op::kDisconnect, Texts(pszID));
}

NORLEN_API int NORLEN_CALL QZAddMsg(const char* pszID, const char* pszKey, int nMode) {
  return static_cast<int>(Result(Op::kAddMsg, Texts(pszID, pszKey, nMode)));
}

NORLEN_API void NORLEN_CALL QZRemoveMsg(const char* pszID, const char* pszKey) {
  TheHostLink().Call(Op::kRemoveMsg, Texts(pszID, pszKey));
}

NORLEN_API void NORLEN_CALL QZMsgClearBuffer(const char* pszID, const char* pszKey) {
  TheHostLink().Call(Op::kClearBuffer, Texts(pszID, pszKey));
}

NORLEN_API void NORLEN_CALL QZMsgUpdateData(const char* pszID, const char* pszKey) {
  TheHostLink().Call(Op::kUpdateData, Texts(pszID, pszKey));
}

NORLEN_API void* NORLEN_CALL QZGetMsgSymbol(const char* pszID, const char* pszKey) {
  const int64_t nHandle = Result(Op::kGetSymbol, Texts(pszID, pszKey));
  if (nHandle == 0) return nullptr;
  CSymbol* pSymbol = new (std::nothrow) CSymbol{nHandle, {}};
  if (pSymbol == nullptr) TheHostLink().Call(Op::kReleaseSymbol, Args(nHandle));
  return pSymbol;
}

NORLEN_API void NORLEN_CALL QZReleaseMsgSymbol(void* hSymbol) {
  if (hSymbol == nullptr) return;
  TheHostLink().Call(Op::kReleaseSymbol, Args(Symbol(hSymbol)->nHostHandle));
  delete Symbol(hSymbol);
}

NORLEN_API long NORLEN_CALL QZGetMsgSymbolCount(void* hSymbol) {
  if (hSymbol == nullptr) return 0;
  return static_cast<long>(Result(Op::kSymbolCount, Args(Symbol(hSymbol)->nHostHandle)));
}

NORLEN_API long NORLEN_CALL QZGetMsgSymbolResetSeed(void* hSymbol) {
  if (hSymbol == nullptr) return 0;
  return static_cast<long>(Result(Op::kSymbolResetSeed, Args(Symbol(hSymbol)->nHostHandle)));
}

NORLEN_API int NORLEN_CALL QZGetMsgSymbolHeader(void* hSymbol, struct MsgHeader* pHeader) {
  if (hSymbol == nullptr) return 0;
  int nOk = 0;
  TheHostLink().Call(Op::kSymbolHeader, Args(Symbol(hSymbol)->nHostHandle),
                     [&](const CallAnswer& answer) {
                       nOk = static_cast<int>(answer.nResult);
                       if (nOk && pHeader != nullptr) {
                         std::memcpy(pHeader, answer.pData, sizeof(MsgHeader));
                       }
                     });
  return nOk;
}

// The data pointer names this side's copy of the snapshot's data, valid until the next
// QZGetMsgSymbolData on the handle or its release.
NORLEN_API long NORLEN_CALL QZGetMsgSymbolData(void* hSymbol, unsigned char** ppData, long* plOut,
                                               long lArg1, long lArg2) {
  if (hSymbol == nullptr) return 0;
  CSymbol* pSymbol = Symbol(hSymbol);
  long nSecond = 0;
  long nFirst = 0;
  bool bCopied = true;
  TheHostLink().Call(Op::kSymbolData, Args(pSymbol->nHostHandle, lArg1, lArg2),
                     [&](const CallAnswer& answer) {
                       nSecond = static_cast<long>(answer.nResult);
                       nFirst = static_cast<long>(answer.pOut[0]);
                       if (answer.pOut[1] == 0) {
                         if (ppData != nullptr) *ppData = nullptr;
                         return;
                       }
                       try {
                         pSymbol->data.assign(answer.pData, answer.pData + answer.nData);
                       } catch (const std::bad_alloc&) {
                         bCopied = false;
                         return;
                       }
                       if (ppData != nullptr) {
                         *ppData = pSymbol->data.empty() ? nullptr : pSymbol->data.data();
                       }
                     });
  if (!bCopied || nFirst == 0 || nSecond == 0) return 0;
  if (plOut != nullptr) *plOut = nFirst;
  return nSecond;
}

NORLEN_API int NORLEN_CALL QZMQuery(MSGParamQuery* param, unsigned long* cookie) {
  if (param == nullptr || cookie == nullptr) return 0;
  CallArgs args;
  args.pBlock = param;
  args.nBlock = sizeof(MSGParamQuery);
  int nOk = 0;
  TheHostLink().Call(Op::kQuery, args, [&](const CallAnswer& answer) {
    nOk = static_cast<int>(answer.nResult);
    if (nOk) *cookie = static_cast<unsigned long>(answer.pOut[0]);
  });
  return nOk;
}

NORLEN_API int NORLEN_CALL QZMCancel(unsigned long cookie) {
  return static_cast<int>(Result(Op::kCancel, Args(cookie)));
}

NORLEN_API int NORLEN_CALL QZMGetInterfaceQuery(unsigned long cookie, IMSGData** ppData) {
  if (ppData == nullptr || !TheHostLink().Serving()) return 0;
  {
    std::lock_guard<std::mutex> lock(g_resultsMutex);
    auto found = g_results.find(cookie);
    if (found != g_results.end()) {
      *ppData = found->second;
      return 1;
    }
  }
  bridge::CHostedResult* pResult = nullptr;
  TheHostLink().Call(Op::kGetInterfaceQuery, Args(cookie), [&](const CallAnswer& answer) {
    if (answer.nResult != 1 || answer.nData < sizeof(NorlenQueryInfo)) return;
    NorlenQueryInfo info;
    std::memcpy(&info, answer.pData, sizeof(info));
    try {
      pResult =
          new bridge::CHostedResult(info, answer.pData + sizeof(info), answer.nData - sizeof(info));
    } catch (const std::bad_alloc&) {
      pResult = nullptr;
    }
  });
  if (pResult == nullptr) return 0;
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  try {
    // A second thread may have fetched the same answer meanwhile: the first one kept stays.
    auto inserted = g_results.emplace(cookie, pResult);
    if (!inserted.second) delete pResult;
    *ppData = inserted.first->second;
  } catch (const std::bad_alloc&) {
    delete pResult;
    return 0;
  }
  return 1;
}

NORLEN_API int NORLEN_CALL QZMRelease(unsigned long cookie) {
  const int nReleased = static_cast<int>(Result(Op::kRelease, Args(cookie)));
  // The host's release gives back the answer that this copy was made of, whatever it returns.
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  auto found = g_results.find(cookie);
  if (found != g_results.end()) {
    delete found->second;
    g_results.erase(found);
  }
  return nReleased;
}

NORLEN_API int NORLEN_CALL QZMGetQueryInfo(unsigned long cookie, NorlenQueryInfo* pInfo,
                                           int nSize) {
  if (pInfo == nullptr || nSize <= 0) return 0;
  int nOk = 0;
  TheHostLink().Call(Op::kQueryInfo, Args(cookie, sizeof(NorlenQueryInfo)),
                     [&](const CallAnswer& answer) {
                       if (answer.nResult != 1 || answer.nData != sizeof(NorlenQueryInfo)) return;
                       NorlenQueryInfo info;
                       std::memcpy(&info, answer.pData, sizeof(info));
                       FillSized(pInfo, info, nSize);
                       nOk = 1;
                     });
  return nOk;
}

NORLEN_API int NORLEN_CALL QZMGetQueryRecords(unsigned long cookie, unsigned char* pBuffer,
                                              int nSize) {
  int nOk = 0;
  TheHostLink().Call(Op::kQueryRecords, Args(cookie, nSize, pBuffer != nullptr),
                     [&](const CallAnswer& answer) {
                       nOk = static_cast<int>(answer.nResult);
                       if (nOk && answer.nData > 0)
                         std::memcpy(pBuffer, answer.pData, answer.nData);
                     });
  return nOk;
}

}  // extern "C"
