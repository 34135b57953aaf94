/* A C client of the bundle, linked every way a client links: by lld-link against Norlen.lib
 * (compiled by clang for the MSVC target), by MinGW against libNorlen.dll.a, and on Linux
 * through the CMake package and through pkg-config. It uses only the Win32 calls and the
 * exports, and no C run time, so the MSVC-style link needs nothing but import libraries.
 *
 * It subscribes one key and sends one query, then pumps messages until a kind-1 record and the
 * query's answer (read through the C view of IMSGData) have arrived. Exit code: 0 when both
 * came, 2 no window, 3 QZMInit failed, 4 subscription or query refused, 5 a record did not
 * decode, 6 the answer did not read back, 7 nothing within 20 s. */
#include "norlen.h"

static int g_records = 0;
static int g_answered = 0;
static int g_failure = 0;

static int same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

static void read_answer(unsigned long cookie) {
  IMSGData* data = NULL;
  unsigned char records[5 * 64];
  int count, size;
  if (!QZMGetInterfaceQuery(cookie, &data) || data == NULL) {
    g_failure = 6;
    return;
  }
  count = data->lpVtbl->GetCount(data);
  size = data->lpVtbl->GetRecSize(data);
  if (data->lpVtbl->GetValue(data) != 5 || count != 5 || size <= 0 || size > 64 ||
      !data->lpVtbl->GetRecords(data, records, (unsigned long)(count * size)))
    g_failure = 6;
  QZMRelease(cookie);
  g_answered = 1;
}

static LRESULT CALLBACK client_proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QZNOTIFY && wParam != NORLEN_KIND_TEXT) {
    unsigned char payload[NORLEN_PAYLOAD_CAPACITY];
    int kind = -1;
    QZMGetNotify((int)lParam, payload, &kind);
    if (kind == NORLEN_KIND_KEY_VALUE_1) {
      const NotifyKeyValue* r = (const NotifyKeyValue*)payload;
      if (same_text(r->Id, "DEMO") && same_text(r->Key, "ALPHA"))
        ++g_records;
      else
        g_failure = 5;
    }
    return 0;
  }
  if (msg == WM_QZREQNOTIFY) {
    read_answer((unsigned long)lParam);
    return 0;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

static int run_client(void) {
  WNDCLASSA wc;
  HWND hWnd;
  MSG m;
  DWORD start;
  unsigned long cookie = 0;
  static MSGParamQuery q = {"DEMO", "ALPHA", 20261222, 1, 5}; /* static: no memcpy needed */
  unsigned char* p = (unsigned char*)&wc;
  unsigned i;
  for (i = 0; i < sizeof(wc); ++i) p[i] = 0;
  wc.lpfnWndProc = client_proc;
  wc.lpszClassName = "import_client";
  RegisterClassA(&wc);
  hWnd = CreateWindowExA(0, "import_client", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
  if (hWnd == NULL) return 2;
  if (!QZMInit(hWnd, 0, "import client", NULL)) return 3;
  if (!QZAddMsg("DEMO", "ALPHA", 0) || !QZMQuery(&q, &cookie)) {
    QZMFini();
    return 4;
  }
  start = GetTickCount();
  while (g_failure == 0 && (g_records == 0 || !g_answered) && GetTickCount() - start < 20000) {
    if (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    else
      Sleep(5);
  }
  QZMFini();
  DestroyWindow(hWnd);
  if (g_failure != 0) return g_failure;
  return g_records > 0 && g_answered ? 0 : 7;
}

int main(void) { return run_client(); }

#if defined(_MSC_VER)
/* No C run time for the MSVC target is at hand, so the client brings the entry point that
   lld-link looks for when main is defined. */
void __cdecl mainCRTStartup(void) { ExitProcess((UINT)main()); }
#endif
