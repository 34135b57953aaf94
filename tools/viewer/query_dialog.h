// The query dialog (IDD_QUERY): the five fields of MSGParamQuery.
#ifndef NORLEN_TOOLS_VIEWER_QUERY_DIALOG_H_
#define NORLEN_TOOLS_VIEWER_QUERY_DIALOG_H_

#include <string>

#include "watch_options.h"  // QuerySpec
#include <windows.h>

// Shows the modal dialog over hOwner with *pQuery's values filled in. Returns true with
// *pQuery replaced after Send, once the fields read as the monitor's --query does (BID of at
// most 8 and Key of at most 18 characters, three 32-bit integers); false after Cancel.
// Owner's thread; runs a modal message loop.
bool RunQueryDialog(HWND hOwner, QuerySpec* pQuery);

// Reads the five field texts as the dialog does into *pQuery: an empty string on success, else
// the reason (and *pQuery is unspecified).
std::string ParseQueryFields(const std::string& bid, const std::string& key,
                             const std::string& tradeDate, const std::string& resetSeed,
                             const std::string& recCount, QuerySpec* pQuery);

#endif  // NORLEN_TOOLS_VIEWER_QUERY_DIALOG_H_
