// What one WM_QZNOTIFY does in the viewer: the record is pulled at once (a later pull could find
// its slot overwritten), decoded by its pulled kind and applied to the table and the texts. No
// drawing happens here: the caller marks the changed row and repaints on its timer.
#ifndef NORLEN_TOOLS_VIEWER_VIEWER_FEED_H_
#define NORLEN_TOOLS_VIEWER_VIEWER_FEED_H_

#include <cstdint>
#include <string>
#include <vector>

#include "events.h"
#include "recent_texts.h"
#include "symbol_table.h"

// Counts of what the viewer received, for the status bar and the tests.
struct FeedCounts {
  uint64_t nNotifications = 0;  // WM_QZNOTIFY handled, texts included
  uint64_t nTexts = 0;          // kind-10 texts among them
  uint64_t nUnmatched = 0;      // records that named no subscribed symbol
  uint64_t nRefused = 0;        // pulls that wrote nothing
};

class ViewerFeed {
 public:
  // Keeps both pointers; they must outlive the feed.
  ViewerFeed(SymbolTable* pTable, RecentTexts* pTexts);

  // Handles one WM_QZNOTIFY at nNowMs (GetTickCount()). Returns the table row it changed, or -1.
  // Window thread; calls QZMGetNotify, or QZMGetTextLength and QZMTakeText for kind 10. Once
  // warm it allocates only for a new row or a longer text than any before.
  long OnNotify(WPARAM wParam, LPARAM lParam, uint32_t nNowMs);

  const FeedCounts& Counts() const { return m_counts; }

 private:
  long OnRecord(LPARAM lParam, uint32_t nNowMs);
  void OnText(LPARAM lParam);

  SymbolTable* m_pTable;
  RecentTexts* m_pTexts;
  FeedCounts m_counts;
  NotifyEvent m_event;  // reused for every record
  std::vector<unsigned char> m_textBuffer;
  std::string m_preview;
  std::string m_none;
};

// Bytes of a kind-10 text that the texts pane shows.
constexpr std::size_t kTextPaneBytes = 200;

#endif  // NORLEN_TOOLS_VIEWER_VIEWER_FEED_H_
