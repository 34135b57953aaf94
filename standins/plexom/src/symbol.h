// One symbol of the simulated market (an identifier and a key): its moving value, its
// subscription and feed schedule, and a bounded buffer of its recent records. Not
// thread-safe: the engine guards every symbol with its lock.
#ifndef PLEXOM_SYMBOL_H_
#define PLEXOM_SYMBOL_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/afxstr.h"
#include "rng.h"

namespace plexom {

using Clock = std::chrono::steady_clock;

// One buffered record, 16 bytes, little-endian as the process stores it.
struct SymbolRecord {
  int32_t nSeq;     // the symbol's update number
  int32_t nValue;   // value in hundredths
  int32_t nVolume;  // volume of the update
  int32_t nTime;    // seconds since 1970-01-01 UTC
};
static_assert(sizeof(SymbolRecord) == 16, "records are 16 bytes");

class Symbol {
 public:
  static constexpr int kCapacity = 256;  // records kept; the oldest go first

  // A symbol whose walk and reset seed follow from nSeed and its names. Throws
  // CMemoryException* or std::bad_alloc when the names cannot be held.
  Symbol(const std::string& id, const std::string& key, uint64_t nSeed);
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  const std::string& Id() const noexcept { return m_id; }
  const std::string& Key() const noexcept { return m_key; }
  // The names as the sink receives them; they live as long as the symbol (the market never
  // drops one), so a library thread may pass them without a copy.
  const CString& IdText() const noexcept { return m_strId; }
  const CString& KeyText() const noexcept { return m_strKey; }

  // One step of the random walk, buffered as a new record.
  void Step() noexcept;
  // The current state buffered again as a new record (a refresh).
  void Refresh() noexcept;
  // Empties the buffer and changes the reset seed (never to 0).
  void Clear() noexcept;

  // The current state: value (hundredths), volume and number of the latest update, the reset
  // seed and the number of buffered records.
  int32_t Value() const noexcept { return m_nValue; }
  int32_t Volume() const noexcept { return m_nVolume; }
  int32_t Seq() const noexcept { return m_nSeq; }
  int32_t ResetSeed() const noexcept { return m_nResetSeed; }
  int Count() const noexcept { return m_nCount; }
  // Replaces *pRecords with the buffered records, oldest first. Throws std::bad_alloc.
  void CopyRecords(std::vector<SymbolRecord>* pRecords) const;
  // The symbol's own random numbers (feed choices), so a seeded run repeats per symbol.
  Rng& Random() noexcept { return m_rng; }

  // Subscription and feed schedule, kept by the engine.
  bool bSubscribed = false;
  Clock::time_point nextDue;  // the next generated notification, while subscribed and fed
  int nPendingPublishes = 0;  // UpdateData publications not yet sent

 private:
  void Append() noexcept;

  std::string m_id;
  std::string m_key;
  CString m_strId;
  CString m_strKey;
  Rng m_rng;
  int32_t m_nValue;
  int32_t m_nVolume;
  int32_t m_nSeq;
  int32_t m_nResetSeed;
  SymbolRecord m_records[kCapacity];
  int m_nFirst;  // index of the oldest record
  int m_nCount;
};

}  // namespace plexom

#endif  // PLEXOM_SYMBOL_H_
