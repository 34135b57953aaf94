// The subscribe dialog (IDD_SUBSCRIBE): an identifier and, optionally, one key under it.
#ifndef NORLEN_TOOLS_VIEWER_SUBSCRIBE_DIALOG_H_
#define NORLEN_TOOLS_VIEWER_SUBSCRIBE_DIALOG_H_

#include <string>

#include <windows.h>

struct SubscribeRequest {
  std::string id;
  std::string key;  // empty: every key of the identifier
};

// Shows the modal dialog over hOwner. Returns true with *pRequest filled after OK (the
// identifier is not empty and holds no colon), false after Cancel.
// Owner's thread; runs a modal message loop.
bool RunSubscribeDialog(HWND hOwner, SubscribeRequest* pRequest);

// Checks a request as the dialog does: an empty string when it can be sent, else the reason.
std::string CheckSubscribeRequest(const SubscribeRequest& request);

#endif  // NORLEN_TOOLS_VIEWER_SUBSCRIBE_DIALOG_H_
