// The simulator's control interface. No call lets an exception out: one that runs out of
// memory does nothing and returns its failure value.
#include "plexom_sim.h"

#include "engine.h"
#include "platform/afx/except.h"

namespace {

// Runs fn on the engine; nFailure when the engine or the call runs out of memory.
template <class Result, class Fn>
Result Guarded(Result nFailure, Fn fn) noexcept {
  // Engine::Get() stands inside the try so that what it throws is caught as well. The framework
  // throws CException by pointer, so the handler releases it with Delete(); the second handler
  // takes everything else, since fn may fail in other ways than running out of memory.
  try {
    return fn(plexom::Engine::Get());
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return nFailure;
}

// Gives calls without a result the same protection: the dummy 0 satisfies Guarded's Result and is
// dropped.
template <class Fn>
void GuardedVoid(Fn fn) noexcept {
  Guarded(0, [&](plexom::Engine& engine) {
    fn(engine);
    return 0;
  });
}

// A text of exactly nLength bytes; null or a negative length gives an empty one.
CString Text(const char* p, int nLength) {
  // The length is passed on, so a zero byte inside the text does not end it.
  return p != nullptr && nLength > 0 ? CString(p, nLength) : CString();
}

}  // namespace

extern "C" {

void PLEXOM_SIM_CALL PlexomSim_Reset(void) {
  GuardedVoid([](plexom::Engine& engine) { engine.Reset(); });
}

void PLEXOM_SIM_CALL PlexomSim_SetStatus(const char* op, long status) {
  GuardedVoid([&](plexom::Engine& engine) { engine.SetStatus(op, status); });
}

void PLEXOM_SIM_CALL PlexomSim_SetThrow(const char* op, int kind) {
  GuardedVoid([&](plexom::Engine& engine) { engine.SetThrow(op, kind); });
}

long PLEXOM_SIM_CALL PlexomSim_CallCount(const char* op) {
  // The type of the failure value sets Guarded's Result: 0L keeps the count a long, where a plain
  // 0 would convert it to int.
  return Guarded(0L, [&](plexom::Engine& engine) { return engine.CallCount(op); });
}

int PLEXOM_SIM_CALL PlexomSim_SinkCount(void) {
  return Guarded(0, [](plexom::Engine& engine) { return engine.SinkCount(); });
}

long PLEXOM_SIM_CALL PlexomSim_Notify(int slot, const char* t1, int n1, const char* t2, int n2,
                                      const char* t3, int n3, long i1, long i2) {
  // Refused before the engine is touched. The answer slot is excluded because this signature has
  // no status, cookie or block; PlexomSim_Complete makes that call.
  if (slot < 0 || slot >= plexom::kSlotCount || slot == plexom::kSlotReqNotify) return -1;
  return Guarded(-1L, [&](plexom::Engine& engine) {
    // SinkCall holds pointers to the texts, so they are named locals that live until CallLatest
    // has returned; temporaries would be gone by then.
    const CString text1 = Text(t1, n1);
    const CString text2 = Text(t2, n2);
    const CString text3 = Text(t3, n3);
    plexom::SinkCall call;
    call.nSlot = slot;
    call.pText[0] = &text1;
    call.pText[1] = &text2;
    call.pText[2] = &text3;
    call.nInt[0] = i1;
    call.nInt[1] = i2;
    return engine.CallLatest(call);
  });
}

long PLEXOM_SIM_CALL PlexomSim_Complete(unsigned long cookie, long status, long value,
                                        const unsigned char* data, unsigned long length) {
  // Fills only the answer's fields and leaves the texts of SinkCall at their initial values. The
  // block is passed by pointer and not copied here, so data must stay readable for length bytes
  // until the call returns.
  return Guarded(-1L, [&](plexom::Engine& engine) {
    plexom::SinkCall call;
    call.nSlot = plexom::kSlotReqNotify;
    call.nStatus = status;
    call.dwCookie = cookie;
    call.nValue = value;
    // The sink only reads the block; the interface just does not say so.
    call.pData = const_cast<unsigned char*>(data);
    call.nLength = length;
    return engine.CallLatest(call);
  });
}

int PLEXOM_SIM_CALL PlexomSim_LastRequest(char* buffer, int size, unsigned long* cookie) {
  return Guarded(-1,
                 [&](plexom::Engine& engine) { return engine.LastRequest(buffer, size, cookie); });
}

int PLEXOM_SIM_CALL PlexomSim_LastRequestParam(int index, char* buffer, int size) {
  return Guarded(
      -1, [&](plexom::Engine& engine) { return engine.LastRequestParam(index, buffer, size); });
}

int PLEXOM_SIM_CALL PlexomSim_LastRequestCommand(void) {
  return Guarded(-1, [](plexom::Engine& engine) { return engine.LastRequestCommand(); });
}

void PLEXOM_SIM_CALL PlexomSim_SetFeed(int on) {
  // Any value but 0 switches the feed on, negative ones included.
  GuardedVoid([&](plexom::Engine& engine) { engine.SetFeed(on != 0); });
}

int PLEXOM_SIM_CALL PlexomSim_Symbols(char* buffer, int size) {
  return Guarded(0, [&](plexom::Engine& engine) { return engine.Symbols(buffer, size); });
}

int PLEXOM_SIM_CALL PlexomSim_LastArgs(const char* op, char* id, int idSize, char* key, int keySize,
                                       long* mode) {
  // A call that throws gives 0 here, as in PlexomSim_Symbols, while the request readers above give
  // -1.
  return Guarded(0, [&](plexom::Engine& engine) {
    return engine.LastArgs(op, id, idSize, key, keySize, mode);
  });
}

void PLEXOM_SIM_CALL PlexomSim_SetAutoAnswer(int on) {
  GuardedVoid([&](plexom::Engine& engine) { engine.SetAutoAnswer(on != 0); });
}

void PLEXOM_SIM_CALL PlexomSim_SetAnswerInExecReq(int on) {
  GuardedVoid([&](plexom::Engine& engine) { engine.SetAnswerInExecReq(on != 0); });
}

void PLEXOM_SIM_CALL PlexomSim_SetAnswerDelay(long ms) {
  GuardedVoid([&](plexom::Engine& engine) { engine.SetAnswerDelay(ms); });
}

}  // extern "C"
