// Framework exceptions. As in the framework this subset follows, exceptions are thrown as
// pointers: catch (CException* e) { ...; e->Delete(); }.
#ifndef NORLEN_PLATFORM_AFX_EXCEPT_H_
#define NORLEN_PLATFORM_AFX_EXCEPT_H_

#include <cstddef>

class CException {
 public:
  explicit CException(bool bAutoDelete = true) : m_bAutoDelete(bAutoDelete) {}
  virtual ~CException() = default;
  // Frees a heap exception; a static one (auto-delete off) stays.
  void Delete() {
    if (m_bAutoDelete) delete this;
  }

 private:
  bool m_bAutoDelete;
};

// Out of memory. One static instance is thrown, so throwing never allocates.
class CMemoryException : public CException {
 public:
  CMemoryException() : CException(false) {}
};

// A C++ exception of another compiler's ABI that a call into a library built with it let out,
// stopped at the call (platform/vendor_call.h). On the heap: Delete() frees it.
class CForeignException : public CException {
 public:
  explicit CForeignException(unsigned long dwCode) : m_dwCode(dwCode) {}
  unsigned long m_dwCode;  // the system's exception code
};

// Throws the static CMemoryException. Never returns.
[[noreturn]] void AfxThrowMemoryException();

// Throws a new CForeignException*, or the memory exception when there is no memory for it.
[[noreturn]] void AfxThrowForeignException(unsigned long dwCode);

// Allocates nBytes through the framework's allocator: throws CMemoryException* when the heap
// cannot provide them (std::bad_alloc never leaves this function). Free with AfxFree.
void* AfxAlloc(std::size_t nBytes);
void AfxFree(void* p) noexcept;

#endif  // NORLEN_PLATFORM_AFX_EXCEPT_H_
