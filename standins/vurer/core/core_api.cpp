// The plain C functions of vurer_core.h: each hands its call to the logger's own CRKLog, so the
// library built by another compiler writes exactly the lines this one writes.
#include "vurer.h"
#include "vurer_core.h"

namespace {

CRKLog* Log(void* pLog) { return static_cast<CRKLog*>(pLog); }

}  // namespace

extern "C" {

void* VURER_CORE_CALL VurerCore_NewLog(void) {
  try {
    return new CRKLog;
  } catch (...) {
    return nullptr;
  }
}

void VURER_CORE_CALL VurerCore_DeleteLog(void* pLog) { delete Log(pLog); }

void VURER_CORE_CALL VurerCore_Storage(void* pLog, const char* pszFolder, const char* pszCategory,
                                       const char* pszName, int bFlag1, int bFlag2) {
  if (pLog != nullptr)
    Log(pLog)->storage(pszFolder, pszCategory, pszName, bFlag1 != 0, bFlag2 != 0);
}

void VURER_CORE_CALL VurerCore_Level(void* pLog, int nLevel) {
  if (pLog != nullptr) (*Log(pLog))(static_cast<CRKLog::Lvl>(nLevel));
}

void VURER_CORE_CALL VurerCore_Write(void* pLog, const char* pszMessage) {
  if (pLog != nullptr && pszMessage != nullptr) Log(pLog)->Write("%s", pszMessage);
}

}  // extern "C"
