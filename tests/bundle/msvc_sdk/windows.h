/* The few Win32 declarations that norlen.h, import_client.c and the libraries built the maker's
 * way (standins/msvc) use, for the MSVC-target builds: no Windows SDK is on the build machine,
 * and MinGW's headers do not compile for that target. Types and conventions are Win32's (32-bit).
 * kernel32.def and user32.def give the matching import libraries. */
#ifndef NORLEN_TEST_MSVC_WINDOWS_H_
#define NORLEN_TEST_MSVC_WINDOWS_H_

#ifdef __cplusplus
extern "C" {
#endif

/* On 32-bit x86 the callee removes __stdcall arguments, and their byte count is part of the symbol
   name (Sleep becomes _Sleep@4). A parameter list of another size therefore asks the linker for
   another symbol. */
#define WINAPI __stdcall
#define CALLBACK __stdcall
/* Calls go through the pointer that the loader fills in the import table, so no thunk is needed. */
#define WINUSERAPI __declspec(dllimport)

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned long DWORD;
typedef long LONG;
typedef unsigned short ATOM;
typedef unsigned int WPARAM;
typedef long LPARAM;
typedef long LRESULT;
typedef const char* LPCSTR;
typedef void* LPVOID;
/* Has to be as wide as a pointer; unsigned long is that only on a 32-bit target. */
typedef unsigned long ULONG_PTR;
/* Each handle points to a struct of its own that is never defined, so the compiler rejects a
   window passed where a menu is expected. */
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
/* A placeholder signature: the result of GetProcAddress must be cast to the function's real type
   and convention before a call. */
typedef int(WINAPI* FARPROC)(void);
typedef struct HMENU__* HMENU;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

/* The system fills this in, so field order and widths are fixed: five 4-byte fields and the two of
   POINT, 28 bytes in all. */
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

/* Ten 4-byte fields, 40 bytes, all read by RegisterClassA; a caller must zero those it does not
   use. */
typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA;

/* Callers provide the storage and the system writes to it, so it must keep its full 24 bytes.
   Leave the fields to the four functions below that take it. */
typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  void* OwningThread;
  void* LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION;

#define WM_USER 0x0400
/* Without this flag PeekMessageA leaves the message queued, and a loop would be given the same one
   again. */
#define PM_REMOVE 0x0001
/* Given as the parent, it makes a message-only window: never visible and not reached by
   broadcasts. */
#define HWND_MESSAGE ((HWND)(long)-3)

WINUSERAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
WINUSERAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam);
WINUSERAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINUSERAPI LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
WINUSERAPI LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
__declspec(dllimport) DWORD WINAPI GetTickCount(void);
__declspec(dllimport) HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
/* Returns the new value, as does InterlockedDecrement, so a reference count can be tested for zero
   without a second read. */
__declspec(dllimport) LONG WINAPI InterlockedIncrement(LONG volatile* pnValue);
__declspec(dllimport) LONG WINAPI InterlockedDecrement(LONG volatile* pnValue);
__declspec(dllimport) void WINAPI InitializeCriticalSection(CRITICAL_SECTION* pcs);
__declspec(dllimport) void WINAPI DeleteCriticalSection(CRITICAL_SECTION* pcs);
__declspec(dllimport) void WINAPI EnterCriticalSection(CRITICAL_SECTION* pcs);
__declspec(dllimport) void WINAPI LeaveCriticalSection(CRITICAL_SECTION* pcs);
__declspec(dllimport) void WINAPI Sleep(DWORD dwMilliseconds);
/* noreturn tells the compiler that nothing after the call runs. */
__declspec(dllimport) __declspec(noreturn) void WINAPI ExitProcess(UINT uExitCode);

#ifdef __cplusplus
}
#endif

#endif /* NORLEN_TEST_MSVC_WINDOWS_H_ */
