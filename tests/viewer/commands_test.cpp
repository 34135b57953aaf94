// The menu commands as a user gives them: the dialogs are filled and confirmed from outside, as
// a user types; their outcome is read from the controls and from what the simulator received.
#include "platform/win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include "answer_window.h"
#include "resource.h"
#include "viewer_fixture.h"

namespace {

const char kDialogClass[] = "#32770";

void Command(ViewerUnderTest& viewer, int nCommand) {
  PostMessageA(viewer.Main(), WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
}

// A key as the list view gets it from the keyboard: the loop translates accelerators.
void Key(ViewerUnderTest& viewer, WPARAM nKey) {
  PostMessageA(viewer.List(), WM_KEYDOWN, nKey, 1);
  PostMessageA(viewer.List(), WM_KEYUP, nKey, static_cast<LPARAM>(0xC0000001u));
}

void Select(ViewerUnderTest& viewer, int nRow) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageA(viewer.List(), LVM_SETITEMSTATE, static_cast<WPARAM>(nRow),
               reinterpret_cast<LPARAM>(&item));
}

void Fill(HWND hDlg, int nId, const std::string& text) {
  SendMessageA(GetDlgItem(hDlg, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Press(HWND hDlg, int nId) { PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }

std::string LastArgs(const char* pszOp) {
  char szId[32] = {};
  char szKey[32] = {};
  if (!PlexomSim_LastArgs(pszOp, szId, sizeof(szId), szKey, sizeof(szKey), nullptr)) return "-";
  return std::string(szId) + ":" + szKey;
}

// Line nLine of an answer window, as it draws it.
std::string AnswerLine(HWND hAnswer, std::size_t nLine) {
  std::string line;
  SendMessageA(hAnswer, kAnswerGetLine, nLine, reinterpret_cast<LPARAM>(&line));
  return line;
}

std::vector<std::string> AnswerWindowLines(HWND hAnswer) {
  const std::size_t nCount =
      static_cast<std::size_t>(SendMessageA(hAnswer, kAnswerLineCount, 0, 0));
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < nCount; ++i) lines.push_back(AnswerLine(hAnswer, i));
  return lines;
}

// A key pressed in an answer window's list.
void AnswerKey(HWND hAnswer, WPARAM nKey) {
  PostMessageA(GetDlgItem(hAnswer, 1), WM_KEYDOWN, nKey, 1);
  PostMessageA(GetDlgItem(hAnswer, 1), WM_KEYUP, nKey, static_cast<LPARAM>(0xC0000001u));
}

// The hex of a little-endian 32-bit number as the answer window writes it.
std::string Hex32(uint32_t n) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%02x %02x %02x %02x", n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff,
                n >> 24);
  return sz;
}

TEST_F(ViewerTest, SubscribeDialogAddsTheKeyAndRefusesAnEmptyIdentifier) {
  ViewerUnderTest& viewer = Open(Keys({{"ZED", "ONE"}}));
  Key(viewer, VK_INSERT);
  HWND hDlg = WaitForOwnWindow(kDialogClass, "Subscribe", 5000);
  ASSERT_NE(nullptr, hDlg);
  Press(hDlg, IDOK);  // nothing filled in
  ASSERT_TRUE(WaitUntil([&] { return !WindowText(GetDlgItem(hDlg, IDC_ERROR)).empty(); }, 3000));
  EXPECT_TRUE(IsWindow(hDlg));
  Fill(hDlg, IDC_ID, "ZED");
  Fill(hDlg, IDC_KEY, "NEW");
  Press(hDlg, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return viewer.FindRow("ZED", "NEW") >= 0; }, 5000));
  EXPECT_EQ(2, viewer.RowCount());
  EXPECT_EQ("ZED:NEW", LastArgs("AddMsg"));
  ASSERT_EQ(0, Notify(1, "ZED", "NEW", "", 42));
  ASSERT_TRUE(WaitUntil(
      [&] { return viewer.Cell(viewer.FindRow("ZED", "NEW"), kColLast) == "0.42"; }, 5000));
}

