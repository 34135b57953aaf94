#include "platform/afx/except.h"

#include <new>

namespace {

// The one memory exception. It lives in static storage and is never destroyed, so it can be
// thrown at any time, even while the process is exiting and static objects are going away.
CMemoryException* TheMemoryException() noexcept {
  alignas(CMemoryException) static unsigned char s_storage[sizeof(CMemoryException)];
  static CMemoryException* const s_pException = new (s_storage) CMemoryException();
  return s_pException;
}

}  // namespace

void AfxThrowMemoryException() { throw TheMemoryException(); }

void AfxThrowForeignException(unsigned long dwCode) {
  CForeignException* pException = new (std::nothrow) CForeignException(dwCode);
  if (pException == nullptr) AfxThrowMemoryException();
  throw pException;
}

void* AfxAlloc(std::size_t nBytes) {
  // The throwing form, so that a replaced operator new that fails on purpose is honoured too;
  // its std::bad_alloc becomes the framework's exception here and goes no further.
  void* p = nullptr;
  try {
    p = ::operator new(nBytes);
  } catch (const std::bad_alloc&) {
    p = nullptr;
  }
  if (p == nullptr) AfxThrowMemoryException();
  return p;
}

void AfxFree(void* p) noexcept { ::operator delete(p); }
