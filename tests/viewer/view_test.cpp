// What the user changes in the table's view: the scale of the prices (option, menu, a symbol's
// own), the columns shown and their order, sorting by a header click, and that all of it (with
// the subscriptions and the window's place) comes back on the next start from the settings file.
#include "platform/win.h"

#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resource.h"
#include "symbol_list.h"
#include "viewer_fixture.h"

namespace {

// The window class that Windows gives its dialog boxes; the settings test finds the Subscribe
// dialog by it.
const char kDialogClass[] = "#32770";

// Posted, not sent: the test thread goes on at once, so the effect has to be polled for. Commands
// are taken in the order of posting, so seeing the effect of the last one shows that the earlier
// ones were handled too.
void Command(ViewerUnderTest& viewer, int nCommand) {
  PostMessageA(viewer.Main(), WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
}

// Sent, so the selection is in place on return, before a command posted next can act on it.
void SelectOnly(ViewerUnderTest& viewer, int nRow) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  // Row -1 addresses every row: with the state left zero under the mask, this clears the whole
  // selection, so that the row set below does not join rows selected before.
  SendMessageA(viewer.List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED;
  SendMessageA(viewer.List(), LVM_SETITEMSTATE, static_cast<WPARAM>(nRow),
               reinterpret_cast<LPARAM>(&item));
}

bool Selected(ViewerUnderTest& viewer, int nRow) {
  return (SendMessageA(viewer.List(), LVM_GETITEMSTATE, static_cast<WPARAM>(nRow), LVIS_SELECTED) &
          LVIS_SELECTED) != 0;
}

// The key column from top to bottom.
std::string KeysDown(ViewerUnderTest& viewer) {
  std::string keys;
  for (int i = 0; i < viewer.RowCount(); ++i) keys += (i > 0 ? " " : "") + viewer.Cell(i, kColKey);
  return keys;
}

// Follows the order on screen, so a moved header shows here: after the swap in the settings test
// the text starts with "Key Identifier".
std::string Titles(ViewerUnderTest& viewer) {
  std::string titles;
  for (const std::string& title : viewer.HeaderTitles()) {
    titles += (titles.empty() ? "" : " ") + title;
  }
  return titles;
}

// The raw integer 51246 is checked at scales 3, 2 and 0, which place its decimal point: 51.246,
// 512.46 and 51246. A quote is text with its own point, so the scale sets only the decimals shown:
// 512.45 reads 512.450 at scale 3.
TEST_F(ViewerTest, ScaleComesFromTheOptionTheMenuAndTheSymbolAndLeavesVolumesPlain) {
  ViewerOptions options = Keys({{"ZED", "ONE"}, {"ZED", "TWO"}});
  options.nScale = 3;
  ViewerUnderTest& viewer = Open(options);
  ASSERT_EQ(0, Notify(3, "ZED", "ONE", "", 51246, 1200));
  ASSERT_EQ(0, Notify(3, "ZED", "TWO", "", 51246, 1200));
  ASSERT_EQ(0, Notify(8, "ZED", "ONE", "QUOTE ONE 512.45 / 512.47"));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  // The bid comes with the last of the three notifications, so it is the cell to wait for before
  // the plain checks below.
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(0, kColBid) == "512.450"; }, 3000));
  EXPECT_EQ("51.246", viewer.Cell(0, kColLast));
  EXPECT_EQ("51.246", viewer.Cell(1, kColLast));
  EXPECT_EQ("512.470", viewer.Cell(0, kColAsk));

  // The offset from the base id is the number of decimals, here 2.
  Command(viewer, IDM_SCALE_BASE + 2);
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(1, kColLast) == "512.46"; }, 3000));
  // The symbol's scale goes to the selected row, so the selection must come first.
  SelectOnly(viewer, 1);
  Command(viewer, IDM_SYMBOL_SCALE_BASE + 0);
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(1, kColLast) == "51246"; }, 3000));
  struct Case {
    int nColumn;
    const char* pszOne;  // at the table's scale, 2
    const char* pszTwo;  // at its own, 0
  };
  // One price each makes last, high and low equal and the change zero. ZED:TWO had no quote, so
  // its bid is empty; ZED:ONE counts two updates, the price and the quote.
  const Case cases[] = {{kColLast, "512.46", "51246"}, {kColChange, "0.00", "0"},
                        {kColHigh, "512.46", "51246"}, {kColLow, "512.46", "51246"},
                        {kColBid, "512.45", ""},       {kColVolume, "1200", "1200"},
                        {kColUpdates, "2", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ColumnTitle(c.nColumn));
    EXPECT_EQ(c.pszOne, viewer.Cell(0, c.nColumn));
    EXPECT_EQ(c.pszTwo, viewer.Cell(1, c.nColumn));
  }
  // Drops the symbol's own scale, so ZED:TWO follows the table's 2 again.
  Command(viewer, IDM_SYMBOL_SCALE_TABLE);
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(1, kColLast) == "512.46"; }, 3000));
}

