// CCApplication built the maker's way: every operation takes the texts handed in by MFC's rules
// and hands plain bytes to the engine's C functions. Only a scripted failure throws (first,
// before anything is done); otherwise a failure for want of memory is the status -9.
#include "connection.h"
#include "foreign_throw.h"
#include "plexom.h"
#include "plexom_core.h"
#include "sink_calls.h"

using plexom_msvc::CConnection;
using plexom_msvc::CTakenText;
using plexom_msvc::ThrowIfScripted;

namespace {

constexpr long kStatusNoMemory = -9;

CConnection* Connection(void* pImpl) { return static_cast<CConnection*>(pImpl); }

// Runs fn on the connection; -9 without one, or when a text cannot be copied.
template <class Fn>
long Guarded(void* pImpl, Fn fn) {
  // Null when the constructor could not get a connection; an operation that is not scripted to
  // throw then ends here with -9.
  if (pImpl == nullptr) return kStatusNoMemory;
  try {
    // Whatever fn throws, such as a failed copy in CTakenText, is swallowed below and becomes -9,
    // so fn must undo its own partial work before letting an exception out.
    return fn(Connection(pImpl));
  } catch (...) {
  }
  return kStatusNoMemory;
}

}  // namespace

// New returns null instead of throwing, so construction succeeds even without an engine connection
// and the failure shows up as the status of later operations.
CCApplication::CCApplication() : m_pImpl(CConnection::New()) {}

// m_pImpl is cast back from void* so that delete runs ~CConnection, which ends the engine's
// application; deleting null does nothing.
CCApplication::~CCApplication() { delete Connection(m_pImpl); }

long CCApplication::Load() {
  // Stands outside Guarded, here and in the other operations: inside it the scripted exception
  // would be caught and turned into -9.
  ThrowIfScripted("Load");
  return Guarded(m_pImpl,
                 [](CConnection* pConnection) { return PlexomCore_Load(pConnection->Core()); });
}

long CCApplication::AddNotifyInProc(IIQZMsgNotify* pSink, long* pId) {
  ThrowIfScripted("AddNotifyInProc");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    // The sink travels as a void* and CallSink casts it back to IIQZMsgNotify*, so exactly that
    // pointer type must go in.
    const PlexomCoreSink table = {plexom_msvc::CallSink, pSink};
    // A null sink becomes a null table, so that the engine gets no table whose context CallSink
    // could not call through.
    return PlexomCore_AddNotifyInProc(pConnection->Core(), pSink != nullptr ? &table : nullptr,
                                      pId);
  });
}

long CCApplication::RemoveNotifyInProc(long id) {
  ThrowIfScripted("RemoveNotifyInProc");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    return PlexomCore_RemoveNotifyInProc(pConnection->Core(), id);
  });
}

long CCApplication::MsgConnect(const CString& id, short mode) {
  ThrowIfScripted("MsgConnect");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    // A named local, because Bytes() points into its copy, which must live until the engine call
    // has returned.
    const CTakenText takenId(pConnection, id);
    return PlexomCore_MsgConnect(pConnection->Core(), takenId.Bytes(), mode);
  });
}

long CCApplication::AddMsg(const CString& id, const CString& key, short mode) {
  ThrowIfScripted("AddMsg");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    // Taking id before key means this call leaves the key as the connection's kept text, since
    // each CTakenText replaces the one before.
    const CTakenText takenId(pConnection, id);
    const CTakenText takenKey(pConnection, key);
    return PlexomCore_AddMsg(pConnection->Core(), takenId.Bytes(), takenKey.Bytes(), mode);
  });
}

long CCApplication::MsgDisconnect(const CString& id) {
  ThrowIfScripted("MsgDisconnect");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    const CTakenText takenId(pConnection, id);
    return PlexomCore_MsgDisconnect(pConnection->Core(), takenId.Bytes());
  });
}

long CCApplication::RemoveMsg(const CString& id, const CString& key) {
  ThrowIfScripted("RemoveMsg");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    const CTakenText takenId(pConnection, id);
    const CTakenText takenKey(pConnection, key);
    return PlexomCore_RemoveMsg(pConnection->Core(), takenId.Bytes(), takenKey.Bytes());
  });
}

long CCApplication::ClearBuffer(const CString& id, const CString& key) {
  ThrowIfScripted("ClearBuffer");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    const CTakenText takenId(pConnection, id);
    const CTakenText takenKey(pConnection, key);
    return PlexomCore_ClearBuffer(pConnection->Core(), takenId.Bytes(), takenKey.Bytes());
  });
}

long CCApplication::UpdateData(const CString& id, const CString& key) {
  ThrowIfScripted("UpdateData");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    const CTakenText takenId(pConnection, id);
    const CTakenText takenKey(pConnection, key);
    return PlexomCore_UpdateData(pConnection->Core(), takenId.Bytes(), takenKey.Bytes());
  });
}

long CCApplication::GetSymbol(const CString& id, const CString& key, CCMsgSymbol** pp) {
  ThrowIfScripted("GetSymbol");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    // Checked before any text is taken, so the connection's kept text is unchanged. The L suffix
    // makes both returns long, as the lambda's deduced return type requires.
    if (pp == nullptr) return -1L;
    const CTakenText takenId(pConnection, id);
    const CTakenText takenKey(pConnection, key);
    void* pSymbol = nullptr;
    const long nStatus =
        PlexomCore_GetSymbol(pConnection->Core(), takenId.Bytes(), takenKey.Bytes(), &pSymbol);
    // Goes by the handle, not the status: with no handle, *pp is left as the caller had it.
    if (pSymbol != nullptr) {
      try {
        // msvcrt.dll's operator new: the caller's delete frees it on that heap.
        *pp = new CCMsgSymbol(pSymbol);
      } catch (...) {
        // Without the wrapper nothing would own the snapshot. After the rethrow Guarded returns
        // -9, and *pp is unchanged.
        PlexomCore_DeleteSymbol(pSymbol);
        throw;
      }
    }
    return nStatus;
  });
}

long CCApplication::ExecReq(const CString& request, unsigned long cookie) {
  ThrowIfScripted("ExecReq");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    const CTakenText takenRequest(pConnection, request);
    return PlexomCore_ExecReq(pConnection->Core(), takenRequest.Bytes(), cookie);
  });
}

long CCApplication::CancelReq(unsigned long cookie) {
  ThrowIfScripted("CancelReq");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    return PlexomCore_CancelReq(pConnection->Core(), cookie);
  });
}

long CCApplication::ReleaseReq(unsigned long cookie) {
  ThrowIfScripted("ReleaseReq");
  return Guarded(m_pImpl, [&](CConnection* pConnection) {
    return PlexomCore_ReleaseReq(pConnection->Core(), cookie);
  });
}
