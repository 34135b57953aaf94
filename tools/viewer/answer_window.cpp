#include "answer_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "safe_text.h"

const char kAnswerWindowClass[] = "NorlenViewerAnswer";

namespace {

constexpr int kListId = 1;

// A line is drawn up to this many characters (a record of a megabyte is one line of three).
constexpr std::size_t kMaxDrawnChars = 4096;

AnswerLines* LinesOf(HWND hWnd) {
  return reinterpret_cast<AnswerLines*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

HFONT Font() { return static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)); }

SIZE CharSize(HWND hWnd) {
  SIZE size = {8, 16};
  const HDC hDc = GetDC(hWnd);
  if (hDc == nullptr) return size;
  const HGDIOBJ hOld = SelectObject(hDc, Font());
  TEXTMETRICA metrics;
  if (GetTextMetricsA(hDc, &metrics)) {
    size.cx = metrics.tmAveCharWidth;
    size.cy = metrics.tmHeight;
  }
  SelectObject(hDc, hOld);
  ReleaseDC(hWnd, hDc);
  return size;
}

void DrawLine(const AnswerLines& lines, const DRAWITEMSTRUCT& item) {
  const bool bSelected = (item.itemState & ODS_SELECTED) != 0;
  SetBkColor(item.hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(item.hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const HGDIOBJ hOld = SelectObject(item.hDC, Font());
  std::string text;
  if (item.itemID < lines.Count()) text = lines.Line(item.itemID);
  if (text.size() > kMaxDrawnChars) text.resize(kMaxDrawnChars);
  ExtTextOutA(item.hDC, item.rcItem.left + 2, item.rcItem.top, ETO_OPAQUE | ETO_CLIPPED,
              &item.rcItem, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(item.hDC, hOld);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

// Ctrl+C: the selected lines on the clipboard as text.
void CopySelection(HWND hWnd, HWND hList, const AnswerLines& lines) {
  const LRESULT nSelected = SendMessageA(hList, LB_GETSELCOUNT, 0, 0);
  if (nSelected <= 0) return;
  std::vector<int> items(static_cast<std::size_t>(nSelected));
  SendMessageA(hList, LB_GETSELITEMS, static_cast<WPARAM>(nSelected),
               reinterpret_cast<LPARAM>(items.data()));
  std::string text;
  for (const int nItem : items) text.append(lines.Line(static_cast<std::size_t>(nItem))) += "\r\n";
  const HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (hData == nullptr) return;
  std::memcpy(GlobalLock(hData), text.c_str(), text.size() + 1);
  GlobalUnlock(hData);
  if (!OpenClipboard(hWnd)) {
    GlobalFree(hData);
    return;
  }
  EmptyClipboard();
  if (SetClipboardData(CF_TEXT, hData) == nullptr) GlobalFree(hData);
  CloseClipboard();
}

LRESULT CALLBACK AnswerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  switch (nMessage) {
    case WM_SIZE: {
      const HWND hList = GetDlgItem(hWnd, kListId);
      if (hList != nullptr) MoveWindow(hList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    }
    case WM_SETFOCUS: {
      const HWND hList = GetDlgItem(hWnd, kListId);
      if (hList != nullptr) SetFocus(hList);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* pItem = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      pItem->itemHeight = static_cast<UINT>(CharSize(hWnd).cy);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const AnswerLines* pLines = LinesOf(hWnd);
      if (pLines != nullptr) DrawLine(*pLines, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
    case WM_VKEYTOITEM: {
      const AnswerLines* pLines = LinesOf(hWnd);
      const bool bControl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      const HWND hList = reinterpret_cast<HWND>(lParam);
      if (pLines != nullptr && bControl && LOWORD(wParam) == 'C') {
        CopySelection(hWnd, hList, *pLines);
        return -2;
      }
      if (pLines != nullptr && bControl && LOWORD(wParam) == 'A') {
        SendMessageA(hList, LB_SELITEMRANGEEX, 0, static_cast<LPARAM>(pLines->Count() - 1));
        return -2;
      }
      return -1;
    }
    case kAnswerLineCount: {
      const AnswerLines* pLines = LinesOf(hWnd);
      return pLines == nullptr ? 0 : static_cast<LRESULT>(pLines->Count());
    }
    case kAnswerGetLine: {
      const AnswerLines* pLines = LinesOf(hWnd);
      if (pLines == nullptr || wParam >= pLines->Count()) return 0;
      *reinterpret_cast<std::string*>(lParam) = pLines->Line(wParam);
      return 1;
    }
    case WM_NCDESTROY:
      delete LinesOf(hWnd);
      SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
      return DefWindowProcA(hWnd, nMessage, wParam, lParam);
    default:
      return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }
}

std::string HexLine(const char* pszLabel, const unsigned char* pBytes, std::size_t nLength) {
  std::string line(pszLabel);
  line.append("  ");
  AppendHex(&line, pBytes, nLength, ' ');
  return line;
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

AnswerLines::AnswerLines(unsigned long nCookie, long nValue, IMSGData* pData) {
  char szLine[160];
  std::snprintf(szLine, sizeof(szLine), "cookie %lu  value %ld", nCookie, nValue);
  std::string first(szLine);
  if (pData == nullptr) {
    m_lines.push_back(first + "  no result");
    return;
  }
  const int nCount = pData->GetCount();
  const int nRecSize = pData->GetRecSize();
  std::snprintf(szLine, sizeof(szLine), "  rebuild '%c'  reccount %d  count %d  recsize %d",
                pData->GetRebuild(), pData->GetRecCount(), nCount, nRecSize);
  m_lines.push_back(first + szLine);
  m_lines.push_back(HexLine("head", pData->GetHead(), 28));
  if (nCount <= 0 || nRecSize <= 0) return;
  const unsigned long long nTotal =
      static_cast<unsigned long long>(nCount) * static_cast<unsigned long long>(nRecSize);
  if (nTotal > kMaxAnswerBytes) {
    m_lines.push_back("records too large to show");
    return;
  }
  m_records.resize(static_cast<std::size_t>(nTotal));
  if (pData->GetRecords(m_records.data(), static_cast<unsigned long>(nTotal)) != 1) {
    m_records.clear();
    m_lines.push_back("records could not be read");
    return;
  }
  m_nRecords = static_cast<std::size_t>(nCount);
  m_nRecSize = static_cast<std::size_t>(nRecSize);
}

std::string AnswerLines::Line(std::size_t nLine) const {
  if (nLine < m_lines.size()) return m_lines[nLine];
  const std::size_t nRecord = nLine - m_lines.size();
  if (nRecord >= m_nRecords) return std::string();
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "rec %zu", nRecord);
  return HexLine(szLabel, m_records.data() + nRecord * m_nRecSize, m_nRecSize);
}

std::size_t AnswerLines::Widest() const {
  std::size_t nWidest = 0;
  for (const std::string& line : m_lines) nWidest = std::max(nWidest, line.size());
  if (m_nRecords > 0) nWidest = std::max(nWidest, Line(Count() - 1).size());
  return nWidest;
}

HWND OpenAnswerWindow(HWND hOwner, const std::string& title, AnswerLines lines) {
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
  auto* pLines = new (std::nothrow) AnswerLines(std::move(lines));
  if (pLines == nullptr) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pLines));
  RECT rc;
  GetClientRect(hWnd, &rc);
  // No data of its own: the list asks for each line it draws (WM_DRAWITEM).
  const HWND hList = CreateWindowExA(
      0, "LISTBOX", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NODATA | LBS_OWNERDRAWFIXED |
          LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
      0, 0, rc.right, rc.bottom, hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
      GetModuleHandleA(nullptr), nullptr);
  if (hList != nullptr) {
    SendMessageA(hList, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), 0);
    SendMessageA(hList, LB_SETCOUNT, pLines->Count(), 0);
    const std::size_t nWidest = std::min(pLines->Widest(), kMaxDrawnChars);
    SendMessageA(hList, LB_SETHORIZONTALEXTENT,
                 static_cast<WPARAM>(nWidest) * static_cast<WPARAM>(CharSize(hWnd).cx) + 4, 0);
  }
  // Shown only now, with its lines in place, so that its first paint is its whole content.
  ShowWindow(hWnd, SW_SHOWNORMAL);
  UpdateWindow(hWnd);
  return hWnd;
}
