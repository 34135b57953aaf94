// CCMsgSymbol: a copy of one symbol, taken by GetSymbol; it does not change afterwards.
#include <cstring>

#include "engine.h"
#include "platform/afx/except.h"
#include "plexom.h"
#include "snapshot.h"

namespace {

constexpr long kStatusNoMemory = -9;

// The class holds its snapshot as void*, so each access goes through this cast.
plexom::SnapshotData* Data(void* pImpl) { return static_cast<plexom::SnapshotData*>(pImpl); }

// The getter's status (counted, scripted); a failure for want of memory is -9.
long StatusOf(plexom::Op op) noexcept {
  // Nothing thrown by the engine call leaves this function: whatever is caught becomes
  // kStatusNoMemory.
  try {
    return plexom::Engine::Get().SnapshotCall(op);
  } catch (CException* e) {
    // An MFC exception is thrown as a pointer, and the catcher has to release it.
    e->Delete();
  } catch (...) {
  }
  return kStatusNoMemory;
}

}  // namespace

CCMsgSymbol::CCMsgSymbol(void* pImpl) : m_pImpl(pImpl) {}

// The object owns the snapshot, so pointers handed out by GetData end with it.
CCMsgSymbol::~CCMsgSymbol() { delete Data(m_pImpl); }

long CCMsgSymbol::GetCount(long* pCount) {
  // Stands outside the try in StatusOf, so a scripted exception reaches the caller instead of
  // turning into a status.
  plexom::ThrowIfScripted(plexom::Op::kGetCount);
  const long nStatus = StatusOf(plexom::Op::kGetCount);
  // A negative status leaves the output untouched; a null pointer just skips it.
  if (nStatus >= 0 && pCount != nullptr) *pCount = Data(m_pImpl)->header.Count;
  return nStatus;
}

long CCMsgSymbol::GetResetSeed(long* pSeed) {
  plexom::ThrowIfScripted(plexom::Op::kGetResetSeed);
  const long nStatus = StatusOf(plexom::Op::kGetResetSeed);
  if (nStatus >= 0 && pSeed != nullptr) *pSeed = Data(m_pImpl)->header.ResetSeed;
  return nStatus;
}

long CCMsgSymbol::GetHeader(MsgHeader* pHeader) {
  plexom::ThrowIfScripted(plexom::Op::kGetHeader);
  const long nStatus = StatusOf(plexom::Op::kGetHeader);
  if (nStatus >= 0 && pHeader != nullptr) {
    std::memcpy(pHeader, &Data(m_pImpl)->header, sizeof(MsgHeader));
  }
  return nStatus;
}

long CCMsgSymbol::GetData(long nFirst, long nCount, long* pRecSize, long* pReturned,
                          unsigned char** ppData) {
  plexom::ThrowIfScripted(plexom::Op::kGetData);
  const long nStatus = StatusOf(plexom::Op::kGetData);
  if (nStatus < 0) return nStatus;
  std::vector<plexom::SymbolRecord>& records = Data(m_pImpl)->records;
  const long nHeld = static_cast<long>(records.size());
  long nReturned = 0;
  // With 10 records held, first 8 and count 5 return 2. Comparing against nHeld - nFirst avoids
  // the overflow that nFirst + nCount could cause. A start outside the records returns 0 records
  // and a null pointer, with the status unchanged.
  if (nFirst >= 0 && nFirst < nHeld && nCount > 0) {
    nReturned = nCount < nHeld - nFirst ? nCount : nHeld - nFirst;
  }
  if (pRecSize != nullptr) *pRecSize = static_cast<long>(sizeof(plexom::SymbolRecord));
  if (pReturned != nullptr) *pReturned = nReturned;
  if (ppData != nullptr) {
    *ppData = nReturned > 0
                  ? reinterpret_cast<unsigned char*>(&records[static_cast<std::size_t>(nFirst)])
                  : nullptr;
  }
  return nStatus;
}
