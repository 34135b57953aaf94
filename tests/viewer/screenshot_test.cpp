// Screenshots of the running viewer, taken by the X server's own tools: the script that runs
// this test under its private X server answers a request file with the picture (viewer.png for
// people, shot.ppm for this test). The rows must be drawn (each row's band holds text pixels),
// a change up green and one down red, and a changed cell flashes and then stops.
#include "platform/win.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <vector>

#include "cell_colours.h"
#include "resource.h"
#include "viewer_fixture.h"

namespace {

struct Picture {
  int nWidth = 0;
  int nHeight = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * nWidth + x) * 3];
  }
};

// Skips white space and # comments between the fields of a PPM header.
void SkipToField(std::istream& in) {
  for (;;) {
    in >> std::ws;
    if (in.peek() != '#') return;
    std::string comment;
    std::getline(in, comment);
  }
}

// Reads a binary PPM (P6, maxval 255).
bool ReadPpm(const char* pszPath, Picture* pPicture) {
  std::ifstream in(pszPath, std::ios::binary);
  std::string magic;
  int nMax = 0;
  in >> magic;
  SkipToField(in);
  in >> pPicture->nWidth;
  SkipToField(in);
  in >> pPicture->nHeight;
  SkipToField(in);
  in >> nMax;
  in.get();  // the one white space byte before the pixels
  if (!in || magic != "P6" || nMax != 255) return false;
  pPicture->rgb.resize(static_cast<std::size_t>(pPicture->nWidth) * pPicture->nHeight * 3);
  in.read(reinterpret_cast<char*>(pPicture->rgb.data()),
          static_cast<std::streamsize>(pPicture->rgb.size()));
  return static_cast<std::size_t>(in.gcount()) == pPicture->rgb.size();
}

// Asks the script for a picture of the screen cut to rc; false after nTimeoutMs.
bool TakeScreenshot(const RECT& rc, int nTimeoutMs) {
  DeleteFileA("shot.done");
  {
    std::ofstream out("shot.request.tmp");
    out << rc.left << ' ' << rc.top << ' ' << (rc.right - rc.left) << ' ' << (rc.bottom - rc.top)
        << '\n';
  }
  // Whole or not at all: the script polls for the request.
  if (!MoveFileExA("shot.request.tmp", "shot.request", MOVEFILE_REPLACE_EXISTING)) return false;
  return WaitUntil([] { return GetFileAttributesA("shot.done") != INVALID_FILE_ATTRIBUTES; },
                   nTimeoutMs);
}

