// The plain C functions of plexom_core.h: each hands its call to the engine's own CCApplication
// or CCMsgSymbol, so the library built by another compiler shares every rule of this one.
#include <map>
#include <memory>
#include <mutex>

#include "callback_sink.h"
#include "platform/afx/except.h"
#include "plexom.h"
#include "plexom_core.h"
#include "engine.h"

namespace {

constexpr long kStatusNoMemory = -9;

// The casts undo a plain conversion to void*, so the handle must be exactly the pointer that
// PlexomCore_NewApplication or PlexomCore_GetSymbol gave out.
CCApplication* App(void* pApp) { return static_cast<CCApplication*>(pApp); }
CCMsgSymbol* Symbol(void* pSymbol) { return static_cast<CCMsgSymbol*>(pSymbol); }

// Copies the bytes, so the caller's buffer need only last for the call. Null or a length of 0 or
// less gives the empty text. The copy can throw, which is why callers build their texts inside
// Guarded.
CString Text(PlexomCoreText text) {
  return text.pch != nullptr && text.nLength > 0 ? CString(text.pch, text.nLength) : CString();
}

// Runs fn; an exception (no memory for a text, or one the member threw) is the out-of-memory
// status.
template <class Fn>
long Guarded(Fn fn) noexcept {
  try {
    return fn();
  } catch (CException* e) {
    // MFC exceptions are thrown by pointer, so the catcher has to free them; the catch-all below
    // could not.
    e->Delete();
  } catch (...) {
  }
  return kStatusNoMemory;
}

// The callback sinks by registration number, from their registration until their removal.
struct CallbackSinks {
  // Guards byId alone. The engine is called without it, so a callback that adds or removes a sink
  // does not block on this mutex.
  std::mutex mutex;
  std::map<long, std::unique_ptr<plexom::CallbackSink>> byId;
};

CallbackSinks& Sinks() {
  static CallbackSinks s_sinks;
  return s_sinks;
}

}  // namespace

