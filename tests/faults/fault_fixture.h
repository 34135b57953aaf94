// What every fault scenario shares: a stopped library and a reset simulator before and after
// each test, and reading the library's counters.
#ifndef NORLEN_TESTS_FAULTS_FAULT_FIXTURE_H_
#define NORLEN_TESTS_FAULTS_FAULT_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>

#include "library_stats.h"
#include "norlen.h"
#include "support/stopped_library_test.h"

class FaultTest : public StoppedLibraryTest {
 protected:
  FaultTest() : StoppedLibraryTest([] { QZMFini(); }) {}
};

// The counters now; all zero (and a test failure) when QZMGetStats refuses. Client thread.
NorlenStats ReadStats();
// The counters once they have stopped moving (two reads 20 ms apart agree, within 10 s), for
// checks that compare several counters with each other. Client thread.
NorlenStats QuietStats();

#endif  // NORLEN_TESTS_FAULTS_FAULT_FIXTURE_H_
