// Kind-10 texts through the exports: the cap of NORLEN_MAX_TEXTS held texts checked against a
// model, and ids that a later sink never issues again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "client_fixture.h"

namespace {

// The table as a client sees it, beside a model of what it must hold: the texts not taken,
// oldest first, at most NORLEN_MAX_TEXTS of them, the oldest going first when one more comes.
class TextCapTest : public ClientTest {
 protected:
  struct Held {
    int nId;
    std::string text;
  };

  // Stores a text through the library's thread and returns its id from the window message.
  int Store(const std::string& text) {
    const std::size_t nBefore = window->Count(WM_QZNOTIFY);
    EXPECT_EQ(0, Notify(9, text));
    EXPECT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) > nBefore; }));
    const Received& r = window->Messages().back();
    EXPECT_EQ(static_cast<WPARAM>(NORLEN_KIND_TEXT), r.wParam);
    const int nId = static_cast<int>(r.lParam);
    window->Messages().clear();
    m_held.push_back({nId, text});
    if (m_held.size() > static_cast<std::size_t>(NORLEN_MAX_TEXTS)) {
      const Held oldest = m_held.front();
      m_held.erase(m_held.begin());
      ++m_nEvicted;
      EXPECT_EQ(0, QZMGetTextLength(oldest.nId)) << "text " << oldest.nId << " outlived the cap";
    }
    EXPECT_EQ(static_cast<int>(text.size()), QZMGetTextLength(nId));
    return nId;
  }

  // Takes the held text at position nIndex of the model (0: the oldest). An empty text cannot
  // be taken and stays held.
  void TakeHeld(std::size_t nIndex) {
    const Held held = m_held[nIndex];
    std::vector<unsigned char> buffer(held.text.size() + 1);
    const int nTaken = QZMTakeText(held.nId, buffer.data(), static_cast<int>(buffer.size()));
    if (held.text.empty()) {
      EXPECT_EQ(0, nTaken);
      return;
    }
    ASSERT_EQ(1, nTaken) << "text " << held.nId;
    EXPECT_EQ(held.text, std::string(buffer.begin(), buffer.end() - 1));
    m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(nIndex));
  }

  // The counters agree with the model, and the oldest held text is still there; with bFull,
  // every id issued so far is held exactly as the model says.
  void Compare(bool bFull) {
    NorlenStats stats;
    std::memset(&stats, 0, sizeof(stats));
    ASSERT_EQ(1, QZMGetStats(&stats, sizeof(stats)));
    EXPECT_EQ(m_nEvicted, stats.TextsEvicted);
    EXPECT_EQ(m_held.size(), stats.TextsStored - stats.TextsTaken - stats.TextsEvicted);
    if (!m_held.empty()) {
      EXPECT_EQ(static_cast<int>(m_held.front().text.size()), QZMGetTextLength(m_held.front().nId));
    }
    if (!bFull) return;
    std::vector<int> expected(static_cast<std::size_t>(m_nLastId - m_nFirstId + 1), 0);
    for (const Held& held : m_held) {
      expected[static_cast<std::size_t>(held.nId - m_nFirstId)] =
          static_cast<int>(held.text.size());
    }
    int nWrong = 0;
    for (int nId = m_nFirstId; nId <= m_nLastId; ++nId) {
      nWrong += QZMGetTextLength(nId) != expected[static_cast<std::size_t>(nId - m_nFirstId)];
    }
    EXPECT_EQ(0, nWrong) << "ids held other than the model says";
  }

  int StoreNumbered(int nStep, bool bEmpty) {
    const int nId = Store(bEmpty ? std::string()
                                 : "text " + std::to_string(nStep) + std::string(nStep % 7, '.'));
    if (m_nFirstId == 0) m_nFirstId = nId;
    m_nLastId = nId;
    return nId;
  }

  std::vector<Held> m_held;
  uint64_t m_nEvicted = 0;
  int m_nFirstId = 0;
  int m_nLastId = 0;
};

// Several evictions with takes in between, from the oldest, the newest and the middle, empty
// texts among them (held, never takeable); after every step the library agrees with the model.
TEST_F(TextCapTest, HoldsAtMostTheCapAndFreesTheOldestUntakenText) {
  const int nMax = NORLEN_MAX_TEXTS;
  int nStep = 0;
  // One eviction, one take, then far past the cap: the sequence that lost a text's place.
  for (int i = 0; i <= nMax; ++i) StoreNumbered(nStep++, false);
  Compare(false);
  TakeHeld(10);
  Compare(false);
  for (int i = 0; i < 4200; ++i) {
    StoreNumbered(nStep++, false);
    Compare(false);
    if (HasFailure()) return;
  }
  Compare(true);

  // A client that takes about six in ten of the texts it gets.
  std::mt19937 rng(20261224);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    const unsigned nDraw = rng() % 100;
    if (nDraw < 62 || m_held.empty()) {
      StoreNumbered(nStep++, nDraw % 13 == 0);
    } else if (nDraw < 88) {
      TakeHeld(rng() % m_held.size());
    } else if (nDraw < 95) {
      TakeHeld(0);
    } else {
      TakeHeld(m_held.size() - 1);
    }
    Compare(i % 1000 == 999);
  }
  Compare(true);
  EXPECT_GT(m_nEvicted, 2u * nMax) << "the sequence must go past several evictions";
}

// A message names its text for good: after a fresh sink or a restart, the id of a text that
// went with the old sink names nothing, and the new text comes with an id of its own.
TEST_F(StoppedClientTest, TextIdsAreNeverIssuedAgainByALaterSink) {
  struct Case {
    const char* pszName;
    std::function<void()> replaceSink;
  };
  const Case cases[] = {
      {"two checks without activity register a fresh sink",
       [] {
         QZMCheckConnect();
         QZMCheckConnect();
         EXPECT_EQ(2, PlexomSim_CallCount("AddNotifyInProc"));
       }},
      {"a stop and a start",
       [this] {
         QZMFini();
         ASSERT_EQ(1, QZMInit(window->Handle(), 0, "text ids", nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    QZMFini();
    PlexomSim_Reset();
    window->Messages().clear();
    window->SetAutoPull(false);
    ASSERT_EQ(1, QZMInit(window->Handle(), 0, "text ids", nullptr));
    ASSERT_EQ(0, Notify(9, "old text"));
    c.replaceSink();
    ASSERT_EQ(0, Notify(9, "new text"));
    ASSERT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) == 2; }));
    const int nOldId = static_cast<int>(window->Messages()[0].lParam);
    const int nNewId = static_cast<int>(window->Messages()[1].lParam);
    EXPECT_NE(nOldId, nNewId);
    unsigned char buffer[32] = {};
    EXPECT_EQ(0, QZMGetTextLength(nOldId));
    EXPECT_EQ(0, QZMTakeText(nOldId, buffer, sizeof(buffer))) << "the old message takes nothing";
    ASSERT_EQ(1, QZMTakeText(nNewId, buffer, sizeof(buffer)));
    EXPECT_EQ(0, std::memcmp(buffer, "new text", 8));
  }
}

}  // namespace
