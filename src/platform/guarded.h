// One way to keep an exception from crossing a boundary that cannot take it: an export (its
// callers are plain C, Pascal or Basic programs), an operation that the messaging library calls,
// a worker thread's loop, or a step whose failure its caller handles by a result.
#ifndef NORLEN_PLATFORM_GUARDED_H_
#define NORLEN_PLATFORM_GUARDED_H_

#include "platform/afx/except.h"

// Runs body and returns what it returns. Any exception that leaves body ends up here: a
// framework exception (CException*, out of memory among them) is deleted, any other is
// dropped, and failure is returned instead. Allocates nothing; holds no lock of its own.
template <class R, class F>
R Guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return failure;
}

// The same for a body without a result.
template <class F>
void GuardedVoid(F&& body) noexcept {
  try {
    body();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

#endif  // NORLEN_PLATFORM_GUARDED_H_
