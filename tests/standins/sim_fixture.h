// The simulator reset, with one fake sink registered through a CCApplication; the sink is
// unregistered again after each test, so tests do not see each other's calls.
#ifndef NORLEN_TESTS_STANDINS_SIM_FIXTURE_H_
#define NORLEN_TESTS_STANDINS_SIM_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_sink.h"
#include "plexom.h"
#include "plexom_sim.h"
#include "support/stopped_library_test.h"

// Norlen is not in these programs: only the simulator is reset.
class SimTest : public StoppedLibraryTest {
 protected:
  SimTest() : StoppedLibraryTest(nullptr) {}

  void SetUp() override {
    StoppedLibraryTest::SetUp();
    app = std::make_unique<CCApplication>();
    ASSERT_EQ(0, app->AddNotifyInProc(&sink, &nSinkId));
    PlexomSim_Reset();  // counters start at 0 after the registration
  }
  void TearDown() override {
    if (nSinkId != 0) app->RemoveNotifyInProc(nSinkId);
    StoppedLibraryTest::TearDown();
  }
  void Unregister() {
    ASSERT_EQ(0, app->RemoveNotifyInProc(nSinkId));
    nSinkId = 0;
  }

  static long Notify(int nSlot, const std::string& t1, const std::string& t2, const std::string& t3,
                     long i1, long i2) {
    return PlexomSim_Notify(nSlot, t1.data(), static_cast<int>(t1.size()), t2.data(),
                            static_cast<int>(t2.size()), t3.data(), static_cast<int>(t3.size()), i1,
                            i2);
  }

  FakeSink sink;
  std::unique_ptr<CCApplication> app;
  long nSinkId = 0;
};

#endif  // NORLEN_TESTS_STANDINS_SIM_FIXTURE_H_
