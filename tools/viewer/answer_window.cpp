#include "answer_window.h"

#include <cstdio>
#include <vector>

#include "safe_text.h"

const char kAnswerWindowClass[] = "NorlenViewerAnswer";

namespace {

constexpr int kEditId = 1;

LRESULT CALLBACK AnswerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  switch (nMessage) {
    case WM_SIZE: {
      const HWND hEdit = GetDlgItem(hWnd, kEditId);
      if (hEdit != nullptr) MoveWindow(hEdit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    }
    case WM_SETFOCUS: {
      const HWND hEdit = GetDlgItem(hWnd, kEditId);
      if (hEdit != nullptr) SetFocus(hEdit);
      return 0;
    }
    default:
      return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }
}

void AppendLine(std::string* pOut, const char* pszLabel, const unsigned char* pBytes,
                std::size_t nLength) {
  pOut->append(pszLabel);
  pOut->append("  ");
  AppendHex(pOut, pBytes, nLength, ' ');
  pOut->append("\r\n");
}

}  // namespace

bool RegisterAnswerWindow() {
  WNDCLASSA wc = {};
  if (GetClassInfoA(GetModuleHandleA(nullptr), kAnswerWindowClass, &wc)) return true;
  wc.lpfnWndProc = &AnswerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kAnswerWindowClass;
  return RegisterClassA(&wc) != 0;
}

std::string FormatAnswer(unsigned long nCookie, long nValue, IMSGData* pData) {
  char szLine[160];
  std::snprintf(szLine, sizeof(szLine), "cookie %lu  value %ld", nCookie, nValue);
  std::string text(szLine);
  if (pData == nullptr) {
    text.append("  no result\r\n");
    return text;
  }
  const int nCount = pData->GetCount();
  const int nRecSize = pData->GetRecSize();
  std::snprintf(szLine, sizeof(szLine), "  rebuild '%c'  reccount %d  count %d  recsize %d\r\n",
                pData->GetRebuild(), pData->GetRecCount(), nCount, nRecSize);
  text.append(szLine);
  AppendLine(&text, "head", pData->GetHead(), 28);
  if (nCount <= 0 || nRecSize <= 0) return text;
  const unsigned long long nTotal =
      static_cast<unsigned long long>(nCount) * static_cast<unsigned long long>(nRecSize);
  if (nTotal > kMaxAnswerBytes) {
    text.append("records too large to show\r\n");
    return text;
  }
  std::vector<unsigned char> records(static_cast<std::size_t>(nTotal));
  if (pData->GetRecords(records.data(), static_cast<unsigned long>(nTotal)) != 1) {
    text.append("records could not be read\r\n");
    return text;
  }
  for (int i = 0; i < nCount; ++i) {
    std::snprintf(szLine, sizeof(szLine), "rec %d", i);
    AppendLine(&text, szLine, records.data() + static_cast<std::size_t>(i) * nRecSize,
               static_cast<std::size_t>(nRecSize));
  }
  return text;
}

HWND OpenAnswerWindow(HWND hOwner, const std::string& title, const std::string& text) {
  if (!RegisterAnswerWindow()) return nullptr;
  // Beside the owner where the screen has room, else over its lower part: the table's first
  // rows stay in sight either way.
  constexpr int kWidth = 760;
  constexpr int kHeight = 320;
  RECT rcOwner = {};
  if (hOwner != nullptr) GetWindowRect(hOwner, &rcOwner);
  int x = rcOwner.right + 8;
  int y = rcOwner.top;
  if (x + kWidth > GetSystemMetrics(SM_CXSCREEN)) {
    x = rcOwner.left + 120;
    y = rcOwner.top + 160;
  }
  const HWND hWnd =
      CreateWindowExA(0, kAnswerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, x, y, kWidth,
                      kHeight, hOwner, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hWnd == nullptr) return nullptr;
  RECT rc;
  GetClientRect(hWnd, &rc);
  const HWND hEdit = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL | ES_AUTOHSCROLL,
      0, 0, rc.right, rc.bottom, hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
      GetModuleHandleA(nullptr), nullptr);
  if (hEdit != nullptr) {
    SendMessageA(hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
    SendMessageA(hEdit, EM_SETLIMITTEXT, 0, 0);  // no limit: a large answer shows whole
    SetWindowTextA(hEdit, text.c_str());
  }
  // Shown only now, with its text in place, so that its first paint is its whole content.
  ShowWindow(hWnd, SW_SHOWNORMAL);
  UpdateWindow(hWnd);
  return hWnd;
}
