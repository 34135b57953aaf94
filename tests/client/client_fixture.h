// A started library on the simulator, with a client window, reset before every test.
#ifndef NORLEN_TESTS_CLIENT_CLIENT_FIXTURE_H_
#define NORLEN_TESTS_CLIENT_CLIENT_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "norlen.h"
#include "plexom_sim.h"
#include "support/client_window.h"
#include "support/log_file.h"
#include "support/stopped_library_test.h"

// Whether an exception that the simulator is scripted to throw reaches the library's guards.
// Where each module has a C++ run time of its own (our Windows build) the ordinary stand-in's
// cannot leave it and the process ends; the double built with the maker's compiler throws that
// compiler's exception, which can, and only that double has PlexomMsvc_SnapshotCounts.
inline bool ScriptedThrowsReachTheLibrary() {
  if (CLIENT_EXCEPTIONS_CROSS_MODULES) return true;
  HMODULE hModule = GetModuleHandleA("Plexom.dll");
  return hModule != nullptr && GetProcAddress(hModule, "PlexomMsvc_SnapshotCounts") != nullptr;
}

class StoppedClientTest : public StoppedLibraryTest {
 protected:
  StoppedClientTest() : StoppedLibraryTest([] { QZMFini(); }) {}

  void SetUp() override {
    StoppedLibraryTest::SetUp();
    window = std::make_unique<ClientWindow>();
    ASSERT_NE(nullptr, window->Handle());
  }
  void TearDown() override {
    StoppedLibraryTest::TearDown();  // stopped while its window still stands
    window.reset();
  }

  // Texts of exactly the given bytes for PlexomSim_Notify.
  static long Notify(int nSlot, const std::string& t1 = "", const std::string& t2 = "",
                     const std::string& t3 = "", long i1 = 0, long i2 = 0) {
    return PlexomSim_Notify(nSlot, t1.data(), static_cast<int>(t1.size()), t2.data(),
                            static_cast<int>(t2.size()), t3.data(), static_cast<int>(t3.size()), i1,
                            i2);
  }

  // A query of these fields, the texts cut to their field (no terminator when they fill it).
  static MSGParamQuery Query(const char* pszBid, const char* pszKey, int32_t nTradeDate,
                             int32_t nSeed, int32_t nRecCount) {
    MSGParamQuery q;
    std::memset(&q, 0, sizeof(q));
    std::strncpy(q.BID, pszBid, sizeof(q.BID));
    std::strncpy(q.Key, pszKey, sizeof(q.Key));
    q.TradeDate = nTradeDate;
    q.ResetSeed = nSeed;
    q.RecCount = nRecCount;
    return q;
  }

  std::unique_ptr<ClientWindow> window;
};

class ClientTest : public StoppedClientTest {
 protected:
  void SetUp() override {
    StoppedClientTest::SetUp();
    ASSERT_EQ(1, QZMInit(window->Handle(), 7, "client-test", nullptr));
    PlexomSim_Reset();  // counters start at 0 after the start's own calls
  }
};

#endif  // NORLEN_TESTS_CLIENT_CLIENT_FIXTURE_H_
