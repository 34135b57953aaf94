// The pane under the table: the latest texts, newest at the top. Window thread only.
#ifndef NORLEN_TOOLS_VIEWER_TEXT_PANE_H_
#define NORLEN_TOOLS_VIEWER_TEXT_PANE_H_

#include <cstdint>

#include <windows.h>
#include "recent_texts.h"

class TextPane {
 public:
  // Keeps pTexts; it must outlive the pane.
  explicit TextPane(const RecentTexts* pTexts) : m_pTexts(pTexts) {}

  // Creates the list box as child nId of hParent; Handle() is null on failure.
  void Create(HWND hParent, int nId);
  HWND Handle() const { return m_hWnd; }

  // Shows the lines added since the last call (at most the capacity of the texts), drops the
  // oldest beyond it, and draws at once.
  void Redraw();

 private:
  const RecentTexts* m_pTexts;
  HWND m_hWnd = nullptr;
  uint64_t m_nShown = 0;  // lines of m_pTexts shown so far
};

#endif  // NORLEN_TOOLS_VIEWER_TEXT_PANE_H_
