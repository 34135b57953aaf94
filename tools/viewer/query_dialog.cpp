/*
 * Lets the user edit one QuerySpec in a modal dialog. The pointer given to RunQueryDialog travels
 * through DialogBoxParamA to WM_INITDIALOG, which keeps it in DWLP_USER and fills the fields from
 * it. AcceptQuery reads the fields back through ParseQueryFields and writes to that same object,
 * so it must outlive the dialog.
 */
#include "query_dialog.h"

#include "dialog_text.h"
#include "resource.h"

namespace {

void SetNumber(HWND hDlg, int nId, int32_t nValue) {
  SetDlgItemTextA(hDlg, nId, std::to_string(nValue).c_str());
}

// Stores the fields in the dialog's QuerySpec when they make a query.
std::string AcceptQuery(HWND hDlg) {
  // Parsed into a local first, so a rejected field leaves the caller's values alone.
  QuerySpec query;
  const std::string problem =
      ParseQueryFields(DialogItemText(hDlg, IDC_BID), DialogItemText(hDlg, IDC_QUERY_KEY),
                       DialogItemText(hDlg, IDC_TRADE_DATE), DialogItemText(hDlg, IDC_RESET_SEED),
                       DialogItemText(hDlg, IDC_REC_COUNT), &query);
  if (problem.empty()) *reinterpret_cast<QuerySpec*>(GetWindowLongPtrA(hDlg, DWLP_USER)) = query;
  return problem;
}

INT_PTR CALLBACK QueryProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  switch (nMessage) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
      const auto* pQuery = reinterpret_cast<const QuerySpec*>(lParam);
      SetDlgItemTextA(hDlg, IDC_BID, pQuery->bid.c_str());
      SetDlgItemTextA(hDlg, IDC_QUERY_KEY, pQuery->key.c_str());
      SetNumber(hDlg, IDC_TRADE_DATE, pQuery->nTradeDate);
      SetNumber(hDlg, IDC_RESET_SEED, pQuery->nResetSeed);
      SetNumber(hDlg, IDC_REC_COUNT, pQuery->nRecCount);
      return TRUE;
    }
    case WM_COMMAND:
      return OnDialogCommand(hDlg, wParam, &AcceptQuery);
    default:
      return FALSE;
  }
}

}  // namespace

std::string ParseQueryFields(const std::string& bid, const std::string& key,
                             const std::string& tradeDate, const std::string& resetSeed,
                             const std::string& recCount, QuerySpec* pQuery) {
  const std::string fields[] = {bid, key, tradeDate, resetSeed, recCount};
  std::string joined;
  for (const std::string& field : fields) {
    // The fields are joined for the command line's parser, where a comma separates them.
    if (field.find(',') != std::string::npos) return "A field cannot hold ','.";
    // The address test adds the comma even when the first field is empty, which keeps the
    // positions: an empty BID and key K start the text with ",K" and not with "K".
    if (!joined.empty() || &field != &fields[0]) joined.push_back(',');
    joined.append(field);
  }
  return ParseQuerySpec(joined, pQuery);
}

bool RunQueryDialog(HWND hOwner, QuerySpec* pQuery) {
  // DialogBoxParamA gives -1 when it cannot make the dialog, which the caller sees as false, like
  // Cancel.
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_QUERY), hOwner, &QueryProc,
                         reinterpret_cast<LPARAM>(pQuery)) == IDOK;
}