TEST_F(ViewerTest, UnsubscribeTakesTheSelectedRowOutForGood) {
  ViewerOptions options = Keys({{"ZED", "ONE"}, {"ZED", "TWO"}});
  ViewerUnderTest& viewer = Open(options);
  ASSERT_EQ(2, viewer.RowCount());
  Select(viewer, viewer.FindRow("ZED", "ONE"));
  Key(viewer, VK_DELETE);
  ASSERT_TRUE(WaitUntil([&] { return viewer.RowCount() == 1; }, 5000));
  EXPECT_EQ("ZED:ONE", LastArgs("RemoveMsg"));
  EXPECT_EQ("TWO", viewer.Cell(0, kColKey));
  // A record of the symbol still under way does not bring the row back.
  ASSERT_EQ(0, Notify(1, "ZED", "ONE", "", 5));
  ASSERT_EQ(0, Notify(1, "ZED", "TWO", "", 6));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(0, kColLast) == "0.06"; }, 3000));
  EXPECT_EQ(1, viewer.RowCount());
}

TEST_F(ViewerTest, CopyPutsTheSelectedRowsOnTheClipboard) {
  ViewerUnderTest& viewer = Open(Keys({{"ZED", "ONE"}, {"ZED", "TWO"}}));
  ASSERT_EQ(0, Notify(3, "ZED", "ONE", "", 100, 7));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(0, kColLast) == "1.00"; }, 3000));
  // The shown columns, in their order: the time of day (which the test cannot know) hidden.
  Command(viewer, IDM_COLUMN_BASE + kColTime);
  ASSERT_TRUE(WaitUntil([&] { return viewer.ColumnIndex(kColTime) < 0; }, 3000));
  Command(viewer, IDM_SELECT_ALL);
  Command(viewer, IDM_COPY);
  ASSERT_TRUE(WaitUntil([&] { return viewer.StatusText(kPartMessage) == "copied 2 row(s)"; }, 5000))
      << viewer.StatusText(kPartMessage);
  std::string text;
  ASSERT_TRUE(OpenClipboard(nullptr));
  const HANDLE hData = GetClipboardData(CF_TEXT);
  if (hData != nullptr) {
    text = static_cast<const char*>(GlobalLock(hData));
    GlobalUnlock(hData);
  }
  CloseClipboard();
  EXPECT_EQ(
      "ZED\tONE\t1.00\t0.00\t\t\t1.00\t1.00\t7\t1\t0 s\r\n"
      "ZED\tTWO\t\t\t\t\t\t\t\t0\t-\r\n",
      text);
}

// Sends DEMO/ALPHA of 20261222, seed 1, for the records given, through the query dialog as a
// user fills it.
void SendDemoQuery(ViewerUnderTest& viewer, const char* pszRecCount) {
  Command(viewer, IDM_QUERY);
  HWND hDlg = WaitForOwnWindow(kDialogClass, "Run a query", 5000);
  ASSERT_NE(nullptr, hDlg);
  Fill(hDlg, IDC_BID, "DEMO");
  Fill(hDlg, IDC_QUERY_KEY, "ALPHA");
  Fill(hDlg, IDC_TRADE_DATE, "20261222");
  Fill(hDlg, IDC_RESET_SEED, "1");
  Fill(hDlg, IDC_REC_COUNT, pszRecCount);
  Press(hDlg, IDOK);
}

struct QueryCase {
  const char* pszWhat;
  const char* pszRecCount;
  int nCount;  // records in the answer
};

