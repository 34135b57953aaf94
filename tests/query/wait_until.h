// Bounded waiting for the thread tests: a thread fault then fails the test instead of hanging.
#ifndef NORLEN_TESTS_QUERY_WAIT_UNTIL_H_
#define NORLEN_TESTS_QUERY_WAIT_UNTIL_H_

#include <chrono>
#include <thread>

// Polls pred until it holds or 10 s have passed; returns its last value.
template <class Pred>
bool WaitUntil(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A pause for checks that something does not happen.
inline void Pause(int nMilliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

#endif  // NORLEN_TESTS_QUERY_WAIT_UNTIL_H_
