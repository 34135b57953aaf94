// The state every end-to-end test starts and ends in: the library stopped and the simulator
// reset (feed off, scripts, registrations and counters forgotten), so that no test sees what
// another left behind.
#ifndef NORLEN_TESTS_SUPPORT_STOPPED_LIBRARY_TEST_H_
#define NORLEN_TESTS_SUPPORT_STOPPED_LIBRARY_TEST_H_

#include <gtest/gtest.h>

#include "plexom_sim.h"

class StoppedLibraryTest : public ::testing::Test {
 protected:
  // pfnStop stops the library (QZMFini); a program without it (the stand-ins driven alone)
  // passes null, and only the simulator is reset.
  explicit StoppedLibraryTest(void (*pfnStop)()) : m_pfnStop(pfnStop) {}

  // A fixture with steps of its own calls these where its order needs them.
  void SetUp() override { StopAndReset(); }
  void TearDown() override { StopAndReset(); }

  void StopAndReset() const {
    if (m_pfnStop != nullptr) m_pfnStop();
    PlexomSim_Reset();
  }

 private:
  void (*m_pfnStop)();
};

#endif  // NORLEN_TESTS_SUPPORT_STOPPED_LIBRARY_TEST_H_
