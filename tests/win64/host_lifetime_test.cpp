// The host's life against the client's: a host that dies leaves every call failing at once and
// says so in the stats, and the next start brings a new one; a client that dies takes its host
// with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "client64_window.h"
#include "hosted_sim.h"
#include "norlen.h"

namespace {

constexpr char kChildVariable[] = "NORLEN_HOST_LIFETIME_CHILD";

DWORD HostPid() { return GetProcessId(bridge::TheHostLink().HostProcess()); }

// Whether process nPid ends within nTimeoutMs (one that is gone already has ended).
bool Ends(DWORD nPid, DWORD nTimeoutMs) {
  HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, nPid);
  if (hProcess == nullptr) return true;
  const bool bEnded = WaitForSingleObject(hProcess, nTimeoutMs) == WAIT_OBJECT_0;
  CloseHandle(hProcess);
  return bEnded;
}

TEST(HostLifetimeTest, AfterTheHostDiesEveryCallFailsAndTheNextStartBringsANewHost) {
  Client64Window window;
  ASSERT_EQ(QZMInit(window.Handle(), 0, "", nullptr), 1);
  ASSERT_EQ(hosted_sim::Reset(), 0);
  ASSERT_EQ(hosted_sim::Notify(1, "ID", "K", "", 1, 0), 0);
  ASSERT_TRUE(window.WaitFor(WM_QZNOTIFY, 1));
  const DWORD nFirstHost = HostPid();
  ASSERT_TRUE(TerminateProcess(bridge::TheHostLink().HostProcess(), 9));
  ASSERT_TRUE(Ends(nFirstHost, 5000));

  // The pulls, which make no call, learn of it from the host's end itself.
  ASSERT_TRUE(window.PumpUntil([] { return bridge::TheHostLink().Lost(); }, 5000));
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY] = {0xEE};
  int nKind = -1;
  QZMGetNotify(0, buffer, &nKind);
  EXPECT_EQ(nKind, -1);
  EXPECT_EQ(buffer[0], 0xEE);
  MSGParamQuery param{};
  unsigned long cookie = 0;
  EXPECT_EQ(QZMQuery(&param, &cookie), 0);
  EXPECT_EQ(QZAddMsg("DEMO", "ALPHA", 1), 0);
  EXPECT_EQ(QZGetMsgSymbol("DEMO", "ALPHA"), nullptr);
  EXPECT_EQ(QZMGetTextLength(1), 0);
  QZMCheckConnect();
  NorlenStats stats{};
  ASSERT_EQ(QZMGetStats(&stats, sizeof(stats)), 1);
  EXPECT_EQ(stats.Reserved, NORLEN_STATS_HOSTED | NORLEN_STATS_HOST_LOST);
  EXPECT_EQ(stats.Posted, 0u);

  ASSERT_EQ(QZMInit(window.Handle(), 0, "", nullptr), 1);
  EXPECT_NE(HostPid(), nFirstHost);
  ASSERT_EQ(QZMGetStats(&stats, sizeof(stats)), 1);
  EXPECT_EQ(stats.Reserved, NORLEN_STATS_HOSTED);
  ASSERT_EQ(hosted_sim::Reset(), 0);
  ASSERT_EQ(hosted_sim::Notify(1, "ID", "K", "", 1, 0), 0);
  EXPECT_TRUE(window.WaitFor(WM_QZNOTIFY, 2));
  QZMFini();
}

// The child: starts the library, tells its host's id on its standard output, then waits to be
// ended.
TEST(HostLifetimeTest, ChildStartsAndWaits) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "the child of the next case";
  Client64Window window;
  ASSERT_EQ(QZMInit(window.Handle(), 0, "child", nullptr), 1);
  std::printf("host %lu\n", HostPid());
  std::fflush(stdout);
  Sleep(60000);
}

TEST(HostLifetimeTest, WhenTheClientDiesItsHostEnds) {
  char szSelf[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, szSelf, MAX_PATH), 0u);
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE hRead = nullptr;
  HANDLE hWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&hRead, &hWrite, &inherit, 0));
  SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = hWrite;
  startup.hStdError = hWrite;
  std::string command =
      std::string("\"") + szSelf + "\" --gtest_filter=HostLifetimeTest.ChildStartsAndWaits";
  SetEnvironmentVariableA(kChildVariable, "1");
  PROCESS_INFORMATION child{};
  const BOOL bStarted = CreateProcessA(szSelf, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  CloseHandle(hWrite);
  ASSERT_TRUE(bStarted);
  std::string output;
  DWORD nHost = 0;
  char chunk[256];
  DWORD nRead = 0;
  while (nHost == 0 && ReadFile(hRead, chunk, sizeof(chunk), &nRead, nullptr) && nRead > 0) {
    output.append(chunk, nRead);
    const std::size_t nAt = output.find("host ");
    if (nAt != std::string::npos && output.find('\n', nAt) != std::string::npos) {
      nHost = std::strtoul(output.c_str() + nAt + 5, nullptr, 10);
    }
  }
  ASSERT_NE(nHost, 0u) << output;
  HANDLE hHost = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, nHost);
  ASSERT_NE(hHost, nullptr);
  EXPECT_EQ(WaitForSingleObject(hHost, 500), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the host lives while its client does";
  TerminateProcess(child.hProcess, 9);
  const DWORD nWait = WaitForSingleObject(hHost, 10000);
  EXPECT_EQ(nWait, static_cast<DWORD>(WAIT_OBJECT_0));
  // A host left behind would hold this program's output open, and ctest would wait for it.
  if (nWait != WAIT_OBJECT_0) TerminateProcess(hHost, 9);
  CloseHandle(hHost);
  CloseHandle(hRead);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

}  // namespace
