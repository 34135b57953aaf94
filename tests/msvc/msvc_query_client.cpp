// A C++ client compiled for the MSVC target and linked by lld-link against Norlen.lib, as a
// client built with the maker's compiler is: it sends one query and reads the answer through
// IMSGData's virtual members, so every call goes through the table with that compiler's
// thiscall. No C run time: it brings its own entry point and uses only Win32 and the exports.
//
// Exit code: 0 the answer read back as the simulator gives it (value 5, five 16-byte records,
// Rebuild '1', the query's BID and key in the head); 2 no window, 3 QZMInit failed, 4 the query
// was refused, 5 no interface for the answer, 6 a member gave a wrong value, 7 no answer in 20 s.
#include "norlen.h"

namespace {

constexpr int kRecords = 5;
constexpr int kRecordSize = 16;

int g_nResult = 7;

bool SameBytes(const unsigned char* p, const char* psz, int nLength) {
  for (int i = 0; i < nLength; ++i) {
    if (p[i] != static_cast<unsigned char>(psz[i])) return false;
  }
  return true;
}

// What every member of the answer gives, through the table.
int ReadAnswer(IMSGData* pData) {
  unsigned char records[kRecords * kRecordSize];
  const unsigned char* pHead = pData->GetHead();
  if (pData->GetValue() != kRecords || pData->GetRecCount() != kRecords ||
      pData->GetCount() != kRecords || pData->GetRecSize() != kRecordSize ||
      pData->GetRebuild() != '1' || pHead == nullptr || !SameBytes(pHead, "DEMO", 5) ||
      !SameBytes(pHead + 9, "ALPHA", 6))
    return 6;
  // The whole set copies, a buffer of another size does not.
  if (pData->GetRecords(records, sizeof(records)) == 0 ||
      pData->GetRecords(records, sizeof(records) - 1) != 0)
    return 6;
  return 0;
}

LRESULT CALLBACK ClientProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_QZREQNOTIFY) {
    const unsigned long dwCookie = static_cast<unsigned long>(lParam);
    IMSGData* pData = nullptr;
    g_nResult = QZMGetInterfaceQuery(dwCookie, &pData) && pData != nullptr ? ReadAnswer(pData) : 5;
    QZMRelease(dwCookie);
    return 0;
  }
  return DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

int RunClient() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "msvc_query_client";
  RegisterClassA(&wc);
  const HWND hWnd = CreateWindowExA(0, "msvc_query_client", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, nullptr, nullptr);
  if (hWnd == nullptr) return 2;
  if (!QZMInit(hWnd, 0, "msvc query client", nullptr)) return 3;
  static MSGParamQuery query = {"DEMO", "ALPHA", 20261222, 1, kRecords};
  unsigned long dwCookie = 0;
  if (!QZMQuery(&query, &dwCookie)) {
    QZMFini();
    return 4;
  }
  const DWORD dwStart = GetTickCount();
  MSG msg;
  while (g_nResult == 7 && GetTickCount() - dwStart < 20000) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&msg);
    } else {
      Sleep(5);
    }
  }
  QZMFini();
  DestroyWindow(hWnd);
  return g_nResult;
}

}  // namespace

extern "C" void __cdecl mainCRTStartup() { ExitProcess(static_cast<UINT>(RunClient())); }
