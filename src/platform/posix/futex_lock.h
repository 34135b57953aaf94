// A lock for critical sections a few dozen nanoseconds long, and the futex calls it sleeps with.
// A thread that meets the holder spins for a while before it sleeps: the holder nearly always
// lets go within the spin, and the thread then takes the lock without the two system calls of a
// sleep and a wake-up, which cost microseconds and, for a client thread that pulls, let the
// publishers run a whole ring ahead of it. A thread that is still refused after the spin sleeps
// on the futex, so a long hold costs no processor time. Linux only.
#ifndef NORLEN_PLATFORM_POSIX_FUTEX_LOCK_H_
#define NORLEN_PLATFORM_POSIX_FUTEX_LOCK_H_

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

// Sleeps while *pWord holds nExpected, at most *pTimeout (null: without limit), or until a
// FutexWake on the same word. May return early for no reason: the caller checks again.
inline void FutexWait(std::atomic<uint32_t>* pWord, uint32_t nExpected,
                      const timespec* pTimeout = nullptr) noexcept {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain word");
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAIT_PRIVATE, nExpected, pTimeout,
          nullptr, 0);
}

// Wakes at most nThreads threads sleeping in FutexWait on *pWord.
inline void FutexWake(std::atomic<uint32_t>* pWord, int nThreads) noexcept {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAKE_PRIVATE, nThreads, nullptr,
          nullptr, 0);
}

inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Not re-entrant. Never fails and never allocates; usable with std::lock_guard and
// std::unique_lock. Taking and letting go of a free lock is one atomic read-modify-write each,
// as with the C library's mutex.
class CFutexLock {
 public:
  CFutexLock() noexcept = default;
  CFutexLock(const CFutexLock&) = delete;
  CFutexLock& operator=(const CFutexLock&) = delete;

  void lock() noexcept {
    uint32_t n = kFree;
    if (!m_nState.compare_exchange_strong(n, kLocked, std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
      LockContended();
    }
  }

  bool try_lock() noexcept {
    uint32_t n = kFree;
    return m_nState.compare_exchange_strong(n, kLocked, std::memory_order_acquire,
                                            std::memory_order_relaxed);
  }

  void unlock() noexcept {
    if (m_nState.exchange(kFree, std::memory_order_release) == kLockedWithSleepers) {
      FutexWake(&m_nState, 1);
    }
  }

  // How many times a refused thread looks again before it sleeps. It waits twice as long before
  // each look (1, 2, 4 ... 128 pauses, some eight microseconds in all), so that a few looks
  // cover a long hold: a thread that looked at the lock word without pause would keep pulling
  // its cache line away from the holder, and two threads recording at full speed then got
  // through less than half of what they did with a lock that sleeps at once.
  static constexpr int kSpins = 8;

 private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kLocked = 1;
  // Held, and a thread may be asleep waiting: the holder wakes one when it lets go. A thread
  // that wakes takes the lock in this state, since others may still sleep.
  static constexpr uint32_t kLockedWithSleepers = 2;

  void LockContended() noexcept {
    for (int i = 0; i < kSpins; ++i) {
      for (int j = 0; j < (1 << i); ++j) CpuRelax();
      uint32_t n = m_nState.load(std::memory_order_relaxed);
      if (n == kFree && m_nState.compare_exchange_weak(n, kLocked, std::memory_order_acquire,
                                                       std::memory_order_relaxed)) {
        return;
      }
    }
    while (m_nState.exchange(kLockedWithSleepers, std::memory_order_acquire) != kFree) {
      FutexWait(&m_nState, kLockedWithSleepers);
    }
  }

  std::atomic<uint32_t> m_nState{kFree};
};

#endif  // NORLEN_PLATFORM_POSIX_FUTEX_LOCK_H_
