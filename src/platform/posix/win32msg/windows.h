/* A small emulation of the Win32 window-message subset for Linux.
 *
 * It lets one client source that includes <windows.h> build unchanged on Linux and on Windows.
 * Only what is declared here exists. Semantics follow Win32:
 *  - a window belongs to the thread that created it; a message posted to it goes to that
 *    thread's queue, and only that thread retrieves and dispatches it;
 *  - a post to a destroyed or unknown window fails (ERROR_INVALID_WINDOW_HANDLE);
 *  - a queue refuses posts while 10,000 messages wait in it (ERROR_NOT_ENOUGH_QUOTA);
 *  - GetMessageA blocks without busy waiting until a message arrives, and returns 0 for WM_QUIT.
 * Every function is thread-safe. Window handles are small numbers, never addresses, so an
 * unknown handle is recognised without being dereferenced. */
#ifndef NORLEN_WIN32MSG_WINDOWS_H_
#define NORLEN_WIN32MSG_WINDOWS_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#error "this header emulates Win32 on other systems; on Windows include the real <windows.h>"
#endif

#if defined(WIN32MSG_BUILDING)
#define WIN32MSG_API __attribute__((visibility("default")))
#else
#define WIN32MSG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned short ATOM;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HMENU__* HMENU;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(WINAPI* FARPROC)(void);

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

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

#define HWND_MESSAGE ((HWND)(intptr_t)-3)

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_MESSAGE_SYNC_ONLY 1159
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_NOT_ENOUGH_QUOTA 1816

/* Registers a class by name (compared without regard to ASCII case) for the whole process.
 * Returns its atom, or 0: ERROR_CLASS_ALREADY_EXISTS, or ERROR_INVALID_PARAMETER without a
 * name or window procedure. hInstance is kept by nobody: classes are not scoped by module. */
WIN32MSG_API ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
/* Removes a class that has no windows left: ERROR_CLASS_DOES_NOT_EXIST, ERROR_CLASS_HAS_WINDOWS. */
WIN32MSG_API BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
/* Creates a window owned by the calling thread and sends it WM_CREATE (lParam points at a
 * structure laid out as Win32's CREATESTRUCTA) before returning; -1 from WM_CREATE refuses it.
 * Message-only (HWND_MESSAGE) and top-level windows behave alike; a parent must exist. Fails
 * with ERROR_CANNOT_FIND_WND_CLASS for an unknown class name or atom. */
WIN32MSG_API HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                         DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                         HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                         LPVOID lpParam);
/* Owner thread only (else ERROR_ACCESS_DENIED): sends WM_DESTROY, then removes the window and
 * the messages still queued for it. A window whose thread ends goes without WM_DESTROY. */
WIN32MSG_API BOOL WINAPI DestroyWindow(HWND hWnd);
/* TRUE from creation until DestroyWindow has finished (WM_DESTROY included). */
WIN32MSG_API BOOL WINAPI IsWindow(HWND hWnd);
/* Destroys the window for WM_CLOSE; does nothing else. Returns 0. */
WIN32MSG_API LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Queues a message for the window's owner thread, or with hWnd NULL for the calling thread.
 * Fails with ERROR_INVALID_WINDOW_HANDLE or, while 10,000 messages wait, ERROR_NOT_ENOUGH_QUOTA. */
WIN32MSG_API BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Takes the calling thread's oldest message that matches (hWnd NULL: any; (HWND)-1: thread
 * messages only; range 0,0: any), waiting for one. Returns 0 for WM_QUIT, which
 * PostQuitMessage's request yields only when no posted message matches. Returns -1 with
 * ERROR_INVALID_WINDOW_HANDLE when hWnd is not a window of the calling thread (Win32 would
 * wait for ever on another thread's window). */
WIN32MSG_API BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/* As GetMessageA without waiting: TRUE when a message was found; PM_REMOVE takes it. */
WIN32MSG_API BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                      UINT wRemoveMsg);
/* There is no keyboard input: returns FALSE. */
WIN32MSG_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
/* Calls the window procedure of lpMsg->hwnd and returns its result; 0 for a thread message, a
 * window that is gone, or another thread's window (ERROR_MESSAGE_SYNC_ONLY). */
WIN32MSG_API LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
/* Asks the calling thread's message loop to end with nExitCode (WM_QUIT's wParam). */
WIN32MSG_API void WINAPI PostQuitMessage(int nExitCode);
/* The executable's path for hModule NULL or GetModuleHandleA(NULL); other handles fail with
 * ERROR_MOD_NOT_FOUND. A path that does not fit is cut to nSize - 1 bytes and terminated; the
 * result is then nSize and the error ERROR_INSUFFICIENT_BUFFER. */
WIN32MSG_API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
/* NULL names the executable (a fixed pseudo handle). No library is known by name: any name fails
 * with ERROR_MOD_NOT_FOUND. */
WIN32MSG_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
/* Loads a shared library by file name or path (dlopen), taking one reference; NULL with
 * ERROR_MOD_NOT_FOUND. The handle names no file for GetModuleFileNameA. */
WIN32MSG_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
/* An exported symbol of a library from LoadLibraryA, or of the whole process for
 * GetModuleHandleA(NULL); NULL with ERROR_PROC_NOT_FOUND. */
WIN32MSG_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
/* Drops a reference that LoadLibraryA took; the library is unloaded with the last. FALSE with
 * ERROR_INVALID_HANDLE for NULL or the executable's handle. */
WIN32MSG_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
/* The calling thread's last error. */
WIN32MSG_API DWORD WINAPI GetLastError(void);
WIN32MSG_API void WINAPI SetLastError(DWORD dwErrCode);
/* The kernel's id of the calling thread: small and stable for the thread's life. */
WIN32MSG_API DWORD WINAPI GetCurrentThreadId(void);
/* Milliseconds of a monotonic clock; wraps after 49.7 days. */
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define INFINITE 0xFFFFFFFFu
#define QS_ALLINPUT 0x04FFu
/* Only the form that waits for the calling thread's messages: nCount 0, pHandles null, bWaitAll
 * FALSE, dwWakeMask QS_ALLINPUT (else WAIT_FAILED with ERROR_INVALID_PARAMETER). Returns
 * WAIT_OBJECT_0 as soon as the thread's queue holds a message or a quit request (including one
 * already waiting), WAIT_TIMEOUT after dwMilliseconds (INFINITE: no limit). */
WIN32MSG_API DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles,
                                                    BOOL bWaitAll, DWORD dwMilliseconds,
                                                    DWORD dwWakeMask);
WIN32MSG_API DWORD WINAPI GetTickCount(void);
/* Sleeps; 0 yields, 0xFFFFFFFF sleeps for ever. */
WIN32MSG_API void WINAPI Sleep(DWORD dwMilliseconds);

#ifdef __cplusplus
}
#endif

#endif /* NORLEN_WIN32MSG_WINDOWS_H_ */
