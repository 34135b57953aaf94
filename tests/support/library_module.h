// Norlen loaded at run time instead of linked, so that freeing it really unloads it: the
// exports as function types, and finding them in the loaded module.
#ifndef NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_
#define NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_

#include "norlen.h"
#include "platform/win.h"

typedef int(NORLEN_CALL* InitFn)(HWND, int, const char*, const char*);
typedef void(NORLEN_CALL* FiniFn)(void);
typedef int(NORLEN_CALL* QueryFn)(MSGParamQuery*, unsigned long*);
typedef int(NORLEN_CALL* ReleaseFn)(unsigned long);
typedef int(NORLEN_CALL* StatsFn)(NorlenStats*, int);

// The export pszName of hModule as a function of type Fn; null when there is none.
template <class Fn>
Fn Export(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

#endif  // NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_
