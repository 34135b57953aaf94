// Deterministic pseudo-random numbers and hashing: the same seed gives the same market, and
// the same query gives the same answer.
#ifndef PLEXOM_RNG_H_
#define PLEXOM_RNG_H_

#include <cstddef>
#include <cstdint>

namespace plexom {

// 64-bit FNV-1a over nLength bytes, continuing from h. Pure.
inline uint64_t HashBytes(const void* p, std::size_t nLength,
                          uint64_t h = 0xCBF29CE484222325ull) noexcept {
  const unsigned char* pBytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < nLength; ++i) {
    h ^= pBytes[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

// A bijective mix of 64 bits (the finaliser of splitmix64). Pure.
inline uint64_t Mix64(uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// splitmix64: small, fast and good enough for a simulated market. Not thread-safe: each user
// keeps its own or guards it.
class Rng {
 public:
  explicit Rng(uint64_t nSeed = 0) noexcept : m_nState(nSeed) {}

  uint64_t Next() noexcept {
    m_nState += 0x9E3779B97F4A7C15ull;
    return Mix64(m_nState);
  }
  // A number in [0, nBound); 0 when nBound is not positive.
  int Below(int nBound) noexcept {
    return nBound > 0 ? static_cast<int>(Next() % static_cast<uint64_t>(nBound)) : 0;
  }
  // A number in [nLow, nHigh].
  int Between(int nLow, int nHigh) noexcept { return nLow + Below(nHigh - nLow + 1); }

 private:
  uint64_t m_nState;
};

}  // namespace plexom

#endif  // PLEXOM_RNG_H_
