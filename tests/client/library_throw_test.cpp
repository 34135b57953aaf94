// Every call into the messaging library that throws gives the export's failure result, and
// leaves nothing of ours half-done: once the library no longer throws, the same export works as
// before. Beside the double built with the maker's compiler each throw is that compiler's own
// exception (a structured exception to our code); on Linux the framework's or a standard one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client_fixture.h"

namespace {

constexpr int kThrowKinds[] = {1, 3};

class LibraryThrowTest : public ClientTest {
 public:
  // A query whose answer has arrived; 0 when none came.
  unsigned long AnsweredCookie() {
    MSGParamQuery q = Query("THR", "OW", 20261222, 1, 3);
    unsigned long cookie = 0;
    if (QZMQuery(&q, &cookie) != 1) return 0;
    const bool bAnswered = window->PumpUntil(
        [&] { return window->Count(WM_QZREQNOTIFY, static_cast<LPARAM>(cookie)) > 0; });
    return bAnswered ? cookie : 0;
  }

 protected:
  void SetUp() override {
    ClientTest::SetUp();
    if (!ScriptedThrowsReachTheLibrary()) {
      GTEST_SKIP() << "the messaging library's exceptions cannot leave it in this build";
    }
    PlexomSim_SetAutoAnswer(1);
    ASSERT_EQ(1, QZAddMsg("THR", "OW", 0));
  }
};

// The export for each operation, as 1 (success) or 0 (failure); the void ones give 1.
struct Case {
  const char* pszOp;
  std::function<int(LibraryThrowTest&)> call;
  bool bVoid = false;  // the export reports nothing: only its survival is checked
};

TEST_F(LibraryThrowTest, EachThrowingCallFailsItsExportAndTheNextCallWorks) {
  const Case cases[] = {
      {"MsgConnect", [](LibraryThrowTest&) { return QZMsgConnect("THR", 0); }},
      {"AddMsg", [](LibraryThrowTest&) { return QZAddMsg("THR", "OW", 0); }},
      {"MsgDisconnect",
       [](LibraryThrowTest&) {
         QZMsgDisconnect("THR");
         return QZAddMsg("THR", "OW", 0);
       },
       true},
      {"RemoveMsg",
       [](LibraryThrowTest&) {
         QZRemoveMsg("THR", "OW");
         return QZAddMsg("THR", "OW", 0);
       },
       true},
      {"ClearBuffer",
       [](LibraryThrowTest&) {
         QZMsgClearBuffer("THR", "OW");
         return 1;
       },
       true},
      {"UpdateData",
       [](LibraryThrowTest&) {
         QZMsgUpdateData("THR", "OW");
         return 1;
       },
       true},
      {"GetSymbol",
       [](LibraryThrowTest&) {
         void* hSymbol = QZGetMsgSymbol("THR", "OW");
         QZReleaseMsgSymbol(hSymbol);
         return hSymbol != nullptr ? 1 : 0;
       }},
      {"ExecReq",
       [](LibraryThrowTest&) {
         MSGParamQuery q = Query("THR", "OW", 20261222, 1, 3);
         unsigned long cookie = 0;
         const int nSent = QZMQuery(&q, &cookie);
         QZMCancel(cookie);
         return nSent;
       }},
      {"CancelReq",
       [](LibraryThrowTest&) {
         PlexomSim_SetAutoAnswer(0);
         MSGParamQuery q = Query("THR", "OW", 20261222, 1, 3);
         unsigned long cookie = 0;
         QZMQuery(&q, &cookie);
         PlexomSim_SetAutoAnswer(1);
         return QZMCancel(cookie);
       }},
      {"ReleaseReq",
       [](LibraryThrowTest& test) {
         // The answer comes in while nothing throws; only the release meets the throw.
         return QZMRelease(test.AnsweredCookie());
       }},
  };
  for (const int nKind : kThrowKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pszOp) + " kind " + std::to_string(nKind));
      const long nCalls = PlexomSim_CallCount(c.pszOp);
      PlexomSim_SetThrow(c.pszOp, nKind);
      const int nThrown = c.call(*this);
      if (!c.bVoid) {
        EXPECT_EQ(0, nThrown);
      }
      PlexomSim_SetThrow(c.pszOp, 0);
      EXPECT_EQ(1, c.call(*this));
      EXPECT_GT(PlexomSim_CallCount(c.pszOp), nCalls);
    }
  }
  // The library as a whole still works: a notification arrives and is pulled.
  const std::size_t nBefore = window->Count(WM_QZNOTIFY);
  EXPECT_EQ(0, Notify(1, "THR", "OW", "", 5));
  EXPECT_TRUE(window->PumpUntil([&] { return window->Count(WM_QZNOTIFY) > nBefore; }));
}

// The start's own calls: a Load that throws fails the start as a failing Load does; nothing is
// left running, and the next start succeeds.
TEST_F(LibraryThrowTest, ALoadThatThrowsFailsTheStartAndTheNextStartWorks) {
  for (const int nKind : kThrowKinds) {
    SCOPED_TRACE(nKind);
    QZMFini();
    PlexomSim_SetThrow("Load", nKind);
    EXPECT_EQ(0, QZMInit(window->Handle(), 1, "throwing load", nullptr));
    EXPECT_EQ(0, PlexomSim_SinkCount());
    EXPECT_EQ(0, QZAddMsg("THR", "OW", 0));  // no client
    PlexomSim_SetThrow("Load", 0);
    ASSERT_EQ(1, QZMInit(window->Handle(), 1, "load again", nullptr));
    EXPECT_EQ(1, PlexomSim_SinkCount());
    EXPECT_EQ(1, QZAddMsg("THR", "OW", 0));
  }
}

}  // namespace
