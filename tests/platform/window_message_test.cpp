// The window-message rules callers rely on. The same source runs against the Linux emulation
// and, on the Windows build, against Win32 under Wine; where Wine answers differently from
// Windows, the case says so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx.h"
#include "platform/win.h"

namespace {

const char kClassName[] = "NorlenPlatformTestWindow";
constexpr UINT kEcho = WM_USER + 1;  // the window procedure answers wParam + lParam

struct Received {
  HWND hWnd;
  UINT nMessage;
  WPARAM wParam;
  DWORD dwThreadId;
};

// What the window procedure saw. Windows may be made on other threads, hence the lock.
std::mutex g_mutex;
std::vector<Received> g_received;
const void* g_pCreateParams = nullptr;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
  // Win32 sends more than these (non-client messages, for one); only these are ours.
  if (nMessage == WM_CREATE || nMessage == WM_DESTROY || nMessage >= WM_USER) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_received.push_back({hWnd, nMessage, wParam, GetCurrentThreadId()});
    // lParam points at the creation structure, whose first member is lpCreateParams.
    if (nMessage == WM_CREATE) g_pCreateParams = *reinterpret_cast<void* const*>(lParam);
  }
  if (nMessage == kEcho) return static_cast<LRESULT>(wParam) + lParam;
  return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

std::vector<Received> ReceivedSoFar() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_received;
}

bool WasReceived(HWND hWnd, UINT nMessage) {
  for (const Received& r : ReceivedSoFar()) {
    if (r.hWnd == hWnd && r.nMessage == nMessage) return true;
  }
  return false;
}

WNDCLASSA TestClass() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  return wc;
}

HWND MakeWindow(const void* pCreateParams = nullptr) {
  return CreateWindowExA(0, kClassName, "test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleA(nullptr), const_cast<void*>(pCreateParams));
}

// Every test starts with a fresh message-only window of the main thread and an empty queue.
class MessageWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const WNDCLASSA wc = TestClass();
    ASSERT_NE(0, RegisterClassA(&wc));
  }

  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_received.clear();
    }
    m_hWnd = MakeWindow();
    ASSERT_NE(nullptr, m_hWnd);
  }

  void TearDown() override {
    if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND m_hWnd = nullptr;
};

TEST_F(MessageWindowTest, CreateAndDestroySendTheirMessagesBeforeReturning) {
  const int nMarker = 0;
  HWND hWnd = MakeWindow(&nMarker);
  ASSERT_NE(nullptr, hWnd);
  EXPECT_TRUE(WasReceived(hWnd, WM_CREATE));
  EXPECT_EQ(&nMarker, g_pCreateParams);
  EXPECT_TRUE(IsWindow(hWnd));

  EXPECT_TRUE(DestroyWindow(hWnd));
  EXPECT_TRUE(WasReceived(hWnd, WM_DESTROY));
  EXPECT_FALSE(IsWindow(hWnd));
}

TEST_F(MessageWindowTest, MessagePostedByAnotherThreadIsRetrievedAndDispatchedHere) {
  BOOL bPosted = FALSE;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // GetMessageA waits by then
    bPosted = PostMessageA(m_hWnd, kEcho, 5, 6);
  });
  MSG msg = {};
  EXPECT_EQ(1, GetMessageA(&msg, nullptr, 0, 0));
  poster.join();
  EXPECT_TRUE(bPosted);
  EXPECT_EQ(m_hWnd, msg.hwnd);
  EXPECT_EQ(kEcho, msg.message);
  EXPECT_EQ(5u, msg.wParam);
  EXPECT_EQ(6, msg.lParam);

  TranslateMessage(&msg);
  EXPECT_EQ(11, DispatchMessageA(&msg));
  const std::vector<Received> received = ReceivedSoFar();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(kEcho, received.back().nMessage);
  EXPECT_EQ(GetCurrentThreadId(), received.back().dwThreadId);
}

