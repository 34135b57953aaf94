// On Linux the libraries are built with our compiler: their exceptions are ours.
#include "platform/vendor_call.h"

bool RunCatchingForeign(void (*pfn)(void*), void* pContext, unsigned long* /*pCode*/) noexcept {
  pfn(pContext);
  return true;
}
