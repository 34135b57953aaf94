/*
 * Turns one query answer into lines of text and shows them in a window filled by an owner-drawn
 * list box. AnswerLines copies what it needs out of the result once, then formats a line on
 * request in the current view; the window procedure asks it for lines to paint, copy or hand out
 * by message. Each window owns its AnswerState through GWLP_USERDATA, from OpenAnswerWindow until
 * WM_NCDESTROY. Changes of view go through ShowView, which also refits the list, because the
 * number of lines and their width depend on the view.
 */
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

// The View menu's commands: the view's number, offset.
constexpr int kViewCommandBase = 100;

// What an answer window keeps: its lines, and the integer view that H goes back to.
struct AnswerState {
  explicit AnswerState(AnswerLines taken) : lines(std::move(taken)) {}
  AnswerLines lines;
  AnswerView lastIntegers = AnswerView::kInt32;
};

// Null until OpenAnswerWindow has stored the state, and again after WM_NCDESTROY, so messages sent
// while the window is being created find nothing. Code that uses the lines has to test for it
// first.
AnswerState* StateOf(HWND hWnd) {
  return reinterpret_cast<AnswerState*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

HFONT Font() { return static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)); }

// Measures the same font that DrawLine uses, so that row height and scroll width agree with the
// drawn text. If no DC or metrics can be had, 8 by 16 pixels stand in.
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

// The width of a column of integers of nBytes: the longest number and its sign.
std::size_t IntegerWidth(std::size_t nBytes) {
  // The widths are those of -128, -32768, -2147483648 and, for eight bytes, -9223372036854775808:
  // 4, 6, 11 and 20 characters.
  switch (nBytes) {
    case 1:
      return 4;
    case 2:
      return 6;
    case 4:
      return 11;
    default:
      return 20;
  }
}

void PadLeft(std::string* pOut, const char* pszText, std::size_t nWidth) {
  const std::size_t nLength = std::strlen(pszText);
  if (nLength < nWidth) pOut->append(nWidth - nLength, ' ');
  pOut->append(pszText);
}

long long ReadSigned(const unsigned char* pBytes, std::size_t nBytes) {
  unsigned long long nValue = 0;
  // Starts from the last byte, the most significant one in little-endian order: FE FF gives 0xFF,
  // then 0xFFFE.
  for (std::size_t i = nBytes; i-- > 0;) nValue = (nValue << 8) | pBytes[i];
  const unsigned bits = static_cast<unsigned>(nBytes * 8);
  // For two bytes, 0xFFFE has bit 15 set, so all bits from 16 up are set too and the result is -2.
  // Eight bytes already fill the value, and a shift by all 64 bits would be undefined, hence the
  // test on bits.
  if (bits < 64 && (nValue >> (bits - 1)) != 0) nValue |= ~0ull << bits;  // sign extension
  return static_cast<long long>(nValue);
}

std::string HexLine(const char* pszLabel, const unsigned char* pBytes, std::size_t nLength) {
  std::string line(pszLabel);
  line.append("  ");
  AppendHex(&line, pBytes, nLength, ' ');
  return line;
}

void AppendField(std::string* pOut, const char* pszName, const unsigned char* pField,
                 std::size_t nWidth) {
  pOut->append("  ").append(pszName).append(" '");
  const std::size_t nLength = FieldLength(reinterpret_cast<const char*>(pField), nWidth);
  AppendSafeText(pOut, pField, nLength);
  pOut->push_back('\'');
}

