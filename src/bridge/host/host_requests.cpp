#include "bridge/host/host_requests.h"

#include <cstring>
#include <vector>

#include "norlen.h"
#include "platform/win.h"
#include "plexom_sim.h"

namespace bridge {

namespace {

// Only the low 32 bits count, so a sign-extended value still finds its address: 0xFFFFFFFF80001000
// gives 0x80001000.
void* Pointer(int64_t nValue) noexcept {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(nValue)));
}
// Widening through uintptr_t keeps a high 32-bit address positive: 0x80001000 becomes 2147487744,
// which Pointer turns back.
int64_t Value(const void* p) noexcept {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
}

// A control of the stand-in messaging library, looked up in the one that the 32-bit library
// loaded; null where that library is the maker's own, which has none.
template <typename F>
F SimCall(F, const char* pszName) noexcept {
  // Finds only a module already loaded and takes no reference, so there is nothing to free. The
  // unnamed argument just supplies the type F.
  HMODULE hPlexom = GetModuleHandleA("Plexom.dll");
  if (hPlexom == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(hPlexom, pszName)));
}

}  // namespace

CHostRequests::CHostRequests(void* pView) noexcept
    : m_pHeader(HeaderOf(pView)), m_pData(DataOf(pView)) {}

// Points into the data area without copying, so the text lasts only until a case writes there. A
// length of -1 means the client passed null, while an empty text has length 0 and yields a pointer
// to its NUL.
const char* CHostRequests::TextArg(int i) const noexcept {
  const Text& text = m_pHeader->request.text[i];
  if (text.nLength < 0 || text.nOffset >= m_pHeader->nDataCapacity) return nullptr;
  return reinterpret_cast<const char*>(m_pData + text.nOffset);
}

void CHostRequests::Serve() noexcept {
  // A copy: the request's fields are read once each, whatever the other side does meanwhile.
  const Request request = m_pHeader->request;
  // Zeroed, so whatever a case leaves unset goes out as 0. The serial is echoed because the client
  // gives up the host when it does not match.
  Answer answer{};
  answer.nSerial = request.nSerial;
  answer.nResult = Carry(request, &answer);
  m_pHeader->answer = answer;
}

