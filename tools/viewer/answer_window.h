// A query's answer in a window of its own: the result's fields, the head's fields and every
// record as columns of little-endian signed integers (32 bits by default, or 8, 16 or 64), or
// in hex, one keystroke away. One window per answer, owned by the main window and opened beside
// it; it deletes itself on close. The records are kept as the library gave them and a line is
// formatted only when it is drawn (a list without data of its own), so the largest answer opens
// as quickly as the smallest.
#ifndef NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_
#define NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>
#include "norlen.h"

// The window class of answer windows, for tests that look for them.
extern const char kAnswerWindowClass[];

// Registers the answer window class (once per process; later calls do nothing). Returns false
// when it could not be registered.
bool RegisterAnswerWindow();

constexpr unsigned long kMaxAnswerBytes = 1u << 20;

// How the records are shown: hex bytes, or integers of this many bytes.
enum class AnswerView { kHex = 0, kInt8 = 1, kInt16 = 2, kInt32 = 4, kInt64 = 8 };

// What an answer window shows, line by line:
//   "cookie C  value V  rebuild 'R'  reccount N  count N  recsize S"
//   "head  BID 'DEMO'  Key 'ALPHA'"     (hex view: "head  44 45 ..." of the 28 bytes)
//   "rec        +0        +4 ..."       (integer views: each column's byte offset)
//   "rec 0       0  20261222 ..."       (one line per record; bytes past the last whole integer
//                                        in hex at the end; hex view: "rec 0  00 00 ...")
// With no result: "cookie C  value V  no result". Records beyond kMaxAnswerBytes, or that could
// not be read, make one line that says so.
class AnswerLines {
 public:
  // Reads pData, which must be valid (between WM_QZREQNOTIFY and QZMRelease); null: no result.
  AnswerLines(unsigned long nCookie, long nValue, IMSGData* pData);

  void SetView(AnswerView view) { m_view = view; }
  AnswerView View() const { return m_view; }

  std::size_t Count() const;
  // Line nLine (below Count()), without its end.
  std::string Line(std::size_t nLine) const;
  // The longest line's length.
  std::size_t Widest() const;
  // What the status bar says once the answer is in: "answered, N records".
  std::string Summary() const;

 private:
  std::string Title() const;

  std::string m_fields;  // the first line
  bool m_bHaveHead = false;
  unsigned char m_head[28] = {};
  std::string m_problem;  // the records could not be shown: why
  bool m_bResult = false;
  int m_nCount = 0;
  std::vector<unsigned char> m_records;
  std::size_t m_nRecords = 0;
  std::size_t m_nRecSize = 0;
  AnswerView m_view = AnswerView::kInt32;
};

// Messages an answer window answers (for tests): the number of its lines, and line wParam
// copied into the std::string at lParam (returns 1, or 0 past the last line).
constexpr UINT kAnswerLineCount = WM_APP + 1;
constexpr UINT kAnswerGetLine = WM_APP + 2;

// Its keys (the list's WM_KEYDOWN) and the same commands in its View menu.
constexpr int kAnswerHexKey = 'H';  // hex, or back to the integers shown before

// Opens a window owned by hOwner that shows the lines under title, beside the owner on the side
// with room (the owner moves over when neither side has room enough). Returns its handle, or
// null.
HWND OpenAnswerWindow(HWND hOwner, const std::string& title, AnswerLines lines);

#endif  // NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_
