// The main window's status bar: what the viewer received and the library's counters from
// QZMGetStats. The lost-record part (records overwritten before any pull) is drawn by the
// viewer, red for a while after the count rose. Window thread only.
#ifndef NORLEN_TOOLS_VIEWER_STATUS_BAR_H_
#define NORLEN_TOOLS_VIEWER_STATUS_BAR_H_

#include <cstdint>
#include <string>

#include <windows.h>
#include "norlen.h"
#include "viewer_feed.h"

// The parts, left to right.
enum StatusPart {
  kPartReceived,
  kPartPosted,
  kPartFailed,
  kPartLost,
  kPartRegistrations,
  kPartMessage,
  kPartCount
};

// How long the lost-record count stays red after it last rose.
constexpr uint32_t kLostHighlightMs = 3000;

// Whether the lost count shows red: from a rise until kLostHighlightMs after the latest one.
class LossHighlight {
 public:
  // Takes the count at nNowMs; returns whether it is to show red now.
  bool Update(uint64_t nLost, uint32_t nNowMs);

 private:
  bool m_bSeen = false;
  uint64_t m_nLast = 0;
  bool m_bRose = false;
  uint32_t m_nRoseMs = 0;
};

// The item data of the owner-drawn part: its text and colour.
struct DrawnStatusPart {
  char szText[64] = {};
  bool bRed = false;
};

class StatusBar {
 public:
  // Creates the bar as child nId of hParent; Handle() is null on failure.
  void Create(HWND hParent, int nId);
  HWND Handle() const { return m_hWnd; }

  // Spreads the parts over the bar; call after the bar took its new size.
  void Layout();
  // Shows the counters at nNowMs. bHaveStats false: the library is not started.
  void Show(const FeedCounts& counts, const NorlenStats& stats, bool bHaveStats, uint32_t nNowMs);
  // The message part: the outcome of the latest command.
  void SetMessage(const std::string& message);
  // Draws the owner-drawn part (the parent's WM_DRAWITEM for this bar).
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  void SetPart(int nPart, const char* pszText);

  HWND m_hWnd = nullptr;
  LossHighlight m_highlight;
  DrawnStatusPart m_lost;
};

// Reads one part of a viewer status bar: its text, and for the drawn part whether it is red.
// On the bar's thread (the drawn part's data lives there). Returns false for a bad part.
bool ReadStatusPart(HWND hStatus, int nPart, std::string* pText, bool* pbRed);

#endif  // NORLEN_TOOLS_VIEWER_STATUS_BAR_H_
