#include "platform/afx/afxwin.h"

AFX_MODULE_STATE* AfxGetModuleState() {
  // Exported calls run in the caller's module state, and for this library's callers that is
  // the executable's; both ports answer GetModuleHandleA(nullptr) with it.
  static AFX_MODULE_STATE s_state = {GetModuleHandleA(nullptr)};
  return &s_state;
}
