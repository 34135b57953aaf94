// The notification sink that Norlen registers with the messaging library. Each notification
// becomes one record in the ring, announced to the client window with WM_QZNOTIFY; texts go to
// a table of their own; query completions are forwarded to the query store.
#ifndef NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_
#define NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_

#include <atomic>
#include <cstdint>

#include "notify/notify_ring.h"
#include "notify/text_ids.h"
#include "platform/afx.h"
#include "platform/id_table.h"
#include "plexom.h"
#include "platform/win.h"

class CQueryStore;

// One stored text and its neighbours in the order of storage (0: none), so that the oldest
// text is found, and any text unlinked, without a search.
struct CNotifyText {
  CString text;
  int nOlderId = 0;
  int nNewerId = 0;
};
// Keyed by id. Ids are drawn in sequence, so they land in consecutive buckets; the buckets and
// the entries' storage stay when the client has taken every text, so taking each text as it
// comes costs no allocation.
typedef CIdTable<CNotifyText> CNotifyTextMap;

// Final: the library interface has no virtual destructor, so the sink is destroyed only as
// itself.
class CMsgNotifySink final : public IIQZMsgNotify {
 public:
  static constexpr unsigned kRingCapacity = NORLEN_RING_CAPACITY;
  static constexpr int kMaxTexts = NORLEN_MAX_TEXTS;
  // Buckets of the text map: twice the cap, so that a full table never grows and its chains stay
  // short.
  static constexpr unsigned kTextBuckets = 2 * NORLEN_MAX_TEXTS;

  // pQueries completes the requests whose answers reach this sink; borrowed, it outlives the
  // sink (the messaging client hands every sink it makes the module's query store). Text ids
  // come from *pTextIds, which must outlive the sink too (the messaging client passes the
  // module's counter); without one the sink counts on its own, from 1.
  explicit CMsgNotifySink(CQueryStore* pQueries, CTextIds* pTextIds = nullptr) noexcept;
  CMsgNotifySink(const CMsgNotifySink&) = delete;
  CMsgNotifySink& operator=(const CMsgNotifySink&) = delete;
  ~CMsgNotifySink();

  // Binds the sink to the client window and allocates the ring. Returns 1, or 0 when the ring
  // got no storage (the sink still works: records are not kept, messages still go out).
  // Called once, before registration.
  int Init(HWND hWnd) noexcept;
  // Frees the ring's storage. Called after unregistration, before destruction.
  void ReleaseRing() noexcept;
  // Copies one ring slot out (QZMGetNotify). Client thread.
  void GetNotify(int nSlot, unsigned char* pBuffer, int* pKind) noexcept;

  // Returns the activity flag and clears it in one step. Client thread (the connection check).
  bool TestAndClearAlive() noexcept { return m_bAlive.exchange(0) != 0; }

  // The text table. AddText stores a copy under a new id and posts WM_QZNOTIFY (10, id) under
  // the text lock; at most kMaxTexts texts are kept, and one more frees the oldest one still
  // held (taken texts are no longer held). An id issued again while its old text is still
  // held replaces that text (counted as evicted), and the new one counts as the newest. O(1) amortised. Returns 1, or 0
  // when memory ran out (nothing stored or freed, nothing posted). Library threads.
  int AddText(const CString& text) noexcept NL_EXCLUDES(m_csText);
  // Copies the text with id nId (no terminator) into pBuffer and removes it, when nBufferSize
  // is at least its length. Returns 1, or 0 (nothing written, text kept) when there is no
  // such text, it is empty, or the buffer is too small. Any thread.
  int TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept NL_EXCLUDES(m_csText);
  // The length of text nId; 0 when there is none or it is empty. Any thread.
  int GetTextLength(int nId) noexcept NL_EXCLUDES(m_csText);
  // Makes nId the last id of the counter this sink draws from, so that tests reach the wrap
  // without two billion texts.
  void SetLastTextIdForTest(int nId) noexcept;

  // IIQZMsgNotify. Library threads, possibly several at once; none throws.
  long OnNotify0(const CString& text, const CString& key, int value1, int value2) override;
  long OnNotify1(const CString& id, const CString& key, int value) override;
  long OnNotify2(const CString& id, const CString& key, int value) override;
  long OnNotify3(const CString& id, const CString& key, int value1, int value2) override;
  long OnNotify4(const CString& id, const CString& key, int value) override;
  long OnKeepAlive() override;
  long OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                   unsigned long length) override;
  long OnNotify5(const CString& id, const CString& key, const CString& text) override;
  long OnNotify8(const CString& id, const CString& key, const CString& text) override;
  long OnTextNotify(int arg1, int arg2, const CString& text) override;
  long OnNotify9(const CString& id, const CString& key, const CString& shortText,
                 int value) override;

 private:
  long KeyValue(int32_t nKind, const CString& id, const CString& key, int value) noexcept;
  long KeyText(int32_t nKind, const CString& id, const CString& key, const CString& text) noexcept;
  // Pushes the record, posts WM_QZNOTIFY with its kind and slot, and marks activity.
  long Publish(const NotifyRecord& record) noexcept;
  void Post(UINT nMessage, WPARAM wParam, LPARAM lParam) noexcept;
  // Puts the stored text nId at the newest end of the order / takes it out of the order.
  void LinkNewest(int nId, CNotifyText* pEntry) noexcept NL_REQUIRES(m_csText);
  void Unlink(const CNotifyText& entry) noexcept NL_REQUIRES(m_csText);
  // Frees the oldest held text and counts the eviction.
  void EvictOldest() noexcept NL_REQUIRES(m_csText);

  HWND m_hWnd;
  std::atomic<int32_t> m_bAlive;
  CNotifyRing m_ring;
  CTextIds m_ownTextIds;
  CTextIds* const m_pTextIds;  // m_ownTextIds, or the borrowed counter
  CNotifyTextMap m_mapText NL_GUARDED_BY(m_csText);
  // Ends of the order of storage: the oldest and the newest held text (0: none).
  int m_nOldestTextId NL_GUARDED_BY(m_csText);
  int m_nNewestTextId NL_GUARDED_BY(m_csText);
  CCriticalSection m_csText;
  CQueryStore* const m_pQueries;  // borrowed
};

#endif  // NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_
