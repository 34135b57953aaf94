// Where kind-10 text ids come from. A client may still hold a message that names an id after
// the sink that issued it is gone (replaced by the connection check, or ended by QZMFini), so
// ids must not start again with each sink: the module object keeps one counter for every sink
// of every messaging client.
#ifndef NORLEN_NOTIFY_TEXT_IDS_H_
#define NORLEN_NOTIFY_TEXT_IDS_H_

#include <atomic>
#include <cstdint>

class CTextIds {
 public:
  CTextIds() noexcept : m_nLast(0) {}
  CTextIds(const CTextIds&) = delete;
  CTextIds& operator=(const CTextIds&) = delete;

  // The next id: 1, 2, … 0x7FFFFFFF, then 1 again; never 0 or negative. Lock-free, any thread,
  // so that two sinks (one of them on its way out) never draw the same id.
  int Next() noexcept {
    int32_t nLast = m_nLast.load(std::memory_order_relaxed);
    int32_t nNext;
    do {
      nNext = nLast == 0x7FFFFFFF ? 1 : nLast + 1;
    } while (!m_nLast.compare_exchange_weak(nLast, nNext, std::memory_order_relaxed));
    return nNext;
  }
  // Makes nId the last id issued, so that tests reach the wrap without two billion texts.
  void SetLast(int nId) noexcept { m_nLast.store(nId, std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> m_nLast;
};

#endif  // NORLEN_NOTIFY_TEXT_IDS_H_
