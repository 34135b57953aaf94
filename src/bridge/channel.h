// The section that the 64-bit library shares with norlen-host, the 32-bit process that serves
// it: the 32-bit library's notification ring, and one request and its answer at a time. The
// 64-bit side writes a request and sets the request event; the host carries it out, writes the
// answer and sets the answer event. The same bytes in both processes: fixed-width fields only.
#ifndef NORLEN_BRIDGE_CHANNEL_H_
#define NORLEN_BRIDGE_CHANNEL_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "notify/shared_ring.h"

namespace bridge {

constexpr uint32_t kMagic = 0x424C524Eu;  // "NRLB"
constexpr uint32_t kVersion = 1;

// What a request asks; the host carries out the export of the same name on the 32-bit library,
// or, for the simulator's controls, the stand-in messaging library's call (refused, with result
// -1, where the messaging library is the maker's own).
enum class Op : uint32_t {
  kInit = 1,
  kFini,
  kCheckConnect,
  kTextLength,
  kTakeText,
  kStats,
  kConnect,
  kDisconnect,
  kAddMsg,
  kRemoveMsg,
  kClearBuffer,
  kUpdateData,
  kGetSymbol,
  kReleaseSymbol,
  kSymbolCount,
  kSymbolResetSeed,
  kSymbolHeader,
  kSymbolData,
  kQuery,
  kCancel,
  kGetInterfaceQuery,  // the log line, then the answer as QZMGetQueryInfo and its records give it
  kRelease,
  kQueryInfo,
  kQueryRecords,
  kSimReset,
  kSimNotify,
  kSimComplete,
  kSimSetFeed,
  kSimSinkCount,
  kSimSetAutoAnswer,
  kSimSetAnswerInExecReq,
  // Benchmark aids, with the stand-in: nArg[1] times, either the stand-in's keep-alive (no
  // record, no post) and a bare post of WM_QZNOTIFY to the window nArg[2] (nArg[0] 0), or the
  // stand-in's notification of slot 1, which the library records and posts (nArg[0] 1).
  kSimFeed,
  // Benchmark aid, with the stand-in answering in ExecReq: nArg[1] times a query of nArg[0]
  // records as a 32-bit client of the library makes it (query, IMSGData, its records,
  // release); the result is the time taken, in nanoseconds.
  kSimQueryLoop,
};

constexpr int kTexts = 3;
constexpr int kArgs = 6;

// A text argument: at nOffset in the data area, nLength bytes and a NUL; nLength -1 for a null
// pointer.
struct Text {
  uint32_t nOffset;
  int32_t nLength;
};

struct Request {
  uint32_t nOp;
  uint32_t
      nSerial;  // echoed in the answer: an answer to an earlier, abandoned request is told apart
  int64_t nArg[kArgs];
  Text text[kTexts];
  uint32_t nData;  // bytes of the data area that the request uses (its texts and blobs)
  uint32_t nReserved;
};

struct Answer {
  uint32_t nSerial;
  uint32_t nData;  // bytes of the data area that the answer fills
  int64_t nResult;
  int64_t nOut[kArgs];
};

struct Header {
  uint32_t nMagic;
  uint32_t nVersion;
  uint32_t nHostPid;
  // Set by the host once it has mapped the section and attached the ring; then the answer
  // event is set for the first time.
  std::atomic<uint32_t> bHostReady;
  // Set by the 64-bit side when it is unloaded while its process lives on: the host then stops
  // the library and ends.
  std::atomic<uint32_t> bClientGone;
  uint32_t nDataCapacity;
  // The client's executable, NUL-terminated: the host's library writes its log beside it.
  char szClientModule[260];
  Request request;
  Answer answer;
};

// The section: the header, the ring at a 64-byte boundary, then the data area.
constexpr std::size_t kRingOffset = (sizeof(Header) + 63) / 64 * 64;
constexpr std::size_t kDataOffset = (kRingOffset + sizeof(NorlenSharedRing) + 63) / 64 * 64;
// Enough for the records of a query's answer of the largest size the parser keeps.
constexpr uint32_t kDataCapacity = 32u << 20;
constexpr std::size_t kSectionSize = kDataOffset + kDataCapacity;

static_assert(sizeof(Request) == 8 + 8 * kArgs + 8 * kTexts + 8, "a request has no padding");
static_assert(sizeof(Answer) == 16 + 8 * kArgs, "an answer has no padding");
static_assert(offsetof(Header, request) == 288 &&
                  sizeof(Header) == 288 + sizeof(Request) + sizeof(Answer),
              "the header is laid out alike in both processes");

inline Header* HeaderOf(void* pView) noexcept { return static_cast<Header*>(pView); }
inline NorlenSharedRing* RingOf(void* pView) noexcept {
  return reinterpret_cast<NorlenSharedRing*>(static_cast<unsigned char*>(pView) + kRingOffset);
}
inline unsigned char* DataOf(void* pView) noexcept {
  return static_cast<unsigned char*>(pView) + kDataOffset;
}

}  // namespace bridge

#endif  // NORLEN_BRIDGE_CHANNEL_H_
