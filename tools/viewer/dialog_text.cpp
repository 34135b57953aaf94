/*
 * Reads dialog fields into strings sized from the window's text length, and turns OK and Cancel
 * into closing the dialog or showing a problem.
 */
#include "dialog_text.h"

#include <vector>

#include "resource.h"

std::string DialogItemText(HWND hDlg, int nId) {
  const HWND hItem = GetDlgItem(hDlg, nId);
  if (hItem == nullptr) return std::string();
  const int nLength = GetWindowTextLengthA(hItem);
  // One more than the length, for the terminating null; a length of 0 still gives a valid one-byte
  // buffer.
  std::vector<char> buffer(static_cast<std::size_t>(nLength > 0 ? nLength : 0) + 1);
  const int nCopied = GetWindowTextA(hItem, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<std::size_t>(nCopied > 0 ? nCopied : 0));
}

INT_PTR OnDialogCommand(HWND hDlg, WPARAM wParam, std::string (*pAccept)(HWND hDlg)) {
  if (LOWORD(wParam) == IDOK) {
    const std::string problem = pAccept(hDlg);
    if (problem.empty()) {
      EndDialog(hDlg, IDOK);
    } else {
      SetDlgItemTextA(hDlg, IDC_ERROR, problem.c_str());
    }
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(hDlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}
