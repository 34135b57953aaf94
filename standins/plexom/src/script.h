// What tests script and read back: a status per operation, call counters and the last
// arguments of each operation. Not thread-safe: the engine guards it with its lock.
#ifndef PLEXOM_SCRIPT_H_
#define PLEXOM_SCRIPT_H_

#include <string>

namespace plexom {

enum class Op : int {
  kLoad,
  kAddNotifyInProc,
  kRemoveNotifyInProc,
  kMsgConnect,
  kAddMsg,
  kMsgDisconnect,
  kRemoveMsg,
  kClearBuffer,
  kUpdateData,
  kGetSymbol,
  kExecReq,
  kCancelReq,
  kReleaseReq,
  kGetCount,
  kGetResetSeed,
  kGetHeader,
  kGetData,
  kSinkExceptions,  // a counter only: sink calls that threw
  kCount
};

// The operation of that name (the names are the member names, and "SinkExceptions"); false
// for an unknown or null name.
bool OpFromName(const char* pszName, Op* pOp) noexcept;

// What a scripted operation throws (the kind values of PlexomSim_SetThrow).
enum ThrowKind : int {
  kNoThrow = 0,
  kThrowFramework = 1,  // CMemoryException*, as the framework's allocations throw
  kThrowForeign = 2,    // reserved: an exception of the other compiler's C++ runtime
  kThrowStandard = 3,   // std::runtime_error
};

class Script {
 public:
  Script() noexcept { Reset(); }

  // Forgets every status, counter and last argument.
  void Reset() noexcept;

  // From now on op returns nStatus. The counter-only entry cannot be scripted.
  void SetStatus(Op op, long nStatus) noexcept;
  // The scripted status of op, or false when none is set.
  bool Scripted(Op op, long* pStatus) const noexcept;
  // The scripted status when set, else nNatural.
  long Outcome(Op op, long nNatural) const noexcept;

  // From now on op throws an exception of kind nKind (ThrowKind; kNoThrow stops it).
  void SetThrow(Op op, int nKind) noexcept;
  int ThrowKindOf(Op op) const noexcept { return m_entries[Index(op)].nThrowKind; }

  void Count(Op op) noexcept;
  long CallCount(Op op) const noexcept;

  // Records the last identifier, key and mode op received. Throws std::bad_alloc.
  void SetLastArgs(Op op, const std::string& id, const std::string& key, long nMode);
  const std::string& LastId(Op op) const noexcept { return m_entries[Index(op)].lastId; }
  const std::string& LastKey(Op op) const noexcept { return m_entries[Index(op)].lastKey; }
  long LastMode(Op op) const noexcept { return m_entries[Index(op)].nLastMode; }

 private:
  struct Entry {
    bool bScripted;
    long nStatus;
    long nCalls;
    std::string lastId;
    std::string lastKey;
    long nLastMode;
    int nThrowKind;
  };
  static int Index(Op op) noexcept { return static_cast<int>(op); }

  Entry m_entries[static_cast<int>(Op::kCount)];
};

}  // namespace plexom

#endif  // PLEXOM_SCRIPT_H_
