// Reading and writing the edit fields of the viewer's dialogs.
#ifndef NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_
#define NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_

#include <string>

#include "platform/win.h"

// The text of dialog item nId, whole whatever its length.
std::string DialogItemText(HWND hDlg, int nId);

#endif  // NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_
