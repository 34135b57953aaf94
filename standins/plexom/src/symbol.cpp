/*
 * Moves a symbol's value along a seeded random walk and keeps its latest records in a fixed ring.
 * Step and Refresh both end in Append, which numbers and stamps the record, and CopyRecords
 * unrolls the ring from its oldest entry. The random draws here share m_rng, so adding or
 * reordering one changes every later result of a seeded run.
 */
#include "symbol.h"

#include <ctime>

namespace plexom {

namespace {

// A reset seed from any number: positive and never 0.
int32_t SeedFrom(uint64_t n) noexcept { return static_cast<int32_t>(n % 0x7FFFFFFEull) + 1; }

}  // namespace

Symbol::Symbol(const std::string& id, const std::string& key, uint64_t nSeed)
    : m_id(id),
      m_key(key),
      m_strId(id.data(), static_cast<int>(id.size())),
      m_strKey(key.data(), static_cast<int>(key.size())),
      m_rng(Mix64(nSeed ^ HashBytes(key.data(), key.size(), HashBytes(id.data(), id.size())))),
      m_nValue(0),
      m_nVolume(0),
      m_nSeq(0),
      m_nResetSeed(0),
      m_records(),
      m_nFirst(0),
      m_nCount(0) {
  m_nValue = m_rng.Between(1000, 99999);
  m_nResetSeed = SeedFrom(m_rng.Next());
}

void Symbol::Step() noexcept {
  // Small moves, now and then a bigger one; never at or below zero.
  const int nMove = m_rng.Below(10) == 0 ? m_rng.Between(-50, 50) : m_rng.Between(-5, 5);
  // A value of 3 with a move of -5 would give -2, so it becomes 1.
  m_nValue = m_nValue + nMove > 0 ? m_nValue + nMove : 1;
  m_nVolume = m_rng.Between(1, 500);
  Append();
}

void Symbol::Refresh() noexcept { Append(); }

void Symbol::Clear() noexcept {
  m_nFirst = 0;
  m_nCount = 0;
  const int32_t nOld = m_nResetSeed;
  // Draws again on a repeat, so the seed differs after each Clear.
  do {
    m_nResetSeed = SeedFrom(m_rng.Next());
  } while (m_nResetSeed == nOld);
}

void Symbol::CopyRecords(std::vector<SymbolRecord>* pRecords) const {
  pRecords->resize(static_cast<std::size_t>(m_nCount));
  for (int i = 0; i < m_nCount; ++i) {
    (*pRecords)[static_cast<std::size_t>(i)] = m_records[(m_nFirst + i) % kCapacity];
  }
}

void Symbol::Append() noexcept {
  m_nSeq = m_nSeq < 0x7FFFFFFF ? m_nSeq + 1 : 1;
  SymbolRecord record;
  record.nSeq = m_nSeq;
  record.nValue = m_nValue;
  record.nVolume = m_nVolume;
  record.nTime = static_cast<int32_t>(std::time(nullptr));
  if (m_nCount < kCapacity) {
    m_records[(m_nFirst + m_nCount) % kCapacity] = record;
    ++m_nCount;
  } else {
    // When full, the newest record overwrites the oldest: with m_nFirst at 255, slot 255 is
    // rewritten and slot 0 becomes the oldest.
    m_records[m_nFirst] = record;
    m_nFirst = (m_nFirst + 1) % kCapacity;
  }
}

}  // namespace plexom
