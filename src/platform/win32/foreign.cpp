// Stops a C++ exception of the maker's compiler at the call that let it out. Our compiler's
// exceptions do not use the system's frame chain, so a frame of our own is pushed on it (the
// thread's list at fs:[0]) for the call's duration. When the system offers that frame an
// exception of the maker's compiler, its handler lets the system unwind the frames above (the
// library's destructors run), destroys the thrown object as the library's own catch would, and
// jumps back into RunCatchingForeign, which pops the frame and reports the exception.
#include <windows.h>

#include "platform/vendor_call.h"

namespace {

// The maker's compiler raises every C++ exception with this code ("msc" with the error bits).
constexpr DWORD kForeignCxxCode = 0xE06D7363;
// The first parameter of such an exception names the layout of the others.
constexpr ULONG_PTR kForeignMagicFirst = 0x19930520;
constexpr ULONG_PTR kForeignMagicLast = 0x19930522;

// What the maker's compiler passes as the exception's throw information (32-bit layout): the
// thrown object's destructor comes second, null when it has none.
struct ForeignThrowInfo {
  unsigned attributes;
  void* pmfnUnwind;
};

// A frame on the system's chain: the link and handler the system reads, then what the handler
// needs to come back. The system hands the handler the frame's own address.
struct GuardFrame {
  GuardFrame* pNext;
  void* pHandler;
  void* jump[5];  // __builtin_setjmp's buffer
  DWORD dwCode;
};

GuardFrame* ChainHead() noexcept { return reinterpret_cast<GuardFrame*>(__readfsdword(0)); }
void SetChainHead(GuardFrame* pFrame) noexcept {
  __writefsdword(0, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pFrame)));
}

void DestroyThrownObject(const EXCEPTION_RECORD* pRecord) noexcept {
  if (pRecord->NumberParameters < 3) return;
  const ULONG_PTR magic = pRecord->ExceptionInformation[0];
  if (magic < kForeignMagicFirst || magic > kForeignMagicLast) return;
  void* pObject = reinterpret_cast<void*>(pRecord->ExceptionInformation[1]);
  const auto* pInfo = reinterpret_cast<const ForeignThrowInfo*>(pRecord->ExceptionInformation[2]);
  if (pObject == nullptr || pInfo == nullptr || pInfo->pmfnUnwind == nullptr) return;
  using Destructor = void(__attribute__((thiscall))*)(void*);
  reinterpret_cast<Destructor>(pInfo->pmfnUnwind)(pObject);
}

extern "C" EXCEPTION_DISPOSITION __cdecl ForeignHandler(EXCEPTION_RECORD* pRecord,
                                                        void* pEstablisher, CONTEXT* /*pContext*/,
                                                        void* /*pDispatcher*/) {
  if ((pRecord->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
      pRecord->ExceptionCode != kForeignCxxCode) {
    return ExceptionContinueSearch;
  }
  auto* pFrame = static_cast<GuardFrame*>(pEstablisher);
  pFrame->dwCode = pRecord->ExceptionCode;
  // Unwinds every frame above ours and returns here, our frame then at the head of the chain.
  RtlUnwind(pEstablisher, nullptr, pRecord, nullptr);
  DestroyThrownObject(pRecord);
  __builtin_longjmp(pFrame->jump, 1);
}

}  // namespace

__attribute__((noinline)) bool RunCatchingForeign(void (*pfn)(void*), void* pContext,
                                                  unsigned long* pCode) noexcept {
  GuardFrame frame;
  frame.pNext = ChainHead();
  frame.pHandler = reinterpret_cast<void*>(&ForeignHandler);
  frame.dwCode = 0;
  if (__builtin_setjmp(frame.jump) == 0) {
    SetChainHead(&frame);
    pfn(pContext);
    SetChainHead(frame.pNext);
    return true;
  }
  SetChainHead(frame.pNext);
  if (pCode != nullptr) *pCode = frame.dwCode;
  return false;
}
