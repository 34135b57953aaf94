// Norlen loaded at run time instead of linked, so that freeing it really unloads it: the
// exports as function types, and finding them in the loaded module.
#ifndef NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_
#define NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_

#include <gtest/gtest.h>

#include "norlen.h"
#include "platform/win.h"

typedef int(NORLEN_CALL* InitFn)(HWND, int, const char*, const char*);
typedef int(NORLEN_CALL* QueryFn)(MSGParamQuery*, unsigned long*);
typedef int(NORLEN_CALL* ReleaseFn)(unsigned long);
typedef int(NORLEN_CALL* StatsFn)(NorlenStats*, int);

// The export pszName of hModule as a function of type Fn; null when there is none.
template <class Fn>
Fn Export(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

// Norlen loaded from pszModule, and the exports that the unload tests call.
struct LoadedNorlen {
  HMODULE hModule = nullptr;
  InitFn pInit = nullptr;
  QueryFn pQuery = nullptr;
  ReleaseFn pRelease = nullptr;
  StatsFn pStats = nullptr;
};
// Loads the module and finds the exports; a test failure when the module or an export is
// missing (call it under ASSERT_NO_FATAL_FAILURE). The caller frees hModule.
inline void LoadNorlen(const char* pszModule, LoadedNorlen* pLoaded) {
  *pLoaded = LoadedNorlen();
  pLoaded->hModule = LoadLibraryA(pszModule);
  ASSERT_NE(nullptr, pLoaded->hModule) << pszModule << " error " << GetLastError();
  pLoaded->pInit = Export<InitFn>(pLoaded->hModule, "QZMInit");
  pLoaded->pQuery = Export<QueryFn>(pLoaded->hModule, "QZMQuery");
  pLoaded->pRelease = Export<ReleaseFn>(pLoaded->hModule, "QZMRelease");
  pLoaded->pStats = Export<StatsFn>(pLoaded->hModule, "QZMGetStats");
  ASSERT_TRUE(pLoaded->pInit != nullptr && pLoaded->pQuery != nullptr &&
              pLoaded->pRelease != nullptr && pLoaded->pStats != nullptr);
}

#endif  // NORLEN_TESTS_SUPPORT_LIBRARY_MODULE_H_
