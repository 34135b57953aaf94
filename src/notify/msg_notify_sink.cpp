/*
 * Turns callbacks from the messaging library into window messages for the client. Most callbacks
 * build a fixed-layout record on the stack and hand it to Publish, which stores it in the ring and
 * then posts its slot number. Whole texts go to the text table and are announced by id, and query
 * answers go to the query store, which decides whether a message follows. The client uses the
 * number in the message to pull the record or text. Init has to run before callbacks arrive,
 * because Post sends to the window it binds.
 */
#include "notify/msg_notify_sink.h"

#include "counters/counters.h"
#include "notify/notify_records.h"
#include "query/query_store.h"

// The activity flag starts set, so the first TestAndClearAlive reports activity even if nothing
// has arrived yet.
CMsgNotifySink::CMsgNotifySink(CQueryStore* pQueries, CTextIds* pTextIds) noexcept
    : m_hWnd(nullptr), m_bAlive(1), m_texts(pTextIds), m_pQueries(pQueries) {}

CMsgNotifySink::~CMsgNotifySink() = default;

int CMsgNotifySink::Init(HWND hWnd) noexcept {
  // Bound before the allocation, so the sink can post even when the ring gets no storage.
  m_hWnd = hWnd;
  return m_ring.Allocate(kRingCapacity);
}

void CMsgNotifySink::ReleaseRing() noexcept { m_ring.Free(); }

void CMsgNotifySink::GetNotify(int nSlot, unsigned char* pBuffer, int* pKind) noexcept {
  // A negative slot becomes a huge unsigned number (-1 gives 4294967295), so the ring's range
  // check refuses it along with slots past the end.
  if (!m_ring.Read(static_cast<unsigned>(nSlot), pBuffer, pKind)) {
    CountOne(NorlenCounters().m_nPullsRefused);
  }
}

// PostMessageA queues the message without waiting for the window to handle it, so a library thread
// is not held up by the client. A failed post is only counted; a record already in the ring stays
// there.
void CMsgNotifySink::Post(UINT nMessage, WPARAM wParam, LPARAM lParam) noexcept {
  if (PostMessageA(m_hWnd, nMessage, wParam, lParam)) {
    CountOne(NorlenCounters().m_nPosted);
  } else {
    CountOne(NorlenCounters().m_nPostsFailed);
  }
}

long CMsgNotifySink::Publish(const NotifyRecord& record) noexcept {
  // Stored before it is announced, so a client that reacts at once finds the record. The ring's
  // lock is released before the post: two threads may post in the opposite order to their slots,
  // but each message carries its own slot. A ring without storage yields slot 0, and a pull of it
  // is refused.
  const unsigned nSlot = m_ring.Record(record);
  Post(WM_QZNOTIFY, static_cast<WPARAM>(record.Kind), static_cast<LPARAM>(nSlot));
  MarkAlive();
  return 0;
}

int CMsgNotifySink::AddText(const CString& text) noexcept {
  CSingleLock lock(&m_csText);
  const int nId = m_texts.Store(text);
  // Ids are positive, so 0 can only mean that nothing was stored, and no message may name it.
  if (nId == 0) return 0;
  // Under the text lock, so the text is readable as soon as its message is seen.
  Post(WM_QZNOTIFY, NORLEN_KIND_TEXT, static_cast<LPARAM>(nId));
  return 1;
}

int CMsgNotifySink::TakeText(int nId, unsigned char* pBuffer, int nBufferSize) noexcept {
  CSingleLock lock(&m_csText);
  return m_texts.Take(nId, pBuffer, nBufferSize);
}

int CMsgNotifySink::GetTextLength(int nId) noexcept {
  CSingleLock lock(&m_csText);
  return m_texts.Length(nId);
}

long CMsgNotifySink::OnNotify0(const CString& text, const CString& key, int value1, int value2) {
  NotifyRecord record;
  // The layout is laid directly over the record's payload, so writes through p fill the record.
  // BeginRecord must come first: its zero fill supplies the terminators that CopyTextField does
  // not write.
  auto* p = reinterpret_cast<NotifyTextValues*>(
      BeginRecord(&record, NORLEN_KIND_TEXT_VALUES, sizeof(NotifyTextValues)));
  CopyTextField(p->Text, sizeof(p->Text), text);
  CopyTextField(p->Key, sizeof(p->Key), key);
  p->Value1 = value1;
  p->Value2 = value2;
  return Publish(record);
}