void DrawLine(const AnswerLines& lines, const DRAWITEMSTRUCT& item) {
  const bool bSelected = (item.itemState & ODS_SELECTED) != 0;
  SetBkColor(item.hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(item.hDC, GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const HGDIOBJ hOld = SelectObject(item.hDC, Font());
  std::string text;
  // An empty list box can ask for item -1, which as an unsigned itemID lies beyond Count() and
  // leaves the text empty; the row is still filled.
  if (item.itemID < lines.Count()) text = lines.Line(item.itemID);
  if (text.size() > kMaxDrawnChars) text.resize(kMaxDrawnChars);
  // ETO_OPAQUE paints the whole row in the background colour along with the text, so no separate
  // erase is needed, and ETO_CLIPPED keeps a long line inside its row.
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
  // Lines are copied whole, without the kMaxDrawnChars cut that applies to drawing.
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
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  if (SetClipboardData(CF_TEXT, hData) == nullptr) GlobalFree(hData);
  CloseClipboard();
}

// The list's count and scroll width after the lines changed.
void FitList(HWND hWnd, const AnswerLines& lines) {
  const HWND hList = GetDlgItem(hWnd, kListId);
  if (hList == nullptr) return;
  // LB_SETCOUNT works only on a list created with LBS_NODATA. The view must be set before this,
  // because with records present the integer views have one line more than hex.
  SendMessageA(hList, LB_SETCOUNT, lines.Count(), 0);
  const std::size_t nWidest = std::min(lines.Widest(), kMaxDrawnChars);
  // In pixels: 100 characters of 8 pixels give 804, the extra 4 leaving room for the 2-pixel
  // indent in DrawLine. The cap at kMaxDrawnChars matches the cut made there.
  SendMessageA(hList, LB_SETHORIZONTALEXTENT,
               static_cast<WPARAM>(nWidest) * static_cast<WPARAM>(CharSize(hWnd).cx) + 4, 0);
  InvalidateRect(hList, nullptr, TRUE);
}

// The view is stored before FitList runs, since that counts and measures the lines in the new
// view. Hex does not overwrite lastIntegers, which is how H finds its way back to, say, the 16-bit
// columns.
void ShowView(HWND hWnd, AnswerState* pState, AnswerView view) {
  if (view != AnswerView::kHex) pState->lastIntegers = view;
  pState->lines.SetView(view);
  for (const int nView : {0, 1, 2, 4, 8}) {
    CheckMenuItem(GetMenu(hWnd), static_cast<UINT>(kViewCommandBase + nView),
                  MF_BYCOMMAND | (nView == static_cast<int>(view) ? MF_CHECKED : MF_UNCHECKED));
  }
  FitList(hWnd, pState->lines);
}

// A key of the list that picks a view: H toggles hex, 1, 2, 4 and 8 the integers' bytes.
bool ViewOfKey(const AnswerState& state, WPARAM nKey, AnswerView* pView) {
  switch (nKey) {
    case kAnswerHexKey:
      *pView = state.lines.View() == AnswerView::kHex ? state.lastIntegers : AnswerView::kHex;
      return true;
    case '1':
      *pView = AnswerView::kInt8;
      return true;
    case '2':
      *pView = AnswerView::kInt16;
      return true;
    case '4':
      *pView = AnswerView::kInt32;
      return true;
    case '8':
      *pView = AnswerView::kInt64;
      return true;
    default:
      return false;
  }
}

// The popup becomes part of the bar, and the bar part of the window it is given to, so destroying
// the window frees both.
HMENU MakeMenu() {
  const HMENU hView = CreatePopupMenu();
  AppendMenuA(hView, MF_STRING, kViewCommandBase + 4, "&32-bit integers\t4");
  AppendMenuA(hView, MF_STRING, kViewCommandBase + 1, "&8-bit integers\t1");
  AppendMenuA(hView, MF_STRING, kViewCommandBase + 2, "&16-bit integers\t2");
  AppendMenuA(hView, MF_STRING, kViewCommandBase + 8, "&64-bit integers\t8");
  AppendMenuA(hView, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(hView, MF_STRING, kViewCommandBase + 0, "&Hex\tH");
  const HMENU hMenu = CreateMenu();
  AppendMenuA(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hView), "&View");
  return hMenu;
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
      const AnswerState* pState = StateOf(hWnd);
      if (pState != nullptr) {
        DrawLine(pState->lines, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      AnswerState* pState = StateOf(hWnd);
      // A notification carrying the list's id, 1, gives -99 here and is ignored; command 104 gives
      // 4, the value of kInt32.
      const int nCommand = LOWORD(wParam) - kViewCommandBase;
      if (pState != nullptr &&
          (nCommand == 0 || nCommand == 1 || nCommand == 2 || nCommand == 4 || nCommand == 8)) {
        ShowView(hWnd, pState, static_cast<AnswerView>(nCommand));
      }
      return 0;
    }
    // The list acts on the returned value: -1 leaves the key to its default handling, such as
    // moving the selection, and -2 says that the key has been dealt with.
    case WM_VKEYTOITEM: {
      AnswerState* pState = StateOf(hWnd);
      if (pState == nullptr) return -1;
      const bool bControl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      const HWND hList = reinterpret_cast<HWND>(lParam);
      AnswerView view = AnswerView::kHex;
      if (bControl && LOWORD(wParam) == 'C') {
        CopySelection(hWnd, hList, pState->lines);
        return -2;
      }
      if (bControl && LOWORD(wParam) == 'A') {
        SendMessageA(hList, LB_SELITEMRANGEEX, 0, static_cast<LPARAM>(pState->lines.Count() - 1));
        return -2;
      }
      if (!bControl && ViewOfKey(*pState, LOWORD(wParam), &view)) {
        ShowView(hWnd, pState, view);
        return -2;
      }
      return -1;
    }
    case kAnswerLineCount: {
      const AnswerState* pState = StateOf(hWnd);
      return pState == nullptr ? 0 : static_cast<LRESULT>(pState->lines.Count());
    }
    case kAnswerGetLine: {
      const AnswerState* pState = StateOf(hWnd);
      if (pState == nullptr || wParam >= pState->lines.Count()) return 0;
      *reinterpret_cast<std::string*>(lParam) = pState->lines.Line(wParam);
      return 1;
    }
    case WM_NCDESTROY:
      // This is the last message a window gets, so no later one can need the state. Clearing the
      // slot makes StateOf return null instead of a dangling pointer.
      delete StateOf(hWnd);
      SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
      return DefWindowProcA(hWnd, nMessage, wParam, lParam);
    default:
      return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }
}

// Where the answer goes: beside the owner, on the side with room; when neither side has room
// for kMinWidth, the owner moves to the edge of the work area first (when that makes room).
RECT PlaceBeside(HWND hOwner) {
  constexpr int kWidth = 760;
  constexpr int kMinWidth = 360;
  constexpr int kHeight = 320;
  constexpr int kGap = 8;
  RECT rcWork = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
  RECT rcOwner = {rcWork.left, rcWork.top, rcWork.left, rcWork.top};
  if (hOwner != nullptr) GetWindowRect(hOwner, &rcOwner);
  const int nOwnerWidth = rcOwner.right - rcOwner.left;
  // With a work area from 0 to 1920 and an owner from 300 to 1600, 312 pixels remain on the right
  // and 292 on the left, both under kMinWidth. As 1920 - 1300 - 8 = 612 is enough, the owner moves
  // to 0 and the right side then offers 612.
  int nRight = rcWork.right - rcOwner.right - kGap;
  const int nLeft = rcOwner.left - rcWork.left - kGap;
  if (nRight < kMinWidth && nLeft < kMinWidth && hOwner != nullptr && !IsZoomed(hOwner) &&
      rcWork.right - rcWork.left - nOwnerWidth - kGap >= kMinWidth) {
    SetWindowPos(hOwner, nullptr, rcWork.left, rcOwner.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    OffsetRect(&rcOwner, rcWork.left - rcOwner.left, 0);
    nRight = rcWork.right - rcOwner.right - kGap;
  }
  const int nHeight = std::min<int>(kHeight, rcWork.bottom - rcOwner.top);
  RECT rc;
  // The right side wins if it holds kMinWidth or has at least as much room as the left. The width
  // does not go below kMinWidth: short of room, the window is pushed back into the work area and
  // overlaps the owner instead.
  if (nRight >= kMinWidth || nRight >= nLeft) {
    const int nWidth = std::max(std::min(kWidth, nRight), kMinWidth);
    rc.left = std::min<int>(rcOwner.right + kGap, rcWork.right - nWidth);
    rc.right = rc.left + nWidth;
  } else {
    const int nWidth = std::max(std::min(kWidth, nLeft), kMinWidth);
    rc.right = std::max<int>(rcOwner.left - kGap, rcWork.left + nWidth);
    rc.left = rc.right - nWidth;
  }
  rc.top = rcOwner.top;
  rc.bottom = rc.top + std::max(nHeight, 120);
  return rc;
}

}  // namespace

bool RegisterAnswerWindow() {
  WNDCLASSA wc = {};
  // Asking for the class first lets repeated calls succeed, where registering the same name twice
  // would fail.
  if (GetClassInfoA(GetModuleHandleA(nullptr), kAnswerWindowClass, &wc)) return true;
  wc.lpfnWndProc = &AnswerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kAnswerWindowClass;
  return RegisterClassA(&wc) != 0;
}

// Copies everything out of pData, so the lines stay usable after the result is released.
// m_nRecords and m_nRecSize are set last, once the bytes have been read; after an early return
// they are still 0 and the other methods show no records.
AnswerLines::AnswerLines(unsigned long nCookie, long nValue, IMSGData* pData) {
  char szLine[160];
  std::snprintf(szLine, sizeof(szLine), "cookie %lu  value %ld", nCookie, nValue);
  m_fields = szLine;
  if (pData == nullptr) {
    m_fields += "  no result";
    return;
  }
  m_bResult = true;
  const int nCount = pData->GetCount();
  const int nRecSize = pData->GetRecSize();
  m_nCount = nCount;
  std::snprintf(szLine, sizeof(szLine), "  rebuild '%c'  reccount %d  count %d  recsize %d",
                pData->GetRebuild(), pData->GetRecCount(), nCount, nRecSize);
  m_fields += szLine;
  std::memcpy(m_head, pData->GetHead(), sizeof(m_head));
  m_bHaveHead = true;
  if (nCount <= 0 || nRecSize <= 0) return;
  // Widened before multiplying, because the product of two ints can overflow: 100000 records of
  // 100000 bytes make 10000000000. A total of exactly kMaxAnswerBytes is still accepted.
  const unsigned long long nTotal =
      static_cast<unsigned long long>(nCount) * static_cast<unsigned long long>(nRecSize);
  if (nTotal > kMaxAnswerBytes) {
    m_problem = "records too large to show";
    return;
  }
  m_records.resize(static_cast<std::size_t>(nTotal));
  if (pData->GetRecords(m_records.data(), static_cast<unsigned long>(nTotal)) != 1) {
    m_records.clear();
    m_problem = "records could not be read";
    return;
  }
  m_nRecords = static_cast<std::size_t>(nCount);
  m_nRecSize = static_cast<std::size_t>(nRecSize);
}

std::size_t AnswerLines::Count() const {
  // Which lines are counted here must match Line, which passes over the same ones in turn.
  std::size_t nLines = 1 + (m_bHaveHead ? 1 : 0) + (m_problem.empty() ? 0 : 1) + m_nRecords;
  if (m_nRecords > 0 && m_view != AnswerView::kHex) ++nLines;  // the columns' offsets
  return nLines;
}

std::string AnswerLines::Title() const {
  // As wide as the widest label, "rec N" of the last record.
  std::string line("rec");
  // For 12 records the last label is "rec 11", so the width is 4 + 2 = 6. Call this only in an
  // integer view with records present: with none, m_nRecords - 1 would wrap around, and in hex
  // nBytes would be a zero divisor.
  const std::size_t nLabel = 4 + std::to_string(m_nRecords - 1).size();
  line.append(nLabel - line.size(), ' ');
  const std::size_t nBytes = static_cast<std::size_t>(m_view);
  const std::size_t nWhole = m_nRecSize / nBytes;
  char szOffset[24];
  for (std::size_t i = 0; i < nWhole; ++i) {
    std::snprintf(szOffset, sizeof(szOffset), "+%zu", i * nBytes);
    line.append("  ");
    PadLeft(&line, szOffset, IntegerWidth(nBytes));
  }
  // Bytes too few for a whole integer share one heading: records of 10 bytes with 4-byte integers
  // show +0, +4 and +8, and Line prints the last two bytes in hex.
  if (nWhole * nBytes < m_nRecSize) {
    std::snprintf(szOffset, sizeof(szOffset), "  +%zu", nWhole * nBytes);
    line.append(szOffset);
  }
  return line;
}

std::string AnswerLines::Line(std::size_t nLine) const {
  if (nLine == 0) return m_fields;
  std::size_t n = nLine - 1;
  if (m_bHaveHead) {
    if (n == 0) {
      if (m_view == AnswerView::kHex) return HexLine("head", m_head, sizeof(m_head));
      std::string line("head");
      AppendField(&line, "BID", m_head, 9);
      AppendField(&line, "Key", m_head + 9, 19);
      return line;
    }
    --n;
  }
  if (!m_problem.empty()) return n == 0 ? m_problem : std::string();
  if (m_nRecords > 0 && m_view != AnswerView::kHex) {
    if (n == 0) return Title();
    --n;
  }
  if (n >= m_nRecords) return std::string();
  const unsigned char* pRecord = m_records.data() + n * m_nRecSize;
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "rec %zu", n);
  if (m_view == AnswerView::kHex) return HexLine(szLabel, pRecord, m_nRecSize);
  std::string line(szLabel);
  // Pads to the same label width as Title, so that headings and numbers line up.
  line.append(4 + std::to_string(m_nRecords - 1).size() - line.size(), ' ');
  const std::size_t nBytes = static_cast<std::size_t>(m_view);
  const std::size_t nWhole = m_nRecSize / nBytes;
  char szValue[24];
  for (std::size_t i = 0; i < nWhole; ++i) {
    std::snprintf(szValue, sizeof(szValue), "%lld", ReadSigned(pRecord + i * nBytes, nBytes));
    line.append("  ");
    PadLeft(&line, szValue, IntegerWidth(nBytes));
  }
  if (nWhole * nBytes < m_nRecSize) {
    line.append("  ");
    AppendHex(&line, pRecord + nWhole * nBytes, m_nRecSize - nWhole * nBytes, ' ');
  }
  return line;
}

// Formats the few fixed lines and just the last record, which keeps the cost independent of the
// number of records. Integer lines are padded to equal length, and in hex the last record has the
// longest label.
std::size_t AnswerLines::Widest() const {
  std::size_t nWidest = 0;
  const std::size_t nFixed = Count() - m_nRecords;
  for (std::size_t i = 0; i < nFixed; ++i) nWidest = std::max(nWidest, Line(i).size());
  if (m_nRecords > 0) nWidest = std::max(nWidest, Line(Count() - 1).size());
  return nWidest;
}

std::string AnswerLines::Summary() const {
  if (!m_bResult) return "answered, no result";
  return "answered, " + std::to_string(m_nCount) + (m_nCount == 1 ? " record" : " records");
}

// Takes over lines: once the state is stored in the window, the window procedure frees it, and the
// caller has nothing to delete.
HWND OpenAnswerWindow(HWND hOwner, const std::string& title, AnswerLines lines) {
  if (!RegisterAnswerWindow()) return nullptr;
  const RECT rc = PlaceBeside(hOwner);
  const HWND hWnd = CreateWindowExA(0, kAnswerWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hOwner,
                                    MakeMenu(), GetModuleHandleA(nullptr), nullptr);
  if (hWnd == nullptr) return nullptr;
  auto* pState = new (std::nothrow) AnswerState(std::move(lines));
  if (pState == nullptr) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  // Must come before the list is made and ShowView runs, since painting and commands look the
  // state up here.
  SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pState));
  RECT rcClient;
  GetClientRect(hWnd, &rcClient);
  // No data of its own: the list asks for each line it draws (WM_DRAWITEM).
  const HWND hList = CreateWindowExA(
      0, "LISTBOX", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NODATA | LBS_OWNERDRAWFIXED |
          LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
      0, 0, rcClient.right, rcClient.bottom, hWnd,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), GetModuleHandleA(nullptr), nullptr);
  if (hList != nullptr) SendMessageA(hList, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), 0);
  // Passing the current view leaves the lines as they are but sets the first check mark, the line
  // count and the scroll width.
  ShowView(hWnd, pState, pState->lines.View());
  // Shown only now, with its lines in place, so that its first paint is its whole content.
  ShowWindow(hWnd, SW_SHOWNORMAL);
  UpdateWindow(hWnd);
  return hWnd;
}