// Several threads post at once, as the messaging library's threads do: every message arrives,
// and each sender's messages keep their order.
TEST_F(MessageWindowTest, ConcurrentPostsAllArriveInEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr int kEach = 1000;  // all of them fit in one queue
  std::vector<std::thread> senders;
  for (int nSender = 0; nSender < kSenders; ++nSender) {
    senders.emplace_back([this, nSender] {
      for (int i = 0; i < kEach; ++i) {
        PostMessageA(m_hWnd, WM_USER + 7, static_cast<WPARAM>(nSender), static_cast<LPARAM>(i));
      }
    });
  }
  std::vector<LPARAM> next(kSenders, 0);
  bool bInOrder = true;
  for (int nTaken = 0; nTaken < kSenders * kEach; ++nTaken) {
    MSG msg;
    if (GetMessageA(&msg, m_hWnd, WM_USER + 7, WM_USER + 7) != 1 ||
        msg.wParam >= static_cast<WPARAM>(kSenders)) {
      ADD_FAILURE() << "unexpected message after " << nTaken;
      break;  // the senders are still joined below
    }
    bInOrder = bInOrder && msg.lParam == next[msg.wParam];
    next[msg.wParam] = msg.lParam + 1;
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_TRUE(bInOrder);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE));
}

TEST_F(MessageWindowTest, DestroyedWindowDropsItsQueueAndRefusesPosts) {
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 2, 1, 0));
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 2, 2, 0));
  ASSERT_TRUE(DestroyWindow(m_hWnd));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PostMessageA(m_hWnd, WM_USER + 2, 3, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(MessageWindowTest, CloseThroughTheDefaultProcedureDestroysTheWindow) {
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_CLOSE, 0, 0));
  MSG msg;
  ASSERT_EQ(1, GetMessageA(&msg, m_hWnd, WM_CLOSE, WM_CLOSE));
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(m_hWnd));
  EXPECT_TRUE(WasReceived(m_hWnd, WM_DESTROY));
}

// IsWindow answers for any thread's window, and only for a window that exists now.
TEST_F(MessageWindowTest, IsWindowNamesOnlyLiveWindowsOfAnyThread) {
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0002))));
  EXPECT_TRUE(IsWindow(m_hWnd));
  BOOL bSeenByOther = FALSE;
  std::thread other([&] { bSeenByOther = IsWindow(m_hWnd); });
  other.join();
  EXPECT_TRUE(bSeenByOther);
}

TEST_F(MessageWindowTest, WindowGoesWithItsThread) {
  HWND hWnd = nullptr;
  std::thread maker([&] { hWnd = MakeWindow(); });
  maker.join();
  ASSERT_NE(nullptr, hWnd);
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_FALSE(PostMessageA(hWnd, WM_USER, 0, 0));
}

// A new thread's queue is empty, whatever an ended thread left in its own: posted and thread
// messages, and a quit request.
TEST_F(MessageWindowTest, NewThreadStartsWithAnEmptyQueue) {
  for (int i = 0; i < 3; ++i) {
    std::thread leaver([] {
      HWND hWnd = MakeWindow();
      PostMessageA(hWnd, WM_USER + 3, 1, 0);
      PostMessageA(nullptr, WM_USER + 3, 2, 0);
      PostQuitMessage(4);
    });
    leaver.join();
    BOOL bFound = TRUE;
    std::thread newcomer([&bFound] {
      MSG msg;
      bFound = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    });
    newcomer.join();
    EXPECT_FALSE(bFound) << "round " << i;
  }
}

