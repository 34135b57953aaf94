// Where the module's log goes.
#ifndef NORLEN_CORE_LOG_PLACE_H_
#define NORLEN_CORE_LOG_PLACE_H_

#include "platform/afx.h"

// The folder "Log" beside the executable that the calling thread's module state names. When
// the executable's name cannot be had, fills the whole buffer, or has no folder part, the
// folder "Log" in the current directory.
CString LogFolder();

// The same rule applied to a given module file name (nLength characters, as
// GetModuleFileNameA returned them with a buffer of nBufferSize).
CString LogFolderFor(const char* pszModuleName, unsigned nLength, unsigned nBufferSize);

#endif  // NORLEN_CORE_LOG_PLACE_H_
