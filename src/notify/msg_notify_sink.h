// The notification sink that Norlen registers with the messaging library. Each notification
// becomes one record in the ring, announced to the client window with WM_QZNOTIFY; texts go to
// a table of their own; query completions are forwarded to the query store.
#ifndef NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_
#define NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_

#include <atomic>
#include <cstdint>

#include "notify/notify_ring.h"
#include "notify/notify_text_table.h"
#include "notify/text_ids.h"
#include "platform/afx.h"
#include "plexom.h"
#include "platform/win.h"

class CQueryStore;

// Final: the library interface has no virtual destructor, so the sink is destroyed only as
// itself.
class CMsgNotifySink final : public IIQZMsgNotify {
 public:
  static constexpr unsigned kRingCapacity = NORLEN_RING_CAPACITY;
  static constexpr int kMaxTexts = CNotifyTextTable::kMaxTexts;

  // pQueries completes the requests whose answers reach this sink; borrowed, it outlives the
  // sink (the messaging client hands every sink it makes the module's query store). Text ids
  // come from *pTextIds, which must outlive the sink too (the messaging client passes the
  // module's counter, a test its own).
  CMsgNotifySink(CQueryStore* pQueries, CTextIds* pTextIds) noexcept;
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

  // The text table (CNotifyTextTable says what it keeps and evicts), each operation under the
  // text lock. AddText stores a copy under a new id and posts WM_QZNOTIFY (10, id) with the lock
  // still held, so the text is readable as soon as its message is seen. Returns 1, or 0 when
  // memory ran out (nothing stored or freed, nothing posted). Library threads.
  int AddText(const CString& text) noexcept NL_EXCLUDES(m_csText);
  // CNotifyTextTable::Take and Length. Any thread.
  int TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept NL_EXCLUDES(m_csText);
  int GetTextLength(int nId) noexcept NL_EXCLUDES(m_csText);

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
  // Sets the activity flag. Stored only when it is clear: the flag shares its cache line with
  // the window handle that every notification reads, and a store on each of them from several
  // library threads would pass that line back and forth between their cores.
  void MarkAlive() noexcept {
    if (m_bAlive.load(std::memory_order_relaxed) == 0) m_bAlive.store(1, std::memory_order_relaxed);
  }
  // Pushes the record, posts WM_QZNOTIFY with its kind and slot, and marks activity.
  long Publish(const NotifyRecord& record) noexcept;
  // Every message the sink sends goes through here: posted to m_hWnd, and counted once, as
  // posted or as failed, when PostMessageA has returned.
  void Post(UINT nMessage, WPARAM wParam, LPARAM lParam) noexcept;

  HWND m_hWnd;
  std::atomic<int32_t> m_bAlive;
  CNotifyRing m_ring;
  CNotifyTextTable m_texts NL_GUARDED_BY(m_csText);
  CCriticalSection m_csText;
  CQueryStore* const m_pQueries;  // borrowed
};

#endif  // NORLEN_NOTIFY_MSG_NOTIFY_SINK_H_