// Posts keep arriving at windows whose threads end one after another. A post either reaches
// the window it named, on that window's thread, or fails: a thread never finds a message for a
// window that is not its own, not even one that an ended thread owned.
TEST_F(MessageWindowTest, PostsRacingWithTheOwnersEndReachOnlyTheirWindow) {
  constexpr int kOwners = 100;
  std::atomic<HWND> hTarget{nullptr};
  std::atomic<bool> bStop{false};
  std::atomic<long> nPosts{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < 2; ++p) {
    posters.emplace_back([&] {
      while (!bStop.load()) {
        HWND hWnd = hTarget.load();
        if (hWnd != nullptr && PostMessageA(hWnd, WM_USER + 9, 0, 0)) nPosts.fetch_add(1);
      }
    });
  }
  int nStrays = 0;
  for (int i = 0; i < kOwners; ++i) {
    std::thread owner([&] {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ++nStrays;  // before any window
      HWND hWnd = MakeWindow();
      const long nBefore = nPosts.load();
      hTarget.store(hWnd);
      while (nPosts.load() < nBefore + 20) std::this_thread::yield();
      // Bounded: with no limit on a queue (Wine), the posters could outrun the loop below.
      for (int n = 0; n < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.hwnd != hWnd) ++nStrays;
      }
      // Ends with its window and whatever was posted since.
    });
    owner.join();
  }
  bStop.store(true);
  for (std::thread& t : posters) t.join();
  EXPECT_EQ(0, nStrays);
}

TEST_F(MessageWindowTest, FailuresSetTheLastError) {
  HWND hDestroyed = MakeWindow();
  ASSERT_TRUE(DestroyWindow(hDestroyed));
  struct Case {
    const char* pszName;
    std::function<bool()> failed;  // makes the call; true when it reported failure
    std::vector<DWORD> errors;     // what GetLastError may say then
  };
  const Case cases[] = {
      {"class registered twice",
       [] {
         const WNDCLASSA wc = TestClass();
         return RegisterClassA(&wc) == 0;
       },
       {ERROR_CLASS_ALREADY_EXISTS}},
      // Wine answers ERROR_CLASS_DOES_NOT_EXIST where Windows says ERROR_CANNOT_FIND_WND_CLASS.
      {"unknown class",
       [] {
         return CreateWindowExA(0, "NorlenNoSuchClass", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr) == nullptr;
       },
       kNativeWin32 ? std::vector<DWORD>{ERROR_CANNOT_FIND_WND_CLASS, 1411}
                    : std::vector<DWORD>{ERROR_CANNOT_FIND_WND_CLASS}},
      {"GetMessageA filtered by a destroyed window",
       [&] {
         MSG msg;
         return GetMessageA(&msg, hDestroyed, 0, 0) == -1;
       },
       {ERROR_INVALID_WINDOW_HANDLE}},
      {"PostMessageA to a destroyed window",
       [&] { return !PostMessageA(hDestroyed, WM_USER, 0, 0); },
       {ERROR_INVALID_WINDOW_HANDLE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(c.failed());
    const DWORD dwError = GetLastError();
    EXPECT_NE(c.errors.end(), std::find(c.errors.begin(), c.errors.end(), dwError)) << dwError;
  }
}

TEST_F(MessageWindowTest, OnlyTheOwnerThreadDestroysOrDispatches) {
  BOOL bDestroyed = TRUE;
  DWORD dwDestroyError = 0;
  LRESULT nDispatched = -1;
  std::thread other([&] {
    SetLastError(ERROR_SUCCESS);
    bDestroyed = DestroyWindow(m_hWnd);
    dwDestroyError = GetLastError();
    MSG msg = {};
    msg.hwnd = m_hWnd;
    msg.message = kEcho;
    msg.wParam = 1;
    nDispatched = DispatchMessageA(&msg);
  });
  other.join();
  EXPECT_FALSE(bDestroyed);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), dwDestroyError);
  EXPECT_EQ(0, nDispatched);
  EXPECT_FALSE(WasReceived(m_hWnd, kEcho));
  EXPECT_TRUE(IsWindow(m_hWnd));
}