// Shared by the callbacks whose payload is an id, a key and one number; only the kind tells the
// client which of them it was.
long CMsgNotifySink::KeyValue(int32_t nKind, const CString& id, const CString& key,
                              int value) noexcept {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyKeyValue*>(BeginRecord(&record, nKind, sizeof(NotifyKeyValue)));
  CopyTextField(p->Id, sizeof(p->Id), id);
  CopyTextField(p->Key, sizeof(p->Key), key);
  p->Value = value;
  return Publish(record);
}

long CMsgNotifySink::OnNotify1(const CString& id, const CString& key, int value) {
  return KeyValue(NORLEN_KIND_KEY_VALUE_1, id, key, value);
}

long CMsgNotifySink::OnNotify2(const CString& id, const CString& key, int value) {
  return KeyValue(NORLEN_KIND_KEY_VALUE_2, id, key, value);
}

long CMsgNotifySink::OnNotify3(const CString& id, const CString& key, int value1, int value2) {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyKeyValues*>(
      BeginRecord(&record, NORLEN_KIND_KEY_VALUES, sizeof(NotifyKeyValues)));
  CopyTextField(p->Id, sizeof(p->Id), id);
  CopyTextField(p->Key, sizeof(p->Key), key);
  p->Value1 = value1;
  p->Value2 = value2;
  return Publish(record);
}

long CMsgNotifySink::OnNotify4(const CString& id, const CString& key, int value) {
  return KeyValue(NORLEN_KIND_KEY_VALUE_4, id, key, value);
}

long CMsgNotifySink::OnKeepAlive() {
  // A keep-alive leaves no record and posts no message; it shows only in this count and in the
  // activity flag.
  CountOne(NorlenCounters().m_nKeepAlives);
  MarkAlive();
  return 0;
}

long CMsgNotifySink::OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                                 unsigned long length) {
  // The query side does the work; the sink only knows the window to announce the result to.
  switch (m_pQueries->Complete(status, cookie, value, data, length)) {
    case CQueryStore::Completion::kIgnored:
      // The only nonzero return; nothing is announced.
      return 1;
    case CQueryStore::Completion::kStored:
      // Posted after Complete has returned, so the result is already stored when the client sees
      // the cookie.
      Post(WM_QZREQNOTIFY, static_cast<WPARAM>(value), static_cast<LPARAM>(cookie));
      return 0;
    // Returns 0 as for a stored answer, but posts nothing, since there is no result to fetch.
    case CQueryStore::Completion::kDropped:
      break;
  }
  return 0;
}

long CMsgNotifySink::KeyText(int32_t nKind, const CString& id, const CString& key,
                             const CString& text) noexcept {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyKeyText*>(BeginRecord(&record, nKind, sizeof(NotifyKeyText)));
  CopyTextField(p->Id, sizeof(p->Id), id);
  CopyTextField(p->Key, sizeof(p->Key), key);
  // A text longer than its field is cut here, unlike one passed to AddText, which is stored at its
  // own length.
  CopyTextField(p->Text, sizeof(p->Text), text);
  return Publish(record);
}

long CMsgNotifySink::OnNotify5(const CString& id, const CString& key, const CString& text) {
  return KeyText(NORLEN_KIND_KEY_TEXT_5, id, key, text);
}

long CMsgNotifySink::OnNotify8(const CString& id, const CString& key, const CString& text) {
  return KeyText(NORLEN_KIND_KEY_TEXT_8, id, key, text);
}

long CMsgNotifySink::OnTextNotify(int /*arg1*/, int /*arg2*/, const CString& text) {
  AddText(text);
  return 0;
}

long CMsgNotifySink::OnNotify9(const CString& id, const CString& key, const CString& shortText,
                               int value) {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyKeyShortText*>(
      BeginRecord(&record, NORLEN_KIND_SHORT_TEXT, sizeof(NotifyKeyShortText)));
  CopyTextField(p->Id, sizeof(p->Id), id);
  CopyTextField(p->Key, sizeof(p->Key), key);
  CopyTextField(p->ShortText, sizeof(p->ShortText), shortText);
  p->Value = value;
  return Publish(record);
}
