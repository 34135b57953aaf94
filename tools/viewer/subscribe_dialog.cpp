/*
 * Runs the modal subscribe dialog and checks what was typed in it. RunSubscribeDialog passes the
 * caller's request as the dialog parameter; SubscribeProc keeps that pointer in DWLP_USER, and
 * AcceptSubscribe writes through it once CheckSubscribeRequest finds no problem.
 */
#include "subscribe_dialog.h"

#include "dialog_text.h"
#include "resource.h"

namespace {

// Stores the fields in the dialog's SubscribeRequest when they make one.
std::string AcceptSubscribe(HWND hDlg) {
  // Filled as a local first, so a refused entry leaves the caller's request as it was.
  SubscribeRequest request;
  request.id = DialogItemText(hDlg, IDC_ID);
  request.key = DialogItemText(hDlg, IDC_KEY);
  const std::string problem = CheckSubscribeRequest(request);
  if (problem.empty()) {
    *reinterpret_cast<SubscribeRequest*>(GetWindowLongPtrA(hDlg, DWLP_USER)) = request;
  }
  return problem;
}

INT_PTR CALLBACK SubscribeProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  switch (nMessage) {
    case WM_INITDIALOG:
      // lParam is the pointer given to DialogBoxParamA; AcceptSubscribe reads it back from here.
      SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      return OnDialogCommand(hDlg, wParam, &AcceptSubscribe);
    default:
      return FALSE;
  }
}

}  // namespace

std::string CheckSubscribeRequest(const SubscribeRequest& request) {
  if (request.id.empty()) return "An identifier is needed.";
  // As on the command line (ID:KEY), where the first colon ends the identifier.
  if (request.id.find(':') != std::string::npos) return "An identifier cannot hold ':'.";
  return std::string();
}

bool RunSubscribeDialog(HWND hOwner, SubscribeRequest* pRequest) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SUBSCRIBE), hOwner,
                         &SubscribeProc, reinterpret_cast<LPARAM>(pRequest)) == IDOK;
}