// Windows refuses posts while 10,000 messages wait in a queue; the emulation does exactly the
// same. Wine 8 sets no such limit (a trial accepted 200,000 posts to one window), so under Wine
// this checks only that a refusal, if any, comes with the quota error.
TEST_F(MessageWindowTest, QueueRefusesPostsWhileTenThousandWait) {
  constexpr int kLimit = 10000;
  constexpr int kTries = 2 * kLimit;
  int nAccepted = 0;
  DWORD dwError = ERROR_SUCCESS;
  for (; nAccepted < kTries; ++nAccepted) {
    SetLastError(ERROR_SUCCESS);
    if (!PostMessageA(m_hWnd, WM_USER, static_cast<WPARAM>(nAccepted), 0)) {
      dwError = GetLastError();
      break;
    }
  }
  MSG msg;
  int nTaken = 0;
  if (!kNativeWin32) {
    EXPECT_EQ(kLimit, nAccepted);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), dwError);
    // Messages the owner has taken from the posters' side but not yet retrieved still count:
    // once one is retrieved, one more post fits, and no second one.
    ASSERT_TRUE(PeekMessageA(&msg, m_hWnd, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);
    ++nTaken;
    EXPECT_TRUE(PostMessageA(m_hWnd, WM_USER, static_cast<WPARAM>(nAccepted++), 0));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostMessageA(m_hWnd, WM_USER, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), GetLastError());
  } else if (nAccepted < kTries) {
    EXPECT_GE(nAccepted, kLimit);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), dwError);
  }
  // Every accepted message comes out, in posting order; then the queue takes posts again.
  while (PeekMessageA(&msg, m_hWnd, WM_USER, WM_USER, PM_REMOVE)) {
    if (msg.wParam != static_cast<WPARAM>(nTaken)) break;
    ++nTaken;
  }
  EXPECT_EQ(nAccepted, nTaken);
  EXPECT_TRUE(PostMessageA(m_hWnd, WM_USER, 0, 0));
}

TEST_F(MessageWindowTest, PeekWithoutRemoveLeavesTheMessageInPlace) {
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 3, 1, 0));
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 3, 2, 0));
  MSG msg = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(1u, msg.wParam);
  }
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(1u, msg.wParam);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(2u, msg.wParam);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageWindowTest, FiltersSelectByWindowAndMessageRange) {
  HWND hOther = MakeWindow();
  ASSERT_NE(nullptr, hOther);
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageA(hOther, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 3, 0, 0));  // to this thread itself
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 4, 0, 0));
  MSG msg = {};

  ASSERT_TRUE(PeekMessageA(&msg, hOther, 0, 0, PM_REMOVE));
  EXPECT_EQ(hOther, msg.hwnd);
  EXPECT_EQ(WM_USER + 2u, msg.message);
  // Posted after the first retrieval, while older messages that no filter chose yet still wait:
  // it is found by a filter that passes them over, and comes after them.
  ASSERT_TRUE(PostMessageA(hOther, WM_USER + 7, 0, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 8, 0, 0));
  ASSERT_TRUE(PeekMessageA(&msg, hOther, 0, 0, PM_REMOVE));
  EXPECT_EQ(WM_USER + 7u, msg.message);

  ASSERT_EQ(1, GetMessageA(&msg, nullptr, WM_USER + 4, WM_USER + 9));
  EXPECT_EQ(WM_USER + 4u, msg.message);

  ASSERT_TRUE(PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(WM_USER + 1u, msg.message);
  EXPECT_FALSE(PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE));  // the thread message is not its

  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(nullptr, msg.hwnd);
  EXPECT_EQ(WM_USER + 3u, msg.message);
  EXPECT_EQ(0, DispatchMessageA(&msg));  // no window to call
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(WM_USER + 8u, msg.message);
  EXPECT_TRUE(DestroyWindow(hOther));
}

