/*
 * Sends notifications through the simulated messaging library and checks what the client gets for
 * them. A notification with data is kept as a record in a ring slot or as a text, and a posted
 * message names that slot or text id; the window then pulls the record unless automatic pulling is
 * off. Tests that read the window's message list pump it first until the expected messages are in,
 * while others call the pull and counter exports directly. Payloads are raw bytes, read at fixed
 * offsets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client_fixture.h"

namespace {

using NotifyTest = ClientTest;

// Stops at the first zero byte or after nWidth bytes, so a completely filled field needs no
// terminator. The caller keeps nOffset + nWidth within the payload.
std::string Field(const std::vector<unsigned char>& payload, std::size_t nOffset,
                  std::size_t nWidth) {
  std::string text;
  for (std::size_t i = nOffset; i < nOffset + nWidth && payload[i] != 0; ++i) {
    text += static_cast<char>(payload[i]);
  }
  return text;
}

// Copied instead of cast, since a byte vector promises no alignment at nOffset.
int32_t Int(const std::vector<unsigned char>& payload, std::size_t nOffset) {
  int32_t n;
  std::memcpy(&n, &payload[nOffset], 4);
  return n;
}

// Every slot, called from the library's threads, reaches the window as its kind with the
// record in the slot the message names.
TEST_F(NotifyTest, EveryKindArrivesThroughTheWindowWithItsRecord) {
  struct Case {
    int nSlot;
    int nKind;
  };
// The list gives the kind before the slot, and Case wants the slot first; the other two arguments
// are dropped.
#define NL_CASE(arg, kind, slot, layout) {slot, kind},
  const Case cases[] = {NORLEN_RECORD_KINDS(NL_CASE, 0)};
#undef NL_CASE
  static_assert(sizeof(cases) / sizeof(cases[0]) == 8, "every slot that writes a record");
  for (const Case& c : cases) {
    ASSERT_EQ(0, Notify(c.nSlot, "IDENT", "KEY-" + std::to_string(c.nSlot), "some text",
                        1000 + c.nSlot, 2000))
        << c.nSlot;
  }
  ASSERT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) == 8; }));
  for (std::size_t i = 0; i < 8; ++i) {
    const Received& r = window->Messages()[i];
    const Case& c = cases[i];
    SCOPED_TRACE(c.nSlot);
    EXPECT_EQ(static_cast<WPARAM>(c.nKind), r.wParam);
    EXPECT_EQ(static_cast<LPARAM>(i), r.lParam) << "records fill slots 0, 1, 2, ...";
    EXPECT_EQ(c.nKind, r.nPulledKind);
    const std::string key = "KEY-" + std::to_string(c.nSlot);
    // The numbers start at the next multiple of 4 after the strings: 256 + 17 = 273 gives 276, 9 +
    // 17 = 26 gives 28, and 26 + 33 = 59 gives 60.
    switch (c.nKind) {
      case 0:
        EXPECT_EQ("IDENT", Field(r.payload, 0, 256));
        EXPECT_EQ(key, Field(r.payload, 256, 17));
        EXPECT_EQ(1000, Int(r.payload, 276));
        EXPECT_EQ(2000, Int(r.payload, 280));
        break;
      case 3:
        EXPECT_EQ(1003, Int(r.payload, 28));
        EXPECT_EQ(2000, Int(r.payload, 32));
        break;
      case 1:
      case 2:
      case 4:
        EXPECT_EQ("IDENT", Field(r.payload, 0, 9));
        EXPECT_EQ(key, Field(r.payload, 9, 17));
        EXPECT_EQ(1000 + c.nSlot, Int(r.payload, 28));
        break;
      case 5:
      case 8:
        EXPECT_EQ("some text", Field(r.payload, 26, 256));
        break;
      // Kind and slot differ here: this kind comes from slot 10, hence 1000 + 10.
      case 9:
        EXPECT_EQ("some text", Field(r.payload, 26, 33));
        EXPECT_EQ(1010, Int(r.payload, 60));
        break;
    }
  }
}

TEST_F(NotifyTest, KeepAlivePostsNothing) {
  ASSERT_EQ(0, Notify(5));
  window->PumpFor(50);
  EXPECT_EQ(0u, window->Messages().size());
}

TEST_F(NotifyTest, TextsArriveAsKindTenAndAreTakenWhole) {
  // The explicit length 3 keeps the zero byte, which would otherwise end the literal at once. The
  // text is 303 bytes long, so a length found by searching for a terminator would be wrong.
  const std::string text(std::string(300, 'T') + std::string("\0\r\n", 3));
  ASSERT_EQ(0, Notify(9, text, "", "", 11, 22));
  ASSERT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) == 1; }));
  const Received& r = window->Messages()[0];
  EXPECT_EQ(static_cast<WPARAM>(NORLEN_KIND_TEXT), r.wParam);
  const int nId = static_cast<int>(r.lParam);
  EXPECT_GT(nId, 0);
  ASSERT_EQ(static_cast<int>(text.size()), QZMGetTextLength(nId));
  std::vector<unsigned char> buffer(text.size());
  // A buffer one byte short is refused and the text stays held, so the next call can still take
  // it; after that the id is spent.
  EXPECT_EQ(0, QZMTakeText(nId, buffer.data(), static_cast<int>(text.size()) - 1));
  ASSERT_EQ(1, QZMTakeText(nId, buffer.data(), static_cast<int>(buffer.size())));
  EXPECT_EQ(text, std::string(buffer.begin(), buffer.end()));
  EXPECT_EQ(0, QZMTakeText(nId, buffer.data(), static_cast<int>(buffer.size())));
}

TEST_F(NotifyTest, FailedPostsAreCountedAndTheRecordStaysInTheRing) {
  HWND hWnd = window->Handle();
  // With the window gone the post fails, but the record is still in slot 0 and can be pulled
  // without a message.
  DestroyWindow(hWnd);
  ASSERT_EQ(0, Notify(1, "ID", "KEY", "", 3));
  NorlenStats stats = {};
  ASSERT_EQ(1, QZMGetStats(&stats, sizeof(stats)));
  EXPECT_EQ(1u, stats.PostsFailed);
  EXPECT_EQ(1u, stats.Recorded[1]);
  unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
  int nKind = -1;
  QZMGetNotify(0, buffer, &nKind);
  EXPECT_EQ(1, nKind);
}

// One library thread, more notifications than slots, nothing pulled meanwhile: message n names
// slot n % 1024, each slot then holds the newest record written to it, and the records that a
// wrap overwrote before their pull are counted exactly.
TEST_F(NotifyTest, AWrapOverwritesTheOldestSlotsInOrderAndCountsTheUnpulled) {
  window->SetAutoPull(false);
  const int nBurst = NORLEN_RING_CAPACITY + 300;
  for (int i = 0; i < nBurst; ++i) ASSERT_EQ(0, Notify(1, "ID", "KEY", "", i));
  NorlenStats stats = {};
  ASSERT_EQ(1, QZMGetStats(&stats, sizeof(stats)));
  // Of 1324 records, numbers 1024 to 1323 land on slots 0 to 299 again, and nothing was pulled
  // before.
  EXPECT_EQ(300u, stats.OverwrittenUnread);
  EXPECT_EQ(static_cast<uint64_t>(nBurst), stats.Recorded[1]);
  EXPECT_EQ(static_cast<uint64_t>(nBurst), stats.Posted);

  ASSERT_TRUE(window->PumpUntil(
      [&] { return window->Count(WM_QZNOTIFY) == static_cast<std::size_t>(nBurst); }));
  for (int i = 0; i < nBurst; ++i) {
    ASSERT_EQ(static_cast<LPARAM>(i % NORLEN_RING_CAPACITY), window->Messages()[i].lParam) << i;
  }
  std::vector<unsigned char> payload(NORLEN_PAYLOAD_CAPACITY);
  for (int nSlot = 0; nSlot < NORLEN_RING_CAPACITY; ++nSlot) {
    int nKind = -1;
    QZMGetNotify(nSlot, payload.data(), &nKind);
    ASSERT_EQ(1, nKind) << nSlot;
    // Slot 5 was written by 5 and then by 1029, so it holds 1029; slot 700 was written once and
    // holds 700.
    const int nNewest = nSlot < 300 ? NORLEN_RING_CAPACITY + nSlot : nSlot;
    ASSERT_EQ(nNewest, Int(payload, 28)) << "slot " << nSlot;
  }
}

TEST_F(NotifyTest, StatsNeverWriteBeyondTheCallersSize) {
  unsigned char buffer[sizeof(NorlenStats) + 8];
  std::memset(buffer, 0xEE, sizeof(buffer));
  // Acts as a caller whose structure ends just before KeepAlives; the 0xEE bytes from there on
  // must survive.
  const int nOld = static_cast<int>(offsetof(NorlenStats, KeepAlives));
  ASSERT_EQ(1, QZMGetStats(reinterpret_cast<NorlenStats*>(buffer), nOld));
  uint32_t cbSize;
  std::memcpy(&cbSize, buffer, 4);
  EXPECT_EQ(static_cast<uint32_t>(nOld), cbSize);
  for (std::size_t i = static_cast<std::size_t>(nOld); i < sizeof(buffer); ++i) {
    ASSERT_EQ(0xEE, buffer[i]) << i;
  }
}

// Several library threads at once while the client pulls: every pulled record is whole (its
// value is a checksum of its id and key) and the ring wraps many times.
TEST_F(NotifyTest, ConcurrentNotificationsNeverTearARecord) {
  const int nThreads = 4;
  const int nPerThread = 1500;
  std::atomic<int> nDone{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < nThreads; ++t) {
    // t is copied because the loop changes it while the thread runs; the rest is shared by
    // reference and outlives the threads, which are joined below.
    senders.emplace_back([&, t] {
      for (int i = 0; i < nPerThread; ++i) {
        const std::string id = "T" + std::to_string(t);
        const std::string key = "N" + std::to_string(i);
        // The mask keeps 31 bits, so the value is never negative and survives the trip through a
        // 32-bit field.
        const long nCheck = static_cast<long>(std::hash<std::string>()(id + key) & 0x7FFFFFFF);
        Notify(1 + (i % 2), id, key, "", nCheck);
      }
      nDone.fetch_add(1);
    });
  }
  std::size_t nChecked = 0;
  window->PumpUntil(
      [&] {
        // nChecked lives outside the predicate, so each message is checked once however often the
        // predicate runs.
        for (; nChecked < window->Messages().size(); ++nChecked) {
          const Received& r = window->Messages()[nChecked];
          if (r.nPulledKind != 1 && r.nPulledKind != 2) continue;
          const std::string id = Field(r.payload, 0, 9);
          const std::string key = Field(r.payload, 9, 17);
          const long nCheck = static_cast<long>(std::hash<std::string>()(id + key) & 0x7FFFFFFF);
          // After a wrap a pull may return a newer record than the one its message was posted for,
          // so the record is checked against itself and not against a sequence.
          EXPECT_EQ(nCheck, Int(r.payload, 28)) << id << "/" << key;
        }
        return nDone.load() == nThreads;
      },
      120000);
  for (auto& sender : senders) sender.join();
  window->PumpFor(100);
  EXPECT_GT(window->Count(WM_QZNOTIFY), 0u);
}

}  // namespace
