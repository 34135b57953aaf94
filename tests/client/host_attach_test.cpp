// What norlen-host tells the library before it starts it for a 64-bit client: the ring's
// storage and the client's executable, beside which the log goes.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "client_fixture.h"
#include "norlen_host.h"
#include "notify/shared_ring.h"

namespace {

class HostAttachTest : public StoppedClientTest {
 protected:
  // The base teardown comes first because an attach is refused while the client is started. The
  // empty attach then replaces whatever the test named, so later tests do not inherit its storage
  // or log folder.
  void TearDown() override {
    StoppedClientTest::TearDown();
    // cbSize must still be right: 0 there is refused, while a ring size of 0 with null pointers is
    // accepted.
    NorlenHostAttach none{sizeof(NorlenHostAttach), 0, nullptr, nullptr};
    EXPECT_EQ(1, QZMHostAttach(&none)) << "back to the library's own ring and log";
  }
};

TEST_F(HostAttachTest, RefusesWhatItCannotUseAndWhileStarted) {
  auto pRing = std::make_unique<NorlenSharedRing>();
  const std::string longName(260, 'x');
  // Each row breaks one rule and keeps the rest valid, so a refusal points to that rule. The last
  // row passes no ring and size 0, which the teardown shows to be acceptable.
  struct Case {
    const char* name;
    uint32_t cbSize;
    uint32_t nRingSize;
    bool bRing;
    const char* pszModule;
  } cases[] = {
      {"cbSize 0", 0, sizeof(NorlenSharedRing), true, nullptr},
      {"a ring too small", sizeof(NorlenHostAttach), sizeof(NorlenSharedRing) - 1, true, nullptr},
      {"a name of 260 characters", sizeof(NorlenHostAttach), 0, false, longName.c_str()},
  };
  EXPECT_EQ(0, QZMHostAttach(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NorlenHostAttach attach{c.cbSize, c.nRingSize, c.bRing ? pRing.get() : nullptr, c.pszModule};
    EXPECT_EQ(0, QZMHostAttach(&attach));
  }
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, "", nullptr));
  NorlenHostAttach attach{sizeof(NorlenHostAttach), sizeof(NorlenSharedRing), pRing.get(), nullptr};
  EXPECT_EQ(0, QZMHostAttach(&attach));
  ASSERT_EQ(0, Notify(1, "ID", "KEY", "", 5));
  // A start that uses a ring sets its nCapacity, as the next test shows, so 0 after a notification
  // means the storage was left alone.
  EXPECT_EQ(0u, pRing->nCapacity.load()) << "the refused ring is not used";
}

// The client's executable one folder up from this program: the log goes to Log there.
TEST_F(HostAttachTest, TheLogGoesBesideTheNamedExecutableAndTheRingIntoTheStorage) {
  std::string folder = ExecutableFolder();
  const char chSeparator = folder.back();
  folder.pop_back();
  // From /a/b/ the separator is /, popping it leaves /a/b, and erasing after the last separator
  // leaves /a/, still ending in one so that names can be appended.
  folder.erase(folder.find_last_of(chSeparator) + 1);
  const std::string client = folder + "client.exe";
  auto pRing = std::make_unique<NorlenSharedRing>();
  NorlenHostAttach attach{sizeof(NorlenHostAttach), sizeof(NorlenSharedRing), pRing.get(),
                          client.c_str()};
  ASSERT_EQ(1, QZMHostAttach(&attach));
  // A text of this run's own: the log keeps the lines of earlier runs.
  const std::string text = "attached-" + std::to_string(std::time(nullptr)) + "-" +
                           std::to_string(reinterpret_cast<uintptr_t>(pRing.get()));
  ASSERT_EQ(1, QZMInit(window->Handle(), 0, text.c_str(), nullptr));
  ASSERT_EQ(0, Notify(1, "ID", "KEY", "", 5));
  EXPECT_EQ(NORLEN_RING_CAPACITY, pRing->nCapacity.load());
  EXPECT_EQ(NORLEN_KIND_KEY_VALUE_1, pRing->records[0].Kind);
  QZMFini();
  EXPECT_EQ(0u, pRing->nCapacity.load());

  const std::time_t now = std::time(nullptr);
  char szDate[16];
  std::strftime(szDate, sizeof(szDate), "%Y%m%d", std::localtime(&now));
  std::ifstream log(folder + "Log" + chSeparator + "Norlen_" + szDate + ".log");
  bool bFound = false;
  for (std::string line; std::getline(log, line);) {
    // The window's number stands between these two parts of the line, so they are looked for
    // separately.
    if (line.find("Norlen Init: ") != std::string::npos &&
        line.find(" " + text) != std::string::npos) {
      bFound = true;
    }
  }
  EXPECT_TRUE(bFound) << "no start line in " << folder << "Log";
}

}  // namespace