TEST_F(MessageWindowTest, QuitComesAfterEveryPostedMessage) {
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 5, 1, 0));
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 5, 2, 0));
  MSG msg = {};
  ASSERT_EQ(1, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(1u, msg.wParam);
  ASSERT_EQ(1, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(2u, msg.wParam);
  EXPECT_EQ(0, GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(3u, msg.wParam);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // retrieved once only
}

TEST_F(MessageWindowTest, QuitEndsAFilteredWaitAndLeavesOtherMessages) {
  ASSERT_TRUE(PostMessageA(m_hWnd, WM_USER + 6, 0, 0));
  PostQuitMessage(4);
  MSG msg = {};
  EXPECT_EQ(0, GetMessageA(&msg, m_hWnd, WM_USER + 50, WM_USER + 50));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(4u, msg.wParam);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(WM_USER + 6u, msg.message);
}

// A wait for input ends when its time is up with the queue still empty, and as soon as another
// thread posts, however long it was allowed to wait.
TEST_F(MessageWindowTest, WaitForInputEndsAtItsTimeOrAtAPostFromAnotherThread) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT),
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT));
  // Less a clock tick, by which a system timer may round a wait down.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100 - 16));

  const HWND hWnd = m_hWnd;
  std::thread poster([hWnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageA(hWnd, WM_USER + 7, 0, 0);
  });
  const auto posted = Clock::now();
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_ALLINPUT));
  EXPECT_LT(Clock::now() - posted, std::chrono::seconds(10));
  poster.join();
  MSG msg = {};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(WM_USER + 7u, msg.message);
}

TEST(ModuleTest, ExecutableNameIsReportedAndCutLikeWin32) {
  char szFull[MAX_PATH] = {};
  const DWORD nFull = GetModuleFileNameA(nullptr, szFull, MAX_PATH);
  ASSERT_GT(nFull, 0u);
  ASSERT_LT(nFull, static_cast<DWORD>(MAX_PATH));
  const std::string full(szFull);
  EXPECT_EQ(nFull, full.size());
  EXPECT_NE(std::string::npos, full.find("platform_test")) << full;

  // The module state names the executable, for calls that come from it.
  HMODULE hExecutable = GetModuleHandleA(nullptr);
  EXPECT_EQ(hExecutable, AfxGetModuleState()->m_hCurrentInstanceHandle);
  char szByHandle[MAX_PATH] = {};
  EXPECT_EQ(nFull, GetModuleFileNameA(hExecutable, szByHandle, MAX_PATH));
  EXPECT_EQ(full, szByHandle);

  // Windows since Vista and the emulation cut the name to nSize - 1 bytes and terminate it;
  // Wine 8 copies nSize bytes and leaves the terminator out, as Windows XP did.
  char szCut[8];
  std::memset(szCut, 'x', sizeof(szCut));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(8u, GetModuleFileNameA(nullptr, szCut, sizeof(szCut)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(full.substr(0, 7), std::string(szCut, 7));
  if (kNativeWin32) {
    EXPECT_TRUE(szCut[7] == '\0' || szCut[7] == full[7]);
  } else {
    EXPECT_EQ('\0', szCut[7]);
  }
}

TEST(ModuleTest, LibrariesLoadAndExportByName) {
  // A loaded library is found again by the name it is known by (on Linux its soname).
  const char* pszLibrary = WIN32_LIBRARY_NAME;
  HMODULE hLibrary = LoadLibraryA(pszLibrary);
  ASSERT_NE(nullptr, hLibrary) << pszLibrary;
  EXPECT_EQ(reinterpret_cast<void*>(&PostMessageA),
            reinterpret_cast<void*>(GetProcAddress(hLibrary, "PostMessageA")));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(nullptr, GetProcAddress(hLibrary, "NorlenNoSuchExport"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
  EXPECT_TRUE(FreeLibrary(hLibrary));

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(nullptr, LoadLibraryA("norlen-no-such-library.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

// Each thread's error is set while the other's is in place; thread start and join, which may
// set the error themselves, happen outside that window.
TEST(LastErrorTest, EachThreadHasItsOwn) {
  CEvent mainSet;
  CEvent otherDone;
  DWORD dwSeenThere = 0;
  std::thread other([&] {
    mainSet.Wait(kInfinite);
    SetLastError(ERROR_INVALID_PARAMETER);
    dwSeenThere = GetLastError();
    otherDone.SetEvent();
  });
  SetLastError(ERROR_ACCESS_DENIED);
  mainSet.SetEvent();
  otherDone.Wait(kInfinite);
  const DWORD dwSeenHere = GetLastError();
  other.join();
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), dwSeenThere);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), dwSeenHere);
}

}  // namespace
