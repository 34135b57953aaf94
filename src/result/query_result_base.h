// The part of a query result that the query store knows: its cookie and its two marks.
#ifndef NORLEN_RESULT_QUERY_RESULT_BASE_H_
#define NORLEN_RESULT_QUERY_RESULT_BASE_H_

#include <atomic>
#include <cstdint>

// A stored result. The store deletes it through this class. The cookie is set once, before
// the result is shared. The marks are atomic because the completion handler looks at the
// released mark outside the store's lock; the store reads and writes both under its lock,
// which orders everything the parse wrote before the result can be deleted.
class CQueryResultBase {
 public:
  CQueryResultBase() noexcept : m_dwCookie(0), m_bReleased(0), m_bParsed(false) {}
  CQueryResultBase(const CQueryResultBase&) = delete;
  CQueryResultBase& operator=(const CQueryResultBase&) = delete;
  virtual ~CQueryResultBase() = default;

  // Fills the result from an answer block. This base keeps nothing and returns 1.
  virtual int Parse(long nValue, const unsigned char* pData, unsigned long nLength);

  // The store's bookkeeping; any thread.
  void SetCookie(unsigned long cookie) noexcept { m_dwCookie = static_cast<uint32_t>(cookie); }
  // True when the result carries this cookie (a value wider than 32 bits never matches).
  bool HasCookie(unsigned long cookie) const noexcept { return m_dwCookie == cookie; }
  uint32_t GetCookie() const noexcept { return m_dwCookie; }
  void SetReleased() noexcept { m_bReleased.store(1, std::memory_order_relaxed); }
  int IsReleased() const noexcept { return m_bReleased.load(std::memory_order_relaxed); }
  // Set once the completion handler is done with the result (parsed or given up on); until
  // then the purge leaves the result alone even when it is released.
  void SetParsed() noexcept { m_bParsed.store(true, std::memory_order_relaxed); }
  bool IsParsed() const noexcept { return m_bParsed.load(std::memory_order_relaxed); }

  // Where the store that holds the result keeps it: its neighbours among the results of its
  // cookie in the order of creation, or, once it waits for the purge, the next one waiting.
  // Only that store touches them, under its lock.
  CQueryResultBase* m_pStoreNext = nullptr;
  CQueryResultBase* m_pStorePrev = nullptr;

 private:
  uint32_t m_dwCookie;
  std::atomic<int32_t> m_bReleased;
  std::atomic<bool> m_bParsed;
};

#endif  // NORLEN_RESULT_QUERY_RESULT_BASE_H_