// The return value becomes nResult, 0 for calls that return nothing. nData tells the client how
// many bytes of the data area belong to the answer.
int64_t CHostRequests::Carry(const Request& r, Answer* pAnswer) noexcept {
  const int64_t* a = r.nArg;
  const uint32_t nCapacity = m_pHeader->nDataCapacity;
  switch (static_cast<Op>(r.nOp)) {
    case Op::kInit:
      // A window handle is significant in its low 32 bits, in either process.
      return QZMInit(reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(a[0]))),
                     static_cast<int>(a[1]), TextArg(0), TextArg(1));
    case Op::kFini:
      QZMFini();
      return 0;
    case Op::kCheckConnect:
      QZMCheckConnect();
      return 0;
    case Op::kTextLength:
      return QZMGetTextLength(static_cast<int>(a[0]));
    case Op::kTakeText: {
      int nSize = static_cast<int>(a[1]);
      if (nSize < 0) nSize = 0;
      // The text is written straight into the data area, so the size is held between 0 and its
      // capacity.
      if (static_cast<uint32_t>(nSize) > nCapacity) nSize = static_cast<int>(nCapacity);
      // Its length before it is taken: the copy carries no terminator. Only this thread takes.
      const int nLength = QZMGetTextLength(static_cast<int>(a[0]));
      // a[2] says only whether the client had a buffer, since its address means nothing in this
      // process.
      const int nTaken = QZMTakeText(static_cast<int>(a[0]), a[2] != 0 ? m_pData : nullptr, nSize);
      if (nTaken) pAnswer->nData = static_cast<uint32_t>(nLength);
      return nTaken;
    }
    case Op::kStats: {
      NorlenStats stats{};
      const int nOk = QZMGetStats(&stats, sizeof(stats));
      std::memcpy(m_pData, &stats, sizeof(stats));
      pAnswer->nData = sizeof(stats);
      return nOk;
    }
    case Op::kConnect:
      return QZMsgConnect(TextArg(0), static_cast<int>(a[0]));
    case Op::kDisconnect:
      QZMsgDisconnect(TextArg(0));
      return 0;
    case Op::kAddMsg:
      return QZAddMsg(TextArg(0), TextArg(1), static_cast<int>(a[0]));
    case Op::kRemoveMsg:
      QZRemoveMsg(TextArg(0), TextArg(1));
      return 0;
    case Op::kClearBuffer:
      QZMsgClearBuffer(TextArg(0), TextArg(1));
      return 0;
    case Op::kUpdateData:
      QZMsgUpdateData(TextArg(0), TextArg(1));
      return 0;
    case Op::kGetSymbol:
      // The client keeps this address as a plain number and sends it back in a[0] of the later
      // symbol requests.
      return Value(QZGetMsgSymbol(TextArg(0), TextArg(1)));
    case Op::kReleaseSymbol:
      QZReleaseMsgSymbol(Pointer(a[0]));
      return 0;
    case Op::kSymbolCount:
      return QZGetMsgSymbolCount(Pointer(a[0]));
    case Op::kSymbolResetSeed:
      return QZGetMsgSymbolResetSeed(Pointer(a[0]));
    case Op::kSymbolHeader: {
      const int nOk = QZGetMsgSymbolHeader(Pointer(a[0]), reinterpret_cast<MsgHeader*>(m_pData));
      pAnswer->nData = sizeof(MsgHeader);
      return nOk;
    }
    case Op::kSymbolData: {
      unsigned char* pData = nullptr;
      long nFirst = 0;
      const long nSecond = QZGetMsgSymbolData(Pointer(a[0]), &pData, &nFirst,
                                              static_cast<long>(a[1]), static_cast<long>(a[2]));
      pAnswer->nOut[0] = nFirst;
      // The data are the snapshot's: nFirst bytes per record, nSecond records.
      const uint64_t nBytes = nSecond > 0 && nFirst > 0 ? uint64_t(nFirst) * uint64_t(nSecond) : 0;
      // The 64-bit product cannot wrap: 40 bytes by 25 records is 1000, and 70000 by 70000 stays
      // 4900000000 and is refused if over capacity. Without a copy nOut[1] stays 0, though both
      // numbers still go back.
      if (pData != nullptr && nBytes <= nCapacity) {
        std::memcpy(m_pData, pData, static_cast<std::size_t>(nBytes));
        pAnswer->nData = static_cast<uint32_t>(nBytes);
        pAnswer->nOut[1] = 1;
      }
      return nSecond;
    }
    case Op::kQuery: {
      MSGParamQuery param;
      std::memcpy(&param, m_pData, sizeof(param));
      unsigned long cookie = 0;
      const int nOk = QZMQuery(&param, &cookie);
      pAnswer->nOut[0] = static_cast<int64_t>(cookie);
      return nOk;
    }
    case Op::kCancel:
      return QZMCancel(static_cast<unsigned long>(a[0]));
    // The answer is laid out as the info structure with the records directly behind it. Nothing
    // here releases the cookie, which is left to kRelease.
    case Op::kGetInterfaceQuery: {
      const auto cookie = static_cast<unsigned long>(a[0]);
      IMSGData* pData = nullptr;
      if (!QZMGetInterfaceQuery(cookie, &pData)) return 0;
      // The object's own answers, as the client would read them from it.
      NorlenQueryInfo info{};
      info.cbSize = sizeof(info);
      info.Value = pData->GetValue();
      info.RecCount = pData->GetRecCount();
      info.Count = pData->GetCount();
      info.RecSize = pData->GetRecSize();
      info.Rebuild = pData->GetRebuild();
      std::memcpy(info.Head, pData->GetHead(), sizeof(info.Head));
      const uint64_t nBytes = uint64_t(info.RecSize) * uint64_t(info.Count > 0 ? info.Count : 0);
      if (nBytes + sizeof(info) > nCapacity) return 0;
      std::memcpy(m_pData, &info, sizeof(info));
      // With no bytes to fetch, GetRecords is skipped and the info alone is the answer.
      if (nBytes > 0 &&
          !pData->GetRecords(m_pData + sizeof(info), static_cast<unsigned long>(nBytes))) {
        return 0;
      }
      pAnswer->nData = static_cast<uint32_t>(sizeof(info) + nBytes);
      return 1;
    }
    case Op::kRelease:
      return QZMRelease(static_cast<unsigned long>(a[0]));
    case Op::kQueryInfo: {
      int nSize = static_cast<int>(a[1]);
      // Capped to the structure's size; a smaller size is passed on as asked, and only that many
      // bytes are answered.
      if (nSize > static_cast<int>(sizeof(NorlenQueryInfo))) nSize = sizeof(NorlenQueryInfo);
      const int nOk = QZMGetQueryInfo(static_cast<unsigned long>(a[0]),
                                      reinterpret_cast<NorlenQueryInfo*>(m_pData), nSize);
      if (nOk) pAnswer->nData = static_cast<uint32_t>(nSize);
      return nOk;
    }
    case Op::kQueryRecords: {
      const auto nSize = static_cast<int>(a[1]);
      // Refused rather than clamped as in kTakeText: a shortened size would no longer be the one
      // the client asked for.
      if (nSize < 0 || static_cast<uint32_t>(nSize) > nCapacity) return 0;
      const int nOk = QZMGetQueryRecords(static_cast<unsigned long>(a[0]),
                                         a[2] != 0 ? m_pData : nullptr, nSize);
      if (nOk) pAnswer->nData = static_cast<uint32_t>(nSize);
      return nOk;
    }
    default:
      return Simulate(r, pAnswer);
  }
}

