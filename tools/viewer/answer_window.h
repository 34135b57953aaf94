// A query's answer in a window of its own: the result's fields, the 28 head bytes and every
// record in hex. One window per answer, owned by the main window; it deletes itself on close.
// The records are kept as the library gave them and a line is formatted only when it is drawn
// (a list without data of its own), so the largest answer opens as quickly as the smallest.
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

// What an answer window shows, line by line:
//   "cookie C  value V  rebuild 'R'  reccount N  count N  recsize S"
//   "head  44 45 ..."  (28 bytes)
//   "rec 0  00 00 ..." (one line per record, recsize bytes)
// With no result: "cookie C  value V  no result". Records beyond kMaxAnswerBytes, or that could
// not be read, make one line that says so.
class AnswerLines {
 public:
  // Reads pData, which must be valid (between WM_QZREQNOTIFY and QZMRelease); null: no result.
  AnswerLines(unsigned long nCookie, long nValue, IMSGData* pData);

  std::size_t Count() const { return m_lines.size() + m_nRecords; }
  // Line nLine (below Count()), without its end.
  std::string Line(std::size_t nLine) const;
  // The longest line's length.
  std::size_t Widest() const;

 private:
  std::vector<std::string> m_lines;  // the lines before the records
  std::vector<unsigned char> m_records;
  std::size_t m_nRecords = 0;
  std::size_t m_nRecSize = 0;
};

// Messages an answer window answers (for tests): the number of its lines, and line wParam
// copied into the std::string at lParam (returns 1, or 0 past the last line).
constexpr UINT kAnswerLineCount = WM_APP + 1;
constexpr UINT kAnswerGetLine = WM_APP + 2;

// Opens a window owned by hOwner that shows the lines under title. Returns its handle, or null.
HWND OpenAnswerWindow(HWND hOwner, const std::string& title, AnswerLines lines);

#endif  // NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_
