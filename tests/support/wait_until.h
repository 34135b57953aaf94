// Waiting in tests, bounded: a thread fault then fails the test instead of hanging it.
#ifndef NORLEN_TESTS_SUPPORT_WAIT_UNTIL_H_
#define NORLEN_TESTS_SUPPORT_WAIT_UNTIL_H_

#include <chrono>
#include <thread>

// Polls pred every 10 ms until it holds or nLimitMs have passed; returns its last value. Often
// enough that a test does not wait long, seldom enough not to crowd the thread it watches (a
// viewer's predicates cross to the viewer's thread).
template <class Pred>
bool WaitUntil(Pred pred, int nLimitMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A pause for checks that something does not happen: by default long enough for another thread
// to have done what it would wrongly do.
inline void Pause(int nMilliseconds = 50) {
  std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

#endif  // NORLEN_TESTS_SUPPORT_WAIT_UNTIL_H_
