// Each viewer test starts from a stopped library and a quiet simulator (no feed, no script) and
// opens its own viewer.
#ifndef NORLEN_TESTS_VIEWER_VIEWER_FIXTURE_H_
#define NORLEN_TESTS_VIEWER_VIEWER_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "norlen.h"
#include "plexom_sim.h"
#include "support/stopped_library_test.h"
#include "viewer_harness.h"

class ViewerTest : public StoppedLibraryTest {
 protected:
  ViewerTest() : StoppedLibraryTest([] { QZMFini(); }) {}

  void TearDown() override {
    m_viewer.reset();  // the viewer stops the library as it closes
    StoppedLibraryTest::TearDown();
  }

  // Opens the viewer; the connection check is off unless the options ask for it.
  ViewerUnderTest& Open(ViewerOptions options) {
    m_viewer = std::make_unique<ViewerUnderTest>(options);
    EXPECT_NE(nullptr, m_viewer->Main()) << m_viewer->Error();
    return *m_viewer;
  }

  static ViewerOptions Keys(std::initializer_list<KeySpec> keys) {
    ViewerOptions options;
    options.keys = keys;
    options.nCheckIntervalMs = 3600000;
    return options;
  }

  std::unique_ptr<ViewerUnderTest> m_viewer;
};

// Calls sink operation `slot` through the simulator with up to three texts and two integers.
inline long Notify(int nSlot, const std::string& t1, const std::string& t2,
                   const std::string& t3 = std::string(), long i1 = 0, long i2 = 0) {
  return PlexomSim_Notify(nSlot, t1.data(), static_cast<int>(t1.size()), t2.data(),
                          static_cast<int>(t2.size()), t3.data(), static_cast<int>(t3.size()), i1,
                          i2);
}

#endif  // NORLEN_TESTS_VIEWER_VIEWER_FIXTURE_H_
