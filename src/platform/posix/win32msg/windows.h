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
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_ACCESS_DENIED 5
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_NOT_ENOUGH_QUOTA 1816

WIN32MSG_API ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
WIN32MSG_API BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
WIN32MSG_API HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                         DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                         HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                         LPVOID lpParam);
WIN32MSG_API BOOL WINAPI DestroyWindow(HWND hWnd);
WIN32MSG_API BOOL WINAPI IsWindow(HWND hWnd);
WIN32MSG_API LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WIN32MSG_API BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WIN32MSG_API BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WIN32MSG_API BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                      UINT wRemoveMsg);
WIN32MSG_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
WIN32MSG_API LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
WIN32MSG_API void WINAPI PostQuitMessage(int nExitCode);
WIN32MSG_API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WIN32MSG_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
WIN32MSG_API DWORD WINAPI GetLastError(void);
WIN32MSG_API void WINAPI SetLastError(DWORD dwErrCode);
WIN32MSG_API DWORD WINAPI GetCurrentThreadId(void);
WIN32MSG_API DWORD WINAPI GetTickCount(void);
WIN32MSG_API void WINAPI Sleep(DWORD dwMilliseconds);

#ifdef __cplusplus
}
#endif

#endif /* NORLEN_WIN32MSG_WINDOWS_H_ */
