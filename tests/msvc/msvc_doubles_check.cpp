// The double of the messaging library built the maker's way, driven as MSVC-compiled code drives
// it (compiled for the MSVC target, linked by lld-link against its import library): the rules
// that Norlen meets there, checked from the library's side.
//  - A string handed in is read by MFC's rules: a locked one (count -1) is copied, never
//    shared or freed; one with a count of 0 or more is shared, and the library keeps it until
//    its next call, as MFC code may keep a CString it was given.
//  - An operation scripted to throw (PlexomSim_SetThrow, kind 2: the other compiler's exception)
//    throws a C++ exception of this compiler's, which a caller of another compiler meets as the
//    structured exception 0xE06D7363; with kind 0 it returns its status again.
// No C run time: its own entry point, Win32 and msvcrt.dll only. Exit code 0 when every rule
// holds, else the number of the first that failed (see the checks below).
#include <windows.h>

#include "platform/afx/afxstr.h"
#include "plexom.h"
#include "plexom_sim.h"

extern "C" unsigned long __cdecl _exception_code(void);

namespace {

constexpr unsigned long kForeignCode = 0xE06D7363;  // a C++ exception of this compiler's

// A string as Norlen hands one in: its own buffer, locked.
struct LockedText {
  CStringData data;
  char chText[8];
};

constexpr int kThrowForeign = 2;  // PlexomSim_SetThrow's kind for the other compiler's exception

// PlexomSim_SetThrow, which the import library made by lld-link names without its @8: looked up.
void SetThrow(const char* pszOp, int nKind) {
  typedef void(__stdcall * SetThrowFn)(const char*, int);
  reinterpret_cast<SetThrowFn>(
      GetProcAddress(GetModuleHandleA("Plexom.dll"), "PlexomSim_SetThrow"))(pszOp, nKind);
}

// The structured exception code that MsgConnect raised, or 0 when it returned.
unsigned long CodeRaisedBy(CCApplication* pApp, const CString& id) {
  __try {
    pApp->MsgConnect(id, 0);
  } __except (1) {
    return _exception_code();
  }
  return 0;
}

int Check() {
  CCApplication* pApp = new CCApplication;
  if (pApp->Load() < 0) return 1;

  LockedText locked = {{-1, 4, 4}, "DEMO"};
  char* pchLocked = locked.data.data();
  const CString& lockedText = *reinterpret_cast<const CString*>(&pchLocked);
  if (pApp->MsgConnect(lockedText, 0) < 0) return 2;
  if (locked.data.nRefs != -1 || locked.data.nDataLength != 4 || locked.chText[0] != 'D')
    return 3;  // a locked string was shared, freed or written

  const CString shared("DEMO", 4);
  pApp->MsgConnect(shared, 0);
  if (shared.GetData()->nRefs != 2) return 4;  // not kept after the call
  pApp->MsgConnect(lockedText, 0);
  if (shared.GetData()->nRefs != 1) return 5;  // still kept after the next call

  SetThrow("MsgConnect", kThrowForeign);
  const unsigned long nCode = CodeRaisedBy(pApp, lockedText);
  SetThrow("MsgConnect", 0);
  if (nCode != kForeignCode) return 6;
  if (CodeRaisedBy(pApp, lockedText) != 0) return 7;  // still throws with kind 0

  delete pApp;
  return 0;
}

}  // namespace

extern "C" void __cdecl mainCRTStartup() { ExitProcess(static_cast<UINT>(Check())); }
