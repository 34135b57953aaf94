// Exports are called by plain C, Pascal or Basic programs that cannot catch a C++ exception,
// so none may leave an export: an out-of-memory inside a call becomes its failure result.
#ifndef NORLEN_API_EXPORT_GUARD_H_
#define NORLEN_API_EXPORT_GUARD_H_

#include "platform/afx.h"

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

template <class F>
void GuardedVoid(F&& body) noexcept {
  try {
    body();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

#endif  // NORLEN_API_EXPORT_GUARD_H_