// Gives -1 when the control cannot be found or the operation is unknown, and 0 for controls that
// return nothing.
int64_t CHostRequests::Simulate(const Request& r, Answer*) noexcept {
  const int64_t* a = r.nArg;
  switch (static_cast<Op>(r.nOp)) {
    case Op::kSimReset: {
      auto pReset = SimCall(&PlexomSim_Reset, "PlexomSim_Reset");
      if (pReset == nullptr) return -1;
      pReset();
      return 0;
    }
    case Op::kSimNotify: {
      auto pNotify = SimCall(&PlexomSim_Notify, "PlexomSim_Notify");
      if (pNotify == nullptr) return -1;
      const Text* t = r.text;
      // Lengths travel beside the pointers, and a null text's -1 is passed as 0.
      return pNotify(static_cast<int>(a[0]), TextArg(0), t[0].nLength < 0 ? 0 : t[0].nLength,
                     TextArg(1), t[1].nLength < 0 ? 0 : t[1].nLength, TextArg(2),
                     t[2].nLength < 0 ? 0 : t[2].nLength, static_cast<long>(a[1]),
                     static_cast<long>(a[2]));
    }
    case Op::kSimComplete: {
      auto pComplete = SimCall(&PlexomSim_Complete, "PlexomSim_Complete");
      if (pComplete == nullptr) return -1;
      const Text& t = r.text[0];
      return pComplete(static_cast<unsigned long>(a[0]), static_cast<long>(a[1]),
                       static_cast<long>(a[2]), reinterpret_cast<const unsigned char*>(TextArg(0)),
                       static_cast<unsigned long>(t.nLength < 0 ? 0 : t.nLength));
    }
    case Op::kSimSetFeed: {
      auto pSetFeed = SimCall(&PlexomSim_SetFeed, "PlexomSim_SetFeed");
      if (pSetFeed == nullptr) return -1;
      pSetFeed(static_cast<int>(a[0]));
      return 0;
    }
    case Op::kSimSinkCount: {
      auto pSinkCount = SimCall(&PlexomSim_SinkCount, "PlexomSim_SinkCount");
      return pSinkCount == nullptr ? -1 : pSinkCount();
    }
    case Op::kSimSetAutoAnswer: {
      auto pSetAuto = SimCall(&PlexomSim_SetAutoAnswer, "PlexomSim_SetAutoAnswer");
      if (pSetAuto == nullptr) return -1;
      pSetAuto(static_cast<int>(a[0]));
      return 0;
    }
    case Op::kSimSetAnswerInExecReq: {
      auto pSetInExecReq = SimCall(&PlexomSim_SetAnswerInExecReq, "PlexomSim_SetAnswerInExecReq");
      if (pSetInExecReq == nullptr) return -1;
      pSetInExecReq(static_cast<int>(a[0]));
      return 0;
    }
    // This and kSimQueryLoop run their whole loop within one request, so a count that takes longer
    // than the client's kAnswerTimeoutMs gets this process ended.
    case Op::kSimFeed:
      return Feed(a[0] != 0, a[1], reinterpret_cast<HWND>(static_cast<intptr_t>(a[2])));
    case Op::kSimQueryLoop:
      return QueryLoop(static_cast<int32_t>(a[0]), a[1]);
    default:
      return -1;
  }
}