TEST_F(ViewerTest, QueryDialogSendsTheFiveFieldsAndTheAnswerWindowShowsEveryRecord) {
  ViewerUnderTest& viewer = Open(Keys({{"DEMO", "ALPHA"}}));
  const QueryCase cases[] = {{"a few records", "5", 5},
                             {"no records", "0", 0},
                             {"more than an answer holds", "1200", 1000}};
  long nReleases = PlexomSim_CallCount("ReleaseReq");
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    ASSERT_NO_FATAL_FAILURE(SendDemoQuery(viewer, c.pszRecCount));
    const HWND hAnswer = WaitForOwnWindow(kAnswerWindowClass, nullptr, 10000);
    ASSERT_NE(nullptr, hAnswer);
    EXPECT_EQ(0, PlexomSim_LastRequestCommand());
    const char* const pszSent[] = {"DEMO", "ALPHA", "20261222", "1", c.pszRecCount};
    for (int i = 0; i < 5; ++i) {
      char szParam[32] = {};
      PlexomSim_LastRequestParam(i, szParam, sizeof(szParam));
      EXPECT_STREQ(pszSent[i], szParam) << "parameter " << i;
    }
    // It opens beside the table, not over it, and the status bar says it is in.
    RECT rcMain;
    RECT rcAnswer;
    RECT rcOver;
    GetWindowRect(viewer.Main(), &rcMain);
    GetWindowRect(hAnswer, &rcAnswer);
    EXPECT_FALSE(IntersectRect(&rcOver, &rcMain, &rcAnswer))
        << "main " << rcMain.left << ".." << rcMain.right << ", answer " << rcAnswer.left << ".."
        << rcAnswer.right;
    const std::string summary = "answered, " + std::to_string(c.nCount) + " records";
    EXPECT_TRUE(WaitUntil([&] { return viewer.StatusText(kPartMessage) == summary; }, 3000))
        << viewer.StatusText(kPartMessage);
    // The head's fields, then the columns' offsets and each record as 32-bit integers.
    std::vector<std::string> lines = AnswerWindowLines(hAnswer);
    ASSERT_EQ(static_cast<std::size_t>(2 + (c.nCount > 0 ? 1 + c.nCount : 0)), lines.size());
    unsigned long nCookie = 0;
    PlexomSim_LastRequest(nullptr, 0, &nCookie);
    EXPECT_EQ("cookie " + std::to_string(nCookie) + "  value " + std::to_string(c.nCount) +
                  "  rebuild '1'  reccount " + c.pszRecCount + "  count " +
                  std::to_string(c.nCount) + "  recsize " + (c.nCount > 0 ? "16" : "0"),
              lines[0]);
    EXPECT_EQ("head  BID 'DEMO'  Key 'ALPHA'", lines[1]);
    for (int i = 0; i < c.nCount; ++i) {
      // Each record: its number, the trade date, then value and volume.
      std::istringstream in(lines[3 + i]);
      std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
      ASSERT_EQ(6u, words.size()) << lines[3 + i];
      EXPECT_EQ("rec " + std::to_string(i), words[0] + " " + words[1]);
      EXPECT_EQ(std::to_string(i), words[2]);
      EXPECT_EQ("20261222", words[3]);
    }
    if (c.nCount > 0) {
      EXPECT_EQ(0u, lines[2].find("rec  ")) << lines[2];
    }
    // H shows the bytes: the head, BID (9 bytes) and Key, zero-padded, and each record.
    AnswerKey(hAnswer, kAnswerHexKey);
    ASSERT_TRUE(WaitUntil([&] { return AnswerLine(hAnswer, 1).find("head  44") == 0; }, 3000));
    lines = AnswerWindowLines(hAnswer);
    ASSERT_EQ(static_cast<std::size_t>(2 + c.nCount), lines.size());
    EXPECT_EQ(0u, lines[1].find("head  44 45 4d 4f 00 00 00 00 00 41 4c 50 48 41 00")) << lines[1];
    for (int i = 0; i < c.nCount; ++i) {
      // Each record: its number, the trade date, then value and volume.
      const std::string prefix =
          "rec " + std::to_string(i) + "  " + Hex32(i) + " " + Hex32(20261222) + " ";
      ASSERT_EQ(0u, lines[2 + i].find(prefix)) << lines[2 + i];
      ASSERT_EQ(prefix.size() + 23, lines[2 + i].size()) << lines[2 + i];
    }
    // The answer was given back to the library, which tells the messaging library.
    EXPECT_EQ(++nReleases, PlexomSim_CallCount("ReleaseReq"));
    PostMessageA(hAnswer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAnswer); }, 5000));
  }
}

