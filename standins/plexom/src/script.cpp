/*
 * Keeps one entry per operation, indexed by the value of Op, with what was scripted (status, throw
 * kind) beside what was observed (call count, last arguments). The class only stores: raising the
 * scripted exception is left to the code that asks ThrowKindOf, and Outcome picks between the
 * scripted status and the natural one.
 */
#include "script.h"

#include <cstring>

namespace plexom {

namespace {

// In the order of Op, since OpFromName casts the index of the match to Op; the assertion below
// checks the number of names, not their order.
const char* const kOpNames[] = {
    "Load",          "AddNotifyInProc", "RemoveNotifyInProc", "MsgConnect", "AddMsg",
    "MsgDisconnect", "RemoveMsg",       "ClearBuffer",        "UpdateData", "GetSymbol",
    "ExecReq",       "CancelReq",       "ReleaseReq",         "GetCount",   "GetResetSeed",
    "GetHeader",     "GetData",         "SinkExceptions"};
static_assert(sizeof(kOpNames) / sizeof(kOpNames[0]) == static_cast<int>(Op::kCount),
              "one name per operation");

}  // namespace

bool OpFromName(const char* pszName, Op* pOp) noexcept {
  if (pszName == nullptr) return false;
  for (int i = 0; i < static_cast<int>(Op::kCount); ++i) {
    if (std::strcmp(pszName, kOpNames[i]) == 0) {
      *pOp = static_cast<Op>(i);
      return true;
    }
  }
  return false;
}

// Also gives the entries their first values: the constructor calls it, and the plain fields of
// Entry have no initialisers.
void Script::Reset() noexcept {
  for (Entry& entry : m_entries) {
    entry.bScripted = false;
    entry.nStatus = 0;
    entry.nCalls = 0;
    entry.lastId.clear();
    entry.lastKey.clear();
    entry.nLastMode = 0;
    entry.nThrowKind = kNoThrow;
  }
}

void Script::SetThrow(Op op, int nKind) noexcept {
  if (op == Op::kSinkExceptions) return;
  m_entries[Index(op)].nThrowKind = nKind;
}

void Script::SetStatus(Op op, long nStatus) noexcept {
  if (op == Op::kSinkExceptions) return;
  // A separate flag, so that a scripted status of 0 still overrides the natural one.
  m_entries[Index(op)].bScripted = true;
  m_entries[Index(op)].nStatus = nStatus;
}

bool Script::Scripted(Op op, long* pStatus) const noexcept {
  if (!m_entries[Index(op)].bScripted) return false;
  *pStatus = m_entries[Index(op)].nStatus;
  return true;
}

long Script::Outcome(Op op, long nNatural) const noexcept {
  long nStatus = 0;
  return Scripted(op, &nStatus) ? nStatus : nNatural;
}

void Script::Count(Op op) noexcept { ++m_entries[Index(op)].nCalls; }

long Script::CallCount(Op op) const noexcept { return m_entries[Index(op)].nCalls; }

void Script::SetLastArgs(Op op, const std::string& id, const std::string& key, long nMode) {
  Entry& entry = m_entries[Index(op)];
  entry.lastId = id;
  entry.lastKey = key;
  entry.nLastMode = nMode;
}

}  // namespace plexom
