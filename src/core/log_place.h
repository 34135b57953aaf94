// Where the module's log goes.
#ifndef NORLEN_CORE_LOG_PLACE_H_
#define NORLEN_CORE_LOG_PLACE_H_

#include "platform/afx.h"

// The folder "Log" beside the executable that the calling thread's module state names. When
// the executable's name cannot be had, fills the whole buffer, or has no folder part, the
// folder "Log" in the current directory.
CString LogFolder();

// From now on LogFolder applies its rule to this executable's name instead (null: back to the
// calling thread's module state). norlen-host names its client's executable, so that the log
// goes where the client would have it. False, changing nothing, for a name of 260 characters
// or more. Client thread, while no other export runs.
bool SetLogClientModule(const char* pszModuleName) noexcept;

// The same rule applied to a given module file name (nLength characters, as
// GetModuleFileNameA returned them with a buffer of nBufferSize).
CString LogFolderFor(const char* pszModuleName, unsigned nLength, unsigned nBufferSize);

#endif  // NORLEN_CORE_LOG_PLACE_H_
