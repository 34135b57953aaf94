#include "notify/msg_notify_sink.h"

#include <cstring>

#include "counters/counters.h"
#include "notify/notify_records.h"
#include "query/query_store.h"

CMsgNotifySink::CMsgNotifySink(CQueryStore* pQueries, CTextIds* pTextIds) noexcept
    : m_hWnd(nullptr),
      m_bAlive(1),
      m_pTextIds(pTextIds != nullptr ? pTextIds : &m_ownTextIds),
      m_mapText(kTextBuckets),
      m_nOldestTextId(0),
      m_nNewestTextId(0),
      m_pQueries(pQueries) {}

CMsgNotifySink::~CMsgNotifySink() = default;

int CMsgNotifySink::Init(HWND hWnd) noexcept {
  m_hWnd = hWnd;
  return m_ring.Allocate(kRingCapacity);
}

void CMsgNotifySink::ReleaseRing() noexcept { m_ring.Free(); }

void CMsgNotifySink::GetNotify(int nSlot, unsigned char* pBuffer, int* pKind) noexcept {
  if (!m_ring.Read(static_cast<unsigned>(nSlot), pBuffer, pKind)) {
    CountOne(NorlenCounters().m_nPullsRefused);
  }
}

void CMsgNotifySink::Post(UINT nMessage, WPARAM wParam, LPARAM lParam) noexcept {
  if (PostMessageA(m_hWnd, nMessage, wParam, lParam)) {
    CountOne(NorlenCounters().m_nPosted);
  } else {
    CountOne(NorlenCounters().m_nPostsFailed);
  }
}

long CMsgNotifySink::Publish(const NotifyRecord& record) noexcept {
  // The ring counts the record and its post under the lock it takes anyway; a post that fails
  // is taken off again.
  const unsigned nSlot = m_ring.Record(record);
  if (!PostMessageA(m_hWnd, WM_QZNOTIFY, static_cast<WPARAM>(record.Kind),
                    static_cast<LPARAM>(nSlot))) {
    NorlenCounters().m_nPosted.fetch_sub(1, std::memory_order_relaxed);
    CountOne(NorlenCounters().m_nPostsFailed);
  }
  m_bAlive.store(1, std::memory_order_relaxed);
  return 0;
}

long CMsgNotifySink::OnNotify0(const CString& text, const CString& key, int value1, int value2) {
  NotifyRecord record;
  auto* p = reinterpret_cast<NotifyTextValues*>(
      BeginRecord(&record, NORLEN_KIND_TEXT_VALUES, sizeof(NotifyTextValues)));
  CopyTextField(p->Text, sizeof(p->Text), text);
  CopyTextField(p->Key, sizeof(p->Key), key);
  p->Value1 = value1;
  p->Value2 = value2;
  return Publish(record);
}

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
  CountOne(NorlenCounters().m_nKeepAlives);
  m_bAlive.store(1, std::memory_order_relaxed);
  return 0;
}

long CMsgNotifySink::OnReqNotify(long status, unsigned long cookie, long value, unsigned char* data,
                                 unsigned long length) {
  // The query side does the work; the sink only knows the window to announce the result to.
  switch (m_pQueries->Complete(status, cookie, value, data, length)) {
    case CQueryStore::Completion::kIgnored:
      return 1;
    case CQueryStore::Completion::kStored:
      Post(WM_QZREQNOTIFY, static_cast<WPARAM>(value), static_cast<LPARAM>(cookie));
      return 0;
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
