// A query's answer in a window of its own: the result's fields, the 28 head bytes and every
// record in hex. One window per answer, owned by the main window; it deletes itself on close.
#ifndef NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_
#define NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_

#include <string>

#include "platform/win.h"
#include "norlen.h"

// The window class of answer windows, for tests that look for them.
extern const char kAnswerWindowClass[];

// Registers the answer window class (once per process; later calls do nothing). Returns false
// when it could not be registered.
bool RegisterAnswerWindow();

// The answer's text, lines ending in "\r\n":
//   "cookie C  value V  rebuild 'R'  reccount N  count N  recsize S"
//   "head  44 45 ..."  (28 bytes)
//   "rec 0  00 00 ..." (one line per record, recsize bytes)
// pData null: "cookie C  value V  no result". Reads pData, which must be valid (between
// WM_QZREQNOTIFY and QZMRelease); copies at most kMaxAnswerBytes of records.
std::string FormatAnswer(unsigned long nCookie, long nValue, IMSGData* pData);

constexpr unsigned long kMaxAnswerBytes = 1u << 20;

// Opens a window owned by hOwner that shows text under title. Returns its handle, or null.
HWND OpenAnswerWindow(HWND hOwner, const std::string& title, const std::string& text);

#endif  // NORLEN_TOOLS_VIEWER_ANSWER_WINDOW_H_
