// The table of kind-10 texts that a sink announces by id: a map from id to text whose entries
// also form a list in the order of storage, oldest first, so that storing, taking and evicting
// each cost a few lookups whatever the table holds.
#ifndef NORLEN_NOTIFY_NOTIFY_TEXT_TABLE_H_
#define NORLEN_NOTIFY_NOTIFY_TEXT_TABLE_H_

#include "norlen.h"
#include "notify/text_ids.h"
#include "platform/afx.h"
#include "platform/id_table.h"

// Not thread-safe: its owner serialises every call under a lock of its own (the sink's text
// lock), which it also holds while it announces a stored text.
class CNotifyTextTable {
 public:
  static constexpr int kMaxTexts = NORLEN_MAX_TEXTS;
  // Twice the cap, so that a full table never grows and its chains stay short.
  static constexpr unsigned kBuckets = 2 * NORLEN_MAX_TEXTS;

  // Ids come from *pIds, borrowed: it outlives the table, and it is shared by every table whose
  // ids a client may still hold (the module's counter; a test's own).
  explicit CNotifyTextTable(CTextIds* pIds) noexcept;
  CNotifyTextTable(const CNotifyTextTable&) = delete;
  CNotifyTextTable& operator=(const CNotifyTextTable&) = delete;

  // Stores a copy of text under a new id and returns the id. At most kMaxTexts texts are kept:
  // one more evicts the oldest one still held (taken texts are no longer held). An id issued
  // again while its old text is still held replaces that text (counted as evicted), and the new
  // one counts as the newest. O(1) amortised. Returns 0 when memory ran out: nothing stored or
  // evicted, the id drawn is used up.
  int Store(const CString& text) noexcept;
  // Copies the text with id nId (no terminator) into pBuffer and removes it, when nBufferSize
  // is at least its length. Returns 1, or 0 (nothing written, text kept) when there is no such
  // text, it is empty, or the buffer is too small.
  int Take(int nId, unsigned char* pBuffer, int nBufferSize) noexcept;
  // The length of text nId; 0 when there is none or it is empty.
  int Length(int nId) noexcept;

 private:
  // One stored text and its neighbours in the order of storage (0: none), so that the oldest
  // text is found, and any text unlinked, without a search.
  struct Entry {
    CString text;
    int nOlderId = 0;
    int nNewerId = 0;
  };

  // Puts the stored text nId at the newest end of the order / takes it out of the order.
  void LinkNewest(int nId, Entry* pEntry) noexcept;
  void Unlink(const Entry& entry) noexcept;
  // Frees the oldest held text and counts the eviction.
  void EvictOldest() noexcept;

  CTextIds* const m_pIds;  // borrowed
  // Keyed by id. Ids are drawn in sequence, so they land in consecutive buckets; the buckets and
  // the entries' storage stay when the client has taken every text, so taking each text as it
  // comes costs no allocation.
  CIdTable<Entry> m_map;
  // Ends of the order of storage: the oldest and the newest held text (0: none).
  int m_nOldestId;
  int m_nNewestId;
};

#endif  // NORLEN_NOTIFY_NOTIFY_TEXT_TABLE_H_