int64_t CHostRequests::Feed(bool bNotify, int64_t nCount, HWND hWnd) noexcept {
  auto pNotify = SimCall(&PlexomSim_Notify, "PlexomSim_Notify");
  if (pNotify == nullptr) return -1;
  for (int64_t i = 0; i < nCount; ++i) {
    if (bNotify) {
      // 5 and 8 are the text lengths without the NUL. The loop index makes each notification
      // differ, and the first nonzero result stops the run.
      if (pNotify(1, "IDENT", 5, "SOME-KEY", 8, nullptr, 0, static_cast<long>(i), 0) != 0)
        return -1;
    } else {
      pNotify(NORLEN_SLOT_KEEP_ALIVE, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
      // Posting does not wait for the window, but it fails when the window is gone or its queue is
      // full, which ends the run.
      if (!PostMessageA(hWnd, WM_QZNOTIFY, 1, 0)) return -1;
    }
  }
  return 0;
}

// Times nCount full rounds of query, fetch, copy and release, and returns the total in
// nanoseconds, not the average, or -1 at the first failure.
int64_t CHostRequests::QueryLoop(int32_t nRecCount, int64_t nCount) noexcept {
  MSGParamQuery param{};
  // The 5 here and the 6 below include the terminating NUL.
  std::memcpy(param.BID, "DEMO", 5);
  std::memcpy(param.Key, "ALPHA", 6);
  param.TradeDate = 20261222;
  param.ResetSeed = 1;
  param.RecCount = nRecCount;
  std::vector<unsigned char> records;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int64_t i = 0; i < nCount; ++i) {
    unsigned long cookie = 0;
    IMSGData* pData = nullptr;
    if (!QZMQuery(&param, &cookie) || !QZMGetInterfaceQuery(cookie, &pData)) return -1;
    const auto nSize = static_cast<unsigned long>(pData->GetRecSize() * pData->GetCount());
    // The buffer only grows, so rounds of equal size allocate just once and the later ones time
    // the library's work.
    if (records.size() < nSize) records.resize(nSize);
    if (!pData->GetRecords(records.data(), nSize) || !QZMRelease(cookie)) return -1;
  }
  QueryPerformanceCounter(&end);
  // Multiplied before dividing to keep the fraction: at 10 MHz, 25 ticks give 2500 ns. The product
  // fits up to about 9.2 billion ticks, some 15 minutes at that rate.
  return (end.QuadPart - start.QuadPart) * 1000000000 / frequency.QuadPart;
}

}  // namespace bridge
