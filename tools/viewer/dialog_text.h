// Reading the edit fields of the viewer's dialogs, and their OK and Cancel buttons.
#ifndef NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_
#define NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_

#include <string>

#include <windows.h>

// The text of dialog item nId, whole whatever its length.
std::string DialogItemText(HWND hDlg, int nId);

// Answers WM_COMMAND of a dialog whose fields make one request. OK calls pAccept(hDlg), which
// reads and checks the fields and stores the request when they are sound: an empty answer ends
// the dialog with IDOK, any other is shown in the error line (IDC_ERROR) and the dialog stays.
// Cancel ends it with IDCANCEL. Returns TRUE for those two, FALSE for any other command.
// The dialog's thread.
INT_PTR OnDialogCommand(HWND hDlg, WPARAM wParam, std::string (*pAccept)(HWND hDlg));

#endif  // NORLEN_TOOLS_VIEWER_DIALOG_TEXT_H_