extern "C" {

// A failed construction comes back as null, since no exception may leave a C function.
void* PLEXOM_CORE_CALL PlexomCore_NewApplication(void) {
  try {
    return new CCApplication;
  } catch (...) {
    return nullptr;
  }
}

void PLEXOM_CORE_CALL PlexomCore_DeleteApplication(void* pApp) { delete App(pApp); }

long PLEXOM_CORE_CALL PlexomCore_Load(void* pApp) {
  return Guarded([&] { return App(pApp)->Load(); });
}

long PLEXOM_CORE_CALL PlexomCore_AddNotifyInProc(void* pApp, const PlexomCoreSink* pSink,
                                                 long* pId) {
  return Guarded([&] {
    // With either pointer null no sink is built; the engine gets a null sink and decides the
    // status itself.
    if (pSink == nullptr || pId == nullptr) return App(pApp)->AddNotifyInProc(nullptr, pId);
    // The engine calls the object itself; the table only owns it until its removal.
    auto sink = std::make_unique<plexom::CallbackSink>(*pSink);
    // Calls may arrive as soon as this returns, before the table has the sink; the local pointer
    // keeps it alive meanwhile. On a negative status that pointer deletes it.
    const long nStatus = App(pApp)->AddNotifyInProc(sink.get(), pId);
    if (nStatus < 0) return nStatus;
    try {
      CallbackSinks& sinks = Sinks();
      std::lock_guard<std::mutex> lock(sinks.mutex);
      // If the map cannot grow, the move has not happened yet: sink still owns the object while
      // the handler below unregisters it. By then the lock has been released.
      sinks.byId[*pId] = std::move(sink);
    } catch (...) {
      App(pApp)->RemoveNotifyInProc(*pId);  // not kept: no call may reach it once it is gone
      // Guarded turns this into kStatusNoMemory, so the caller sees a failed registration even
      // though *pId was used.
      throw;
    }
    return nStatus;
  });
}

long PLEXOM_CORE_CALL PlexomCore_RemoveNotifyInProc(void* pApp, long nId) {
  return Guarded([&] {
    // The engine lets go of the sink before the table does; the other order would delete an object
    // it could still call. The table is searched whatever the status, and an unknown number
    // changes nothing there.
    const long nStatus = App(pApp)->RemoveNotifyInProc(nId);
    // Deleted once no call into it is under way, and after the lock.
    std::unique_ptr<plexom::CallbackSink> removed;
    CallbackSinks& sinks = Sinks();
    // Locals are destroyed in reverse order, so this lock, declared after removed, is released
    // before the sink is deleted.
    std::lock_guard<std::mutex> lock(sinks.mutex);
    auto it = sinks.byId.find(nId);
    if (it != sinks.byId.end()) {
      removed = std::move(it->second);
      sinks.byId.erase(it);
    }
    return nStatus;
  });
}

long PLEXOM_CORE_CALL PlexomCore_MsgConnect(void* pApp, PlexomCoreText id, short nMode) {
  return Guarded([&] { return App(pApp)->MsgConnect(Text(id), nMode); });
}

long PLEXOM_CORE_CALL PlexomCore_AddMsg(void* pApp, PlexomCoreText id, PlexomCoreText key,
                                        short nMode) {
  return Guarded([&] { return App(pApp)->AddMsg(Text(id), Text(key), nMode); });
}

long PLEXOM_CORE_CALL PlexomCore_MsgDisconnect(void* pApp, PlexomCoreText id) {
  return Guarded([&] { return App(pApp)->MsgDisconnect(Text(id)); });
}

long PLEXOM_CORE_CALL PlexomCore_RemoveMsg(void* pApp, PlexomCoreText id, PlexomCoreText key) {
  return Guarded([&] { return App(pApp)->RemoveMsg(Text(id), Text(key)); });
}

long PLEXOM_CORE_CALL PlexomCore_ClearBuffer(void* pApp, PlexomCoreText id, PlexomCoreText key) {
  return Guarded([&] { return App(pApp)->ClearBuffer(Text(id), Text(key)); });
}

long PLEXOM_CORE_CALL PlexomCore_UpdateData(void* pApp, PlexomCoreText id, PlexomCoreText key) {
  return Guarded([&] { return App(pApp)->UpdateData(Text(id), Text(key)); });
}

// On return the caller owns *ppSymbol and gives it back through PlexomCore_DeleteSymbol. If an
// exception became the status, *ppSymbol was not written.
long PLEXOM_CORE_CALL PlexomCore_GetSymbol(void* pApp, PlexomCoreText id, PlexomCoreText key,
                                           void** ppSymbol) {
  return Guarded([&] {
    // Starts as null so that a call that sets no symbol hands out null, not a stray pointer.
    CCMsgSymbol* pSymbol = nullptr;
    const long nStatus = App(pApp)->GetSymbol(Text(id), Text(key), &pSymbol);
    if (ppSymbol != nullptr) {
      *ppSymbol = pSymbol;
    } else {
      // Nobody took the symbol, so it is freed here; deleting null does nothing.
      delete pSymbol;
    }
    return nStatus;
  });
}

long PLEXOM_CORE_CALL PlexomCore_ExecReq(void* pApp, PlexomCoreText request,
                                         unsigned long dwCookie) {
  return Guarded([&] { return App(pApp)->ExecReq(Text(request), dwCookie); });
}

long PLEXOM_CORE_CALL PlexomCore_CancelReq(void* pApp, unsigned long dwCookie) {
  return Guarded([&] { return App(pApp)->CancelReq(dwCookie); });
}

long PLEXOM_CORE_CALL PlexomCore_ReleaseReq(void* pApp, unsigned long dwCookie) {
  return Guarded([&] { return App(pApp)->ReleaseReq(dwCookie); });
}

long PLEXOM_CORE_CALL PlexomCore_GetCount(void* pSymbol, long* pCount) {
  return Guarded([&] { return Symbol(pSymbol)->GetCount(pCount); });
}

long PLEXOM_CORE_CALL PlexomCore_GetResetSeed(void* pSymbol, long* pSeed) {
  return Guarded([&] { return Symbol(pSymbol)->GetResetSeed(pSeed); });
}

long PLEXOM_CORE_CALL PlexomCore_GetHeader(void* pSymbol, MsgHeader* pHeader) {
  return Guarded([&] { return Symbol(pSymbol)->GetHeader(pHeader); });
}

long PLEXOM_CORE_CALL PlexomCore_GetData(void* pSymbol, long nFirst, long nCount, long* pRecSize,
                                         long* pReturned, unsigned char** ppData) {
  return Guarded(
      [&] { return Symbol(pSymbol)->GetData(nFirst, nCount, pRecSize, pReturned, ppData); });
}

// The symbol is deleted on the side that made it, so the other compiler's library never applies
// its own delete to it.
void PLEXOM_CORE_CALL PlexomCore_DeleteSymbol(void* pSymbol) { delete Symbol(pSymbol); }

int PLEXOM_CORE_CALL PlexomCore_ThrowKind(const char* pszOp) {
  plexom::Op op;
  // An unknown name counts as an operation that does not throw; op is read only after the lookup
  // succeeded.
  if (!plexom::OpFromName(pszOp, &op)) return plexom::kNoThrow;
  try {
    return plexom::Engine::Get().ThrowKindOf(op);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // The result is a kind, not a status, so a failure here gives kNoThrow where Guarded would give
  // -9.
  return plexom::kNoThrow;
}

}  // extern "C"
