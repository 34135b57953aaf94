// Calls into the messaging and logging libraries. On Windows those libraries are built with the
// maker's compiler, whose C++ exceptions reach our code as structured exceptions (code
// 0xE06D7363). Our catch clauses do not see them, and the system would unwind past our frames
// without running their destructors: a lock, a string or a half-made object of ours would be
// left behind. So every call into those libraries goes through VendorCall, which stops such an
// exception right at the call and throws our framework's CForeignException* in its place; from
// there it unwinds our frames as any of our exceptions does, and Guarded turns it into the
// export's failure result. Any exception of our own compiler passes through unchanged. Other
// structured exceptions (an access violation) are left alone.
#ifndef NORLEN_PLATFORM_VENDOR_CALL_H_
#define NORLEN_PLATFORM_VENDOR_CALL_H_

#include <exception>
#include <new>
#include <type_traits>

#include "platform/afx/except.h"

// Runs pfn(pContext). Returns true when it returned; false, with the exception's code in
// *pCode, when a C++ exception of the maker's compiler left it: the frames it crossed have been
// unwound, and the thrown object destroyed. pfn must let no exception of ours escape. Windows
// only; elsewhere it just runs pfn. Allocates nothing; takes no lock.
bool RunCatchingForeign(void (*pfn)(void*), void* pContext, unsigned long* pCode) noexcept;

// Runs fn() (a call into a vendor library, with nothing of ours to clean up between the call and
// here) and returns its result. Throws CForeignException* for an exception of the maker's
// compiler, and rethrows whatever our own code threw.
template <class F>
auto VendorCall(F&& fn) -> decltype(fn()) {
  using R = decltype(fn());
  struct Call {
    F* pFn;
    std::exception_ptr ours;
    std::conditional_t<std::is_void<R>::value, char, R> result;

    static void Run(void* pCall) noexcept {
      Call& call = *static_cast<Call*>(pCall);
      try {
        if constexpr (std::is_void<R>::value) {
          (*call.pFn)();
        } else {
          call.result = (*call.pFn)();
        }
      } catch (...) {
        call.ours = std::current_exception();
      }
    }
  };
  Call call{&fn, nullptr, {}};
  unsigned long dwCode = 0;
  if (!RunCatchingForeign(&Call::Run, &call, &dwCode)) AfxThrowForeignException(dwCode);
  if (call.ours) std::rethrow_exception(call.ours);
  if constexpr (!std::is_void<R>::value) return call.result;
}

// new T through VendorCall: the storage is ours, the constructor the library's, so a foreign
// exception from the constructor frees the storage before it goes on.
template <class T>
T* NewVendorObject() {
  void* pStorage = ::operator new(sizeof(T));
  try {
    return VendorCall([pStorage] { return new (pStorage) T; });
  } catch (...) {
    ::operator delete(pStorage);
    throw;
  }
}

// delete p through VendorCall: the storage is freed even when the destructor throws.
template <class T>
void DeleteVendorObject(T* p) {
  if (p == nullptr) return;
  try {
    VendorCall([p] { p->~T(); });
  } catch (...) {
    ::operator delete(p);
    throw;
  }
  ::operator delete(p);
}

#endif  // NORLEN_PLATFORM_VENDOR_CALL_H_