// The selection belongs to the symbol, not to the row number: B is selected at row 1, then found
// at row 3 ascending and at row 0 descending.
TEST_F(ViewerTest, ColumnsAreChosenAndAHeaderClickSortsKeepingTheSelection) {
  ViewerUnderTest& viewer = Open(Keys({{"ZED", "A"}, {"ZED", "B"}, {"ZED", "C"}, {"ZED", "D"}}));
  // As texts "10.00" < "3.00" < "0.20"... as numbers 0.20 < 3.00 < 10.00; D has no value.
  ASSERT_EQ(0, Notify(1, "ZED", "A", "", 300));
  ASSERT_EQ(0, Notify(1, "ZED", "B", "", 1000));
  ASSERT_EQ(0, Notify(1, "ZED", "C", "", 20));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(2, kColLast) == "0.20"; }, 3000));
  SelectOnly(viewer, 1);  // B

  // The first click sorts ascending, with the empty D before 0.20; the second reverses the whole
  // order, which puts D last.
  ASSERT_TRUE(viewer.ClickHeader(kColLast));
  ASSERT_TRUE(WaitUntil([&] { return KeysDown(viewer) == "D C A B"; }, 3000)) << KeysDown(viewer);
  EXPECT_TRUE(Selected(viewer, 3));
  EXPECT_FALSE(Selected(viewer, 1));
  ASSERT_TRUE(viewer.ClickHeader(kColLast));
  ASSERT_TRUE(WaitUntil([&] { return KeysDown(viewer) == "B A C D"; }, 3000)) << KeysDown(viewer);
  EXPECT_TRUE(Selected(viewer, 0));
  // A new value moves its row: the order is kept as the values change.
  ASSERT_EQ(0, Notify(1, "ZED", "C", "", 5000));
  // 5000 reads 50.00, above B's 10.00, so C moves from third to first without another click.
  ASSERT_TRUE(WaitUntil([&] { return KeysDown(viewer) == "C B A D"; }, 3000)) << KeysDown(viewer);
  // Another column starts ascending, though the last sort was descending.
  ASSERT_TRUE(viewer.ClickHeader(kColKey));
  ASSERT_TRUE(WaitUntil([&] { return KeysDown(viewer) == "A B C D"; }, 3000)) << KeysDown(viewer);

  // Hidden from the View menu, and shown again where it was.
  const std::string all = "Identifier Key Last Change Bid Ask High Low Volume Updates Time Age";
  EXPECT_EQ(all, Titles(viewer));
  Command(viewer, IDM_COLUMN_BASE + kColVolume);
  Command(viewer, IDM_COLUMN_BASE + kColBid);
  // Bid was hidden last, so once it is gone the volume has been handled as well.
  ASSERT_TRUE(WaitUntil([&] { return viewer.ColumnIndex(kColBid) < 0; }, 3000));
  EXPECT_EQ("Identifier Key Last Change Ask High Low Updates Time Age", Titles(viewer));
  EXPECT_EQ("", viewer.Cell(0, kColVolume));
  EXPECT_EQ("3.00", viewer.Cell(0, kColLast));  // the cells follow their columns
  EXPECT_EQ("1", viewer.Cell(0, kColUpdates));
  Command(viewer, IDM_COLUMN_BASE + kColVolume);
  Command(viewer, IDM_COLUMN_BASE + kColBid);
  ASSERT_TRUE(WaitUntil([&] { return viewer.ColumnIndex(kColBid) >= 0; }, 3000));
  EXPECT_EQ(all, Titles(viewer));
}

