// Text in the process's ANSI code page.
#ifndef NORLEN_PLATFORM_ANSI_H_
#define NORLEN_PLATFORM_ANSI_H_

#include "platform/afx/afxstr.h"

// Converts text to UTF-16 with the ANSI code page and back again, as a request text passes
// through the wide string interfaces. Text valid in the code page comes back unchanged; other
// bytes come out as the converter makes them. On Linux, where there is no code-page layer,
// the text comes back unchanged. Throws CMemoryException* when memory runs out.
CString AnsiRoundTrip(const CString& text);

#endif  // NORLEN_PLATFORM_ANSI_H_
