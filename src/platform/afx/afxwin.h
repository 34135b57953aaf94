// The framework's application object and module state, as far as a regular library needs them.
#ifndef NORLEN_PLATFORM_AFX_AFXWIN_H_
#define NORLEN_PLATFORM_AFX_AFXWIN_H_

#include "platform/win.h"

// The module state of the calling thread. Exported calls do not switch module state, so for
// a call from the client program this names the client's executable.
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
};
AFX_MODULE_STATE* AfxGetModuleState();

class CWinApp {
 public:
  explicit CWinApp(const char* pszAppName = nullptr) : m_pszAppName(pszAppName) {}
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp() = default;
  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return 0; }

  const char* m_pszAppName;
};

#endif  // NORLEN_PLATFORM_AFX_AFXWIN_H_
