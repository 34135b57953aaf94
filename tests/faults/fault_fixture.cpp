/*
 * Takes snapshots of the library's counters for the fault tests, either a single one or repeated
 * ones until two in a row agree.
 */
#include "fault_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

NorlenStats ReadStats() {
  NorlenStats stats;
  EXPECT_TRUE(ReadStats(&stats)) << "QZMGetStats refused";
  return stats;
}

NorlenStats QuietStats() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  NorlenStats before = ReadStats();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const NorlenStats after = ReadStats();
    if (std::memcmp(&before, &after, sizeof(before)) == 0) return after;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the counters kept moving";
      return after;
    }
    // Each round compares with the read just before it, so a change only restarts the 20 ms wait.
    before = after;
  }
}