// A cell's rectangle in the picture of the window.
RECT CellRect(ViewerUnderTest& viewer, int nRow, int nColumn, const RECT& rcWindow) {
  RECT rc = {};
  rc.top = viewer.ColumnIndex(nColumn);
  rc.left = LVIR_LABEL;
  SendMessageA(viewer.List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow),
               reinterpret_cast<LPARAM>(&rc));
  MapWindowPoints(viewer.List(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
  OffsetRect(&rc, -rcWindow.left, -rcWindow.top);
  InflateRect(&rc, -2, -1);  // inside the grid lines
  return rc;
}

struct CellPixels {
  int nGreen = 0;  // text pixels clearly green
  int nRed = 0;
  int nColour = 0;  // pixels of crBack
  int nAll = 0;
};

CellPixels CountPixels(const Picture& picture, const RECT& rc, COLORREF crBack) {
  CellPixels count;
  for (int y = std::max(0L, rc.top); y < std::min<long>(picture.nHeight, rc.bottom); ++y) {
    for (int x = std::max(0L, rc.left); x < std::min<long>(picture.nWidth, rc.right); ++x) {
      const unsigned char* p = picture.At(x, y);
      ++count.nAll;
      if (p[1] > p[0] + 60 && p[1] > p[2] + 60) ++count.nGreen;
      if (p[0] > p[1] + 60 && p[0] > p[2] + 60) ++count.nRed;
      if (p[0] == GetRValue(crBack) && p[1] == GetGValue(crBack) && p[2] == GetBValue(crBack)) {
        ++count.nColour;
      }
    }
  }
  return count;
}

TEST_F(ViewerTest, ScreenshotShowsUpGreenDownRedAndAChangedCellFlashing) {
  if (std::getenv("NORLEN_VIEWER_SCREENSHOTS") == nullptr) {
    GTEST_SKIP() << "no screenshot service: run through run_with_display.sh";
  }
  ViewerOptions options = Keys({{"ZED", "UP"}, {"ZED", "DOWN"}, {"ZED", "FLAT"}});
  options.nFlashMs = 6000;  // long enough for a picture to catch it
  ViewerUnderTest& viewer = Open(options);
  // Without the age column, which redraws every row each second, only the flash's own end
  // redraws its cell.
  PostMessageA(viewer.Main(), WM_COMMAND, MAKEWPARAM(IDM_COLUMN_BASE + kColAge, 0), 0);
  ASSERT_TRUE(WaitUntil([&] { return viewer.ColumnIndex(kColAge) < 0; }, 3000));
  ASSERT_EQ(0, Notify(1, "ZED", "UP", "", 100));
  ASSERT_EQ(0, Notify(1, "ZED", "DOWN", "", 200));
  ASSERT_EQ(0, Notify(1, "ZED", "FLAT", "", 300));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  Sleep(options.nFlashMs + 500);  // the first values' flashes are over
  ASSERT_EQ(0, Notify(1, "ZED", "UP", "", 150));
  ASSERT_EQ(0, Notify(1, "ZED", "DOWN", "", 150));
  ASSERT_TRUE(viewer.WaitUntilDrained(10000));
  const double dChanged = viewer.Now();
  ASSERT_TRUE(WaitUntil([&] { return viewer.Cell(1, kColChange) == "-0.50"; }, 3000));
  ASSERT_EQ("+0.50", viewer.Cell(0, kColChange));
  Sleep(300);  // a repaint with the values in
  RECT rcWindow;
  GetWindowRect(viewer.Main(), &rcWindow);
  ASSERT_TRUE(TakeScreenshot(rcWindow, 20000));
  const double dShot = viewer.Now() - dChanged;
  ASSERT_LT(dShot, options.nFlashMs / 1000.0 - 1) << "the picture came too late to show a flash";
  Picture flashing;
  ASSERT_TRUE(ReadPpm("shot.ppm", &flashing));
  const COLORREF crFlash = PickCellColours(SystemPalette(), 0, true).crBack;
  const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
  ASSERT_NE(crFlash, crWindow) << "a flash must show: " << std::hex << crFlash;
  // The changed cells flash; the flat row's last did not change.
  for (int nRow = 0; nRow < 2; ++nRow) {
    const CellPixels last =
        CountPixels(flashing, CellRect(viewer, nRow, kColLast, rcWindow), crFlash);
    EXPECT_GT(last.nColour, last.nAll / 2) << "row " << nRow << ": the flash's background";
  }
  const CellPixels still = CountPixels(flashing, CellRect(viewer, 2, kColLast, rcWindow), crWindow);
  EXPECT_GT(still.nColour, still.nAll / 2) << "an unchanged cell keeps the window's background";

  ASSERT_TRUE(
      WaitUntil([&] { return viewer.Now() - dChanged > options.nFlashMs / 1000.0 + 0.5; }, 20000));
  ASSERT_TRUE(TakeScreenshot(rcWindow, 20000));
  Picture after;
  ASSERT_TRUE(ReadPpm("shot.ppm", &after));
  const CellPixels up = CountPixels(after, CellRect(viewer, 0, kColChange, rcWindow), crWindow);
  const CellPixels down = CountPixels(after, CellRect(viewer, 1, kColChange, rcWindow), crWindow);
  const CellPixels flat = CountPixels(after, CellRect(viewer, 2, kColChange, rcWindow), crWindow);
  const CellPixels ended = CountPixels(after, CellRect(viewer, 0, kColLast, rcWindow), crWindow);
  EXPECT_GT(up.nGreen, 5);
  EXPECT_EQ(0, up.nRed);
  EXPECT_GT(down.nRed, 5);
  EXPECT_EQ(0, down.nGreen);
  EXPECT_EQ(0, flat.nGreen + flat.nRed);
  EXPECT_GT(ended.nColour, ended.nAll / 2) << "the flash is over";
}

TEST_F(ViewerTest, ScreenshotShowsEveryRowDrawn) {
  if (std::getenv("NORLEN_VIEWER_SCREENSHOTS") == nullptr) {
    GTEST_SKIP() << "no screenshot service: run through run_with_display.sh";
  }
  const ViewerOptions options = Keys({{"ALPHA", "SPOT"},
                                      {"ALPHA", "MONTH1"},
                                      {"BRAVO", "SPOT"},
                                      {"CEDAR", "INDEX"},
                                      {"DUNE", "SPOT"}});
  PlexomSim_SetFeed(1);
  ViewerUnderTest& viewer = Open(options);
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (int i = 0; i < viewer.RowCount(); ++i) {
          if (viewer.Cell(i, kColVolume).empty() || viewer.Cell(i, kColLast).empty() ||
              viewer.Cell(i, kColBid).empty()) {
            return false;
          }
        }
        return !viewer.TextLine(5).empty();
      },
      30000));
  Sleep(500);  // a few repaints with the values in
  RECT rcWindow;
  GetWindowRect(viewer.Main(), &rcWindow);
  ASSERT_TRUE(TakeScreenshot(rcWindow, 20000));
  Picture picture;
  ASSERT_TRUE(ReadPpm("shot.ppm", &picture));
  ASSERT_EQ(rcWindow.right - rcWindow.left, picture.nWidth);
  ASSERT_EQ(rcWindow.bottom - rcWindow.top, picture.nHeight);

  // Each row's band in the picture: the list view's item rectangle in window coordinates.
  for (int nRow = 0; nRow < viewer.RowCount(); ++nRow) {
    SCOPED_TRACE("row " + std::to_string(nRow));
    RECT rcItem = {};
    rcItem.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(viewer.List(), LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                             reinterpret_cast<LPARAM>(&rcItem)));
    MapWindowPoints(viewer.List(), nullptr, reinterpret_cast<POINT*>(&rcItem), 2);
    OffsetRect(&rcItem, -rcWindow.left, -rcWindow.top);
    ASSERT_GE(rcItem.top, 0);
    ASSERT_LE(rcItem.bottom, picture.nHeight);
    int nDark = 0;
    for (int y = rcItem.top; y < rcItem.bottom; ++y) {
      for (int x = std::max(0L, rcItem.left); x < std::min<long>(picture.nWidth, rcItem.right);
           ++x) {
        const unsigned char* p = picture.At(x, y);
        if (p[0] + p[1] + p[2] < 3 * 96) ++nDark;
      }
    }
    // Twelve cells of text: identifier, key and ten numbers draw well over a hundred pixels.
    EXPECT_GT(nDark, 150) << "dark pixels in the row's band";
  }
  // Under the last row the list is empty: no text there.
  RECT rcList;
  GetWindowRect(viewer.List(), &rcList);
  RECT rcLast = {};
  rcLast.left = LVIR_BOUNDS;
  SendMessageA(viewer.List(), LVM_GETITEMRECT, static_cast<WPARAM>(viewer.RowCount() - 1),
               reinterpret_cast<LPARAM>(&rcLast));
  MapWindowPoints(viewer.List(), nullptr, reinterpret_cast<POINT*>(&rcLast), 2);
  int nDarkBelow = 0;
  for (int y = rcLast.bottom + 4 - rcWindow.top; y < rcList.bottom - 4 - rcWindow.top; ++y) {
    for (int x = rcList.left + 4 - rcWindow.left; x < rcList.right - 24 - rcWindow.left; ++x) {
      const unsigned char* p = picture.At(x, y);
      if (p[0] + p[1] + p[2] < 3 * 96) ++nDarkBelow;
    }
  }
  EXPECT_EQ(0, nDarkBelow);
}

}  // namespace