// Two viewers use one settings file in turn: the first is changed through its window and closed,
// the second gets only the path and must come up the same.
TEST_F(ViewerTest, SettingsComeBackOnTheNextStart) {
  char szFolder[MAX_PATH] = {};
  GetTempPathA(sizeof(szFolder), szFolder);
  const std::string path = std::string(szFolder) + "norlen-viewer-test-" +
                           std::to_string(GetCurrentProcessId()) + ".ini";
  // A file left under this name would feed its settings into the first viewer.
  DeleteFileA(path.c_str());
  RECT rcFirst = {};
  {
    ViewerOptions options = Keys({{"ZED", "ONE"}, {"ZED", "TWO"}});
    options.ids = {"CEDAR"};
    options.settingsPath = path;
    ViewerUnderTest& viewer = Open(options);
    // One key more from the dialog, one taken out.
    PostMessageA(viewer.Main(), WM_COMMAND, MAKEWPARAM(IDM_SUBSCRIBE, 0), 0);
    const HWND hDlg = WaitForOwnWindow(kDialogClass, "Subscribe", 5000);
    ASSERT_NE(nullptr, hDlg);
    SendMessageA(GetDlgItem(hDlg, IDC_ID), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("ZED"));
    SendMessageA(GetDlgItem(hDlg, IDC_KEY), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("NEW"));
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Wait for the row before selecting it: FindRow gives -1 for a missing one, which SelectOnly
    // would take as every row.
    ASSERT_TRUE(WaitUntil([&] { return viewer.FindRow("ZED", "NEW") >= 0; }, 5000));
    SelectOnly(viewer, viewer.FindRow("ZED", "ONE"));
    Command(viewer, IDM_UNSUBSCRIBE);
    ASSERT_TRUE(WaitUntil([&] { return viewer.FindRow("ZED", "ONE") < 0; }, 5000));
    // A scale for the table and one for ZED:NEW; the age hidden, key before identifier.
    Command(viewer, IDM_SCALE_BASE + 3);
    SelectOnly(viewer, viewer.FindRow("ZED", "NEW"));
    Command(viewer, IDM_SYMBOL_SCALE_BASE + 1);
    Command(viewer, IDM_COLUMN_BASE + kColAge);
    ASSERT_TRUE(WaitUntil([&] { return viewer.ColumnIndex(kColAge) < 0; }, 3000));
    // The order a header drag leaves behind.
    std::vector<int> order(kColumnCount - 1);
    for (int i = 0; i < kColumnCount - 1; ++i) order[i] = i;
    std::swap(order[0], order[1]);
    ASSERT_TRUE(SendMessageA(viewer.List(), LVM_SETCOLUMNORDERARRAY, order.size(),
                             reinterpret_cast<LPARAM>(order.data())));
    SetWindowPos(viewer.Main(), nullptr, 30, 40, 820, 560, SWP_NOZORDER);
    GetWindowRect(viewer.Main(), &rcFirst);
    // Returns only when the viewer's thread has ended, so the file is read after the close. The
    // reference viewer must not be used from here on.
    m_viewer.reset();  // closed as a user closes it
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  SCOPED_TRACE(text.str());
  EXPECT_NE(std::string::npos, text.str().find("key=ZED:NEW"));

  ViewerOptions options;  // nothing on the command line: the file's subscriptions
  // Keys() would name subscriptions, so its one-hour interval is set by hand to keep the
  // connection check out of the test.
  options.nCheckIntervalMs = 3600000;
  options.settingsPath = path;
  ViewerUnderTest& viewer = Open(options);
  ASSERT_EQ(0, Notify(1, "ZED", "NEW", "", 12345));
  ASSERT_EQ(0, Notify(1, "ZED", "TWO", "", 12345));
  // ZED:ONE was taken out, so its notification must add no row. CEDAR:INDEX comes in through the
  // subscription to the identifier alone, which makes three rows.
  ASSERT_EQ(0, Notify(1, "ZED", "ONE", "", 12345));
  ASSERT_EQ(0, Notify(1, "CEDAR", "INDEX", "", 12345));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  ASSERT_TRUE(WaitUntil([&] { return viewer.RowCount() == 3; }, 3000));
  EXPECT_EQ(-1, viewer.FindRow("ZED", "ONE"));
  // 12345 at the symbol's own scale 1 is 1234.5; the rows at the table's scale 3 show 12.345.
  ASSERT_TRUE(WaitUntil(
      [&] { return viewer.Cell(viewer.FindRow("ZED", "NEW"), kColLast) == "1234.5"; }, 3000));
  EXPECT_EQ("12.345", viewer.Cell(viewer.FindRow("ZED", "TWO"), kColLast));
  EXPECT_EQ("12.345", viewer.Cell(viewer.FindRow("CEDAR", "INDEX"), kColLast));
  EXPECT_EQ("Key Identifier Last Change Bid Ask High Low Volume Updates Time", Titles(viewer));
  RECT rcSecond = {};
  GetWindowRect(viewer.Main(), &rcSecond);
  EXPECT_EQ(rcFirst.left, rcSecond.left);
  EXPECT_EQ(rcFirst.top, rcSecond.top);
  EXPECT_EQ(rcFirst.right, rcSecond.right);
  EXPECT_EQ(rcFirst.bottom, rcSecond.bottom);
  m_viewer.reset();
  DeleteFileA(path.c_str());
}

}  // namespace
