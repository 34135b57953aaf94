// A sink bound to a window handle that accepts no posts, so its operations can be driven
// directly from the test thread and its records pulled back.
#ifndef NORLEN_TESTS_UNIT_SINK_FIXTURE_H_
#define NORLEN_TESTS_UNIT_SINK_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/no_window.h"
#include "notify/msg_notify_sink.h"
#include "query/cookie_list.h"
#include "query/query_store.h"

// The query side that a sink completes requests through, of the test's own: no cookie is
// outstanding unless the test adds it, and the log keeps no lines.
struct QuerySide {
  CCookieList cookies;
  CRKLog log;
  CQueryStore store{&cookies, &log};
};

// A message-only window of the test thread whose queue a test reads with PeekMessageA: what a
// sink posts to it stays there until read. Handle() is null when it could not be made.
class QueueWindow {
 public:
  explicit QueueWindow(const char* pszClass) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = pszClass;
    RegisterClassA(&wc);
    m_hWnd =
        CreateWindowExA(0, pszClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  QueueWindow(const QueueWindow&) = delete;
  QueueWindow& operator=(const QueueWindow&) = delete;
  ~QueueWindow() {
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  }
  HWND Handle() const { return m_hWnd; }

 private:
  HWND m_hWnd = nullptr;
};

class SinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, sink.Init(NoWindow())); }
  void TearDown() override { sink.ReleaseRing(); }

  static CString Bytes(const std::string& text) {
    return CString(text.data(), static_cast<int>(text.size()));
  }

  // Pulls the slot most recently written: returns its kind and payload.
  struct Pulled {
    int nKind = -1;
    std::vector<unsigned char> payload;
  };
  Pulled PullLast(uint32_t nLength) {
    Pulled pulled;
    unsigned char buffer[NORLEN_PAYLOAD_CAPACITY];
    sink.GetNotify(static_cast<int>(m_nNextSlot++ % NORLEN_RING_CAPACITY), buffer, &pulled.nKind);
    pulled.payload.assign(buffer, buffer + nLength);
    return pulled;
  }

  QuerySide queries;
  CTextIds textIds;
  CMsgNotifySink sink{&queries.store, &textIds};
  unsigned m_nNextSlot = 0;
};

#endif  // NORLEN_TESTS_UNIT_SINK_FIXTURE_H_
