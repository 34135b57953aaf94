// A query's answer by cookie, without IMSGData: for clients whose language cannot make the
// method calls of a C++ interface (on 32-bit Windows they are __thiscall). Nothing here can
// throw or allocate, so the exports need no Guarded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/norlen_app.h"
#include "norlen.h"
#include "result/query_result.h"

namespace {

struct InfoRequest {
  NorlenQueryInfo* pInfo;
  std::size_t nFill;
};

// Runs under the store's lock: reads the result and writes the caller's struct, nothing else.
int ReadInfo(CQueryResult& result, void* pContext) noexcept {
  auto* pRequest = static_cast<InfoRequest*>(pContext);
  IMSGData& data = result;
  NorlenQueryInfo info;
  std::memset(&info, 0, sizeof(info));
  info.cbSize = static_cast<uint32_t>(pRequest->nFill);
  info.Value = data.GetValue();
  info.RecCount = data.GetRecCount();
  info.Count = data.GetCount();
  info.RecSize = data.GetRecSize();
  info.Rebuild = data.GetRebuild();
  std::memcpy(info.Head, data.GetHead(), sizeof(info.Head));
  std::memcpy(pRequest->pInfo, &info, pRequest->nFill);
  return 1;
}

struct RecordsRequest {
  unsigned char* pBuffer;
  unsigned long nSize;
};

// Runs under the store's lock: one copy into the caller's buffer, or none.
int ReadRecords(CQueryResult& result, void* pContext) noexcept {
  auto* pRequest = static_cast<RecordsRequest*>(pContext);
  IMSGData& data = result;
  return data.GetRecords(pRequest->pBuffer, pRequest->nSize);
}

}  // namespace

extern "C" {

NORLEN_API int NORLEN_CALL QZMGetQueryInfo(unsigned long cookie, NorlenQueryInfo* pInfo,
                                           int nSize) {
  if (pInfo == nullptr || nSize <= 0) return 0;
  InfoRequest request = {pInfo, static_cast<std::size_t>(nSize) < sizeof(NorlenQueryInfo)
                                    ? static_cast<std::size_t>(nSize)
                                    : sizeof(NorlenQueryInfo)};
  return theApp.m_queryStore.ReadServed(cookie, ReadInfo, &request);
}

NORLEN_API int NORLEN_CALL QZMGetQueryRecords(unsigned long cookie, unsigned char* pBuffer,
                                              int nSize) {
  if (nSize < 0) return 0;
  RecordsRequest request = {pBuffer, static_cast<unsigned long>(nSize)};
  return theApp.m_queryStore.ReadServed(cookie, ReadRecords, &request);
}

}  // extern "C"
