// The client window that the tools and the tests share: each window's handler gets the
// messages posted to that window, and a destroyed window gets none.
#include <gtest/gtest.h>

#include <vector>

#include "message_window.h"
#include "norlen.h"

namespace {

struct Seen {
  UINT nMessage;
  WPARAM wParam;
  LPARAM lParam;
};

TEST(MessageWindowTest, EachWindowGetsItsOwnMessagesUntilItIsDestroyed) {
  std::vector<Seen> first;
  std::vector<Seen> second;
  MessageWindow a([&](UINT m, WPARAM w, LPARAM l) { first.push_back({m, w, l}); });
  MessageWindow b([&](UINT m, WPARAM w, LPARAM l) { second.push_back({m, w, l}); });
  ASSERT_NE(nullptr, a.Handle());
  ASSERT_NE(nullptr, b.Handle());
  ASSERT_TRUE(PostMessageA(a.Handle(), WM_QZNOTIFY, 1, 11));
  ASSERT_TRUE(PostMessageA(b.Handle(), WM_QZREQNOTIFY, 2, 22));
  ASSERT_TRUE(PostMessageA(a.Handle(), WM_USER, 3, 33));  // not one of the two: not handed on
  EXPECT_EQ(3, a.Pump(10)) << "one pump serves every window of the thread";
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(static_cast<UINT>(WM_QZNOTIFY), first[0].nMessage);
  EXPECT_EQ(11, first[0].lParam);
  ASSERT_EQ(1u, second.size());
  EXPECT_EQ(static_cast<UINT>(WM_QZREQNOTIFY), second[0].nMessage);
  EXPECT_EQ(2u, second[0].wParam);

  const HWND hGone = a.Handle();
  a.Destroy();
  EXPECT_EQ(nullptr, a.Handle());
  EXPECT_FALSE(PostMessageA(hGone, WM_QZNOTIFY, 4, 44));
  ASSERT_TRUE(PostMessageA(b.Handle(), WM_QZNOTIFY, 5, 55));
  EXPECT_TRUE(b.PumpUntil([&] { return second.size() == 2; }, 5000));
  EXPECT_EQ(1u, first.size());
}

TEST(MessageWindowTest, PumpStopsAtQuitAndSaysSo) {
  MessageWindow window(nullptr);
  ASSERT_NE(nullptr, window.Handle());
  ASSERT_TRUE(PostMessageA(window.Handle(), WM_QZNOTIFY, 0, 0));
  PostQuitMessage(0);  // comes out once the queue holds nothing else
  EXPECT_FALSE(window.QuitReceived());
  EXPECT_EQ(1, window.Pump(10));
  EXPECT_TRUE(window.QuitReceived());
  ASSERT_TRUE(PostMessageA(window.Handle(), WM_QZNOTIFY, 0, 0));
  EXPECT_EQ(1, window.Pump(10)) << "the window pumps on after the quit";
}

}  // namespace
