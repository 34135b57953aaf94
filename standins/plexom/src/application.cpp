// CCApplication: every operation goes to the process's one engine. Nothing throws back into the
// caller unless a test scripted it (ThrowIfScripted): a failure for want of memory is the
// status -9.
#include <memory>
#include <string>

#include "engine.h"
#include "platform/afx/except.h"
#include "plexom.h"

namespace {

constexpr long kStatusNoMemory = -9;

std::string Bytes(const CString& text) {
  return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// The engine that pImpl holds, or the process's engine when the constructor could not reach
// it. Throws CMemoryException* or std::bad_alloc when there is none.
plexom::Engine& EngineOf(void* pImpl) {
  return pImpl != nullptr ? *static_cast<plexom::Engine*>(pImpl) : plexom::Engine::Get();
}

// Runs fn on the engine, turning any exception into the out-of-memory status.
template <class Fn>
long Guarded(void* pImpl, Fn fn) noexcept {
  try {
    return fn(EngineOf(pImpl));
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return kStatusNoMemory;
}

// The engine, or null when it cannot be made now.
void* TryEngine() noexcept {
  try {
    return &plexom::Engine::Get();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

// Every application object refers to the one engine: all connections share it.
CCApplication::CCApplication() : m_pImpl(TryEngine()) {}

// Unregisters nothing: the caller removes its sinks first.
CCApplication::~CCApplication() = default;

long CCApplication::Load() {
  plexom::ThrowIfScripted(plexom::Op::kLoad);
  return Guarded(m_pImpl, [](plexom::Engine& engine) { return engine.Load(); });
}

long CCApplication::AddNotifyInProc(IIQZMsgNotify* pSink, long* pId) {
  plexom::ThrowIfScripted(plexom::Op::kAddNotifyInProc);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) { return engine.AddSink(pSink, pId); });
}

long CCApplication::RemoveNotifyInProc(long id) {
  plexom::ThrowIfScripted(plexom::Op::kRemoveNotifyInProc);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) { return engine.RemoveSink(id); });
}

long CCApplication::MsgConnect(const CString& id, short mode) {
  plexom::ThrowIfScripted(plexom::Op::kMsgConnect);
  return Guarded(m_pImpl,
                 [&](plexom::Engine& engine) { return engine.MsgConnect(Bytes(id), mode); });
}

long CCApplication::AddMsg(const CString& id, const CString& key, short mode) {
  plexom::ThrowIfScripted(plexom::Op::kAddMsg);
  return Guarded(
      m_pImpl, [&](plexom::Engine& engine) { return engine.AddMsg(Bytes(id), Bytes(key), mode); });
}

long CCApplication::MsgDisconnect(const CString& id) {
  plexom::ThrowIfScripted(plexom::Op::kMsgDisconnect);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) { return engine.MsgDisconnect(Bytes(id)); });
}

long CCApplication::RemoveMsg(const CString& id, const CString& key) {
  plexom::ThrowIfScripted(plexom::Op::kRemoveMsg);
  return Guarded(m_pImpl,
                 [&](plexom::Engine& engine) { return engine.RemoveMsg(Bytes(id), Bytes(key)); });
}

long CCApplication::ClearBuffer(const CString& id, const CString& key) {
  plexom::ThrowIfScripted(plexom::Op::kClearBuffer);
  return Guarded(m_pImpl,
                 [&](plexom::Engine& engine) { return engine.ClearBuffer(Bytes(id), Bytes(key)); });
}

long CCApplication::UpdateData(const CString& id, const CString& key) {
  plexom::ThrowIfScripted(plexom::Op::kUpdateData);
  return Guarded(m_pImpl,
                 [&](plexom::Engine& engine) { return engine.UpdateData(Bytes(id), Bytes(key)); });
}

long CCApplication::GetSymbol(const CString& id, const CString& key, CCMsgSymbol** pp) {
  plexom::ThrowIfScripted(plexom::Op::kGetSymbol);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) {
    if (pp == nullptr) return -1L;
    std::unique_ptr<plexom::SnapshotData> pData;
    const long nStatus = engine.GetSymbol(Bytes(id), Bytes(key), &pData);
    if (pData != nullptr) {
      // Plain new: the caller frees it with delete, on the heap all modules share.
      *pp = new CCMsgSymbol(pData.get());
      pData.release();
    }
    return nStatus;
  });
}

long CCApplication::ExecReq(const CString& request, unsigned long cookie) {
  plexom::ThrowIfScripted(plexom::Op::kExecReq);
  return Guarded(m_pImpl,
                 [&](plexom::Engine& engine) { return engine.ExecReq(Bytes(request), cookie); });
}

long CCApplication::CancelReq(unsigned long cookie) {
  plexom::ThrowIfScripted(plexom::Op::kCancelReq);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) { return engine.CancelReq(cookie); });
}

long CCApplication::ReleaseReq(unsigned long cookie) {
  plexom::ThrowIfScripted(plexom::Op::kReleaseReq);
  return Guarded(m_pImpl, [&](plexom::Engine& engine) { return engine.ReleaseReq(cookie); });
}