// The largest answer the window takes (kMaxAnswerBytes of one-byte records, the most lines)
// opens while keys keep reaching the list: the window thread is never held up for long, and
// every record is in the window.
TEST_F(ViewerTest, TheLargestAnswerNeverHoldsUpTheWindow) {
  // A window that formats every record before it answers takes tens of seconds here; a second
  // is far from that and far above a loaded machine's scheduling (the printed figure is 40-60
  // ms), so this guards the fault and not a speed.
  constexpr double kMaxReplySeconds = 1.0;
  ViewerUnderTest& viewer = Open(Keys({{"DEMO", "ALPHA"}}));
  PlexomSim_SetAutoAnswer(0);
  ASSERT_NO_FATAL_FAILURE(SendDemoQuery(viewer, "1"));
  unsigned long nCookie = 0;
  ASSERT_TRUE(WaitUntil(
      [&] { return PlexomSim_LastRequest(nullptr, 0, &nCookie) >= 0 && nCookie != 0; }, 5000));
  // The answer block: head, rebuild, record size, RecCount, Count, then the records.
  const uint32_t nRecords = kMaxAnswerBytes;
  std::vector<unsigned char> block(41 + nRecords);
  std::memcpy(block.data(), "DEMO", 4);
  block[28] = '1';
  const uint32_t fields[] = {1, nRecords, nRecords};
  std::memcpy(&block[29], fields, sizeof(fields));
  for (uint32_t i = 0; i < nRecords; ++i) block[41 + i] = static_cast<unsigned char>(i);

  const double dStart = viewer.Now();
  std::vector<double> posted;
  bool bAnswered = false;
  while (viewer.Now() - dStart < 3.0) {
    if (!bAnswered && viewer.Now() - dStart > 0.5) {
      ASSERT_EQ(0, PlexomSim_Complete(nCookie, 0, static_cast<long>(nRecords), block.data(),
                                      static_cast<unsigned long>(block.size())));
      bAnswered = true;
    }
    posted.push_back(viewer.Now());
    PostMessageA(viewer.List(), WM_KEYDOWN, posted.size() % 8 < 4 ? VK_DOWN : VK_UP, 1);
    Sleep(20);
  }
  const HWND hAnswer = WaitForOwnWindow(kAnswerWindowClass, nullptr, 60000);
  ASSERT_NE(nullptr, hAnswer);
  ASSERT_TRUE(WaitUntil([&] { return viewer.KeysHandled().size() >= posted.size(); }, 60000));
  const std::vector<double> handled = viewer.KeysHandled();
  double dSlowest = 0;
  for (std::size_t i = 0; i < posted.size(); ++i) {
    dSlowest = std::max(dSlowest, handled[i] - posted[i]);
  }
  std::printf("answer of %u records: slowest key %.0f ms\n", nRecords, dSlowest * 1000);
  EXPECT_LE(dSlowest, kMaxReplySeconds);

  // Every record is there, each line as it is drawn: a byte is less than a 32-bit column, so it
  // shows in hex after the label, and in the hex view as it always did.
  ASSERT_EQ(3u + nRecords, static_cast<std::size_t>(SendMessageA(hAnswer, kAnswerLineCount, 0, 0)));
  EXPECT_NE(std::string::npos, AnswerLine(hAnswer, 0).find("count 1048576  recsize 1"));
  EXPECT_EQ("rec 0        00", AnswerLine(hAnswer, 3));
  EXPECT_EQ("rec 1048575  ff", AnswerLine(hAnswer, 2 + nRecords));
  AnswerKey(hAnswer, kAnswerHexKey);
  ASSERT_TRUE(WaitUntil(
      [&] { return SendMessageA(hAnswer, kAnswerLineCount, 0, 0) == 2 + nRecords; }, 5000));
  EXPECT_EQ("rec 0  00", AnswerLine(hAnswer, 2));
  EXPECT_EQ("rec 1  01", AnswerLine(hAnswer, 3));
  EXPECT_EQ("rec 1048575  ff", AnswerLine(hAnswer, 1 + nRecords));
  PostMessageA(hAnswer, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAnswer); }, 5000));
}

TEST_F(ViewerTest, QueryDialogKeepsBadFieldsAndSendsNothing) {
  ViewerUnderTest& viewer = Open(Keys({{"DEMO", "ALPHA"}}));
  Command(viewer, IDM_QUERY);
  HWND hDlg = WaitForOwnWindow(kDialogClass, "Run a query", 5000);
  ASSERT_NE(nullptr, hDlg);
  Fill(hDlg, IDC_REC_COUNT, "five");
  Press(hDlg, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !WindowText(GetDlgItem(hDlg, IDC_ERROR)).empty(); }, 3000));
  EXPECT_EQ("RECCOUNT 'five' is not a 32-bit integer", WindowText(GetDlgItem(hDlg, IDC_ERROR)));
  Press(hDlg, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }, 3000));
  EXPECT_EQ(0, PlexomSim_CallCount("ExecReq"));
}

TEST_F(ViewerTest, ClosingTheViewerWhileADialogIsOpenStopsTheLibrary) {
  {
    ViewerUnderTest& viewer = Open(Keys({{"DEMO", "ALPHA"}}));
    Command(viewer, IDM_QUERY);
    ASSERT_NE(nullptr, WaitForOwnWindow(kDialogClass, "Run a query", 5000));
    m_viewer.reset();  // WM_CLOSE reaches the main window through the dialog's loop
  }
  NorlenStats stats = {};
  stats.cbSize = sizeof(stats);
  EXPECT_EQ(0, QZMGetStats(&stats, sizeof(stats)));  // QZMFini ran
  EXPECT_EQ(0, PlexomSim_SinkCount());
}

}  // namespace
