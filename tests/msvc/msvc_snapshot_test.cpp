// Snapshots beside the messaging library built the maker's way (run only there, and under Wine's
// heap checks: tests/msvc/CMakeLists.txt). The library allocates each snapshot with msvcrt.dll's
// operator new; Norlen's release must run the library's own destructor and free the memory on
// that heap. The destructor counts itself (PlexomMsvc_SnapshotCounts); a free on another heap
// is a heap warning, which fails the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "support/client_window.h"
#include "norlen.h"
#include "plexom_msvc.h"
#include "plexom_sim.h"

namespace {

struct SnapshotCounts {
  long nMade = 0;
  long nDestroyed = 0;
};

class MsvcSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCounts = reinterpret_cast<PlexomMsvcSnapshotCountsFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("Plexom.dll"), "PlexomMsvc_SnapshotCounts")));
    ASSERT_NE(nullptr, m_pCounts) << "not the messaging library built the maker's way";
    m_window = std::make_unique<ClientWindow>();
    ASSERT_EQ(1, QZMInit(m_window->Handle(), 7, "msvc-snapshot-test", nullptr));
    PlexomSim_Reset();
    ASSERT_EQ(1, QZAddMsg("SNAP", "ONE", 0));
    QZMsgUpdateData("SNAP", "ONE");  // one buffered record at least
  }
  void TearDown() override {
    QZMFini();
    PlexomSim_Reset();
  }
  SnapshotCounts Counts() const {
    SnapshotCounts counts;
    m_pCounts(&counts.nMade, &counts.nDestroyed);
    return counts;
  }

  PlexomMsvcSnapshotCountsFn m_pCounts = nullptr;
  std::unique_ptr<ClientWindow> m_window;
};

TEST_F(MsvcSnapshotTest, EachReleaseDestroysItsSnapshotInTheLibrary) {
  const SnapshotCounts before = Counts();
  for (long i = 1; i <= 8; ++i) {
    void* hSymbol = QZGetMsgSymbol("SNAP", "ONE");
    ASSERT_NE(nullptr, hSymbol);
    EXPECT_GT(QZGetMsgSymbolCount(hSymbol), 0);
    EXPECT_EQ(before.nMade + i, Counts().nMade);
    EXPECT_EQ(before.nDestroyed + i - 1, Counts().nDestroyed) << "destroyed before its release";
    QZReleaseMsgSymbol(hSymbol);
    EXPECT_EQ(before.nDestroyed + i, Counts().nDestroyed) << "release " << i;
  }
}

}  // namespace
