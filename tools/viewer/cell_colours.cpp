/*
 * Chooses a cell's text and background from the system colours. PickCellColours settles the
 * background first, then lets the direction of a change replace the text colour, since
 * DirectionColour depends on how bright that background is. In high contrast it returns before any
 * tint or direction colour is applied.
 */
#include "cell_colours.h"

namespace {

// Perceived brightness, 0 to 255.
int Brightness(COLORREF cr) {
  return (GetRValue(cr) * 299 + GetGValue(cr) * 587 + GetBValue(cr) * 114) / 1000;
}

// Whether two colours tell apart at a glance.
bool Distinct(COLORREF a, COLORREF b) {
  // Sums the differences of the three channels: 255, 255, 225 against white gives 30, which
  // reaches 24 and counts as distinct.
  const int nRed = GetRValue(a) - GetRValue(b);
  const int nGreen = GetGValue(a) - GetGValue(b);
  const int nBlue = GetBValue(a) - GetBValue(b);
  return (nRed < 0 ? -nRed : nRed) + (nGreen < 0 ? -nGreen : nGreen) +
             (nBlue < 0 ? -nBlue : nBlue) >=
         24;
}

// A quarter of the way from a to b.
COLORREF Tint(COLORREF a, COLORREF b) {
  // White tinted with 0, 120, 215 gives 191, 221, 245.
  return RGB((GetRValue(a) * 3 + GetRValue(b)) / 4, (GetGValue(a) * 3 + GetGValue(b)) / 4,
             (GetBValue(a) * 3 + GetBValue(b)) / 4);
}

}  // namespace

Palette SystemPalette() {
  Palette palette;
  palette.crWindow = GetSysColor(COLOR_WINDOW);
  palette.crWindowText = GetSysColor(COLOR_WINDOWTEXT);
  palette.crFlash = GetSysColor(COLOR_INFOBK);
  palette.crFlashText = GetSysColor(COLOR_INFOTEXT);
  palette.crHighlight = GetSysColor(COLOR_HIGHLIGHT);
  palette.crHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  HIGHCONTRASTA contrast = {};
  // The call needs cbSize filled in to accept the structure.
  contrast.cbSize = sizeof(contrast);
  palette.bHighContrast =
      SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != 0 &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return palette;
}

COLORREF DirectionColour(bool bUp, COLORREF crBack) {
  if (Brightness(crBack) >= 128) return bUp ? RGB(0, 128, 0) : RGB(192, 0, 0);
  return bUp ? RGB(96, 224, 96) : RGB(255, 120, 120);
}

CellColours PickCellColours(const Palette& palette, int nDirection, bool bFlash) {
  if (palette.bHighContrast) {
    return bFlash ? CellColours{palette.crHighlightText, palette.crHighlight}
                  : CellColours{palette.crWindowText, palette.crWindow};
  }
  CellColours colours = {palette.crWindowText, palette.crWindow};
  if (bFlash) {
    colours = Distinct(palette.crFlash, palette.crWindow)
                  ? CellColours{palette.crFlashText, palette.crFlash}
                  : CellColours{palette.crWindowText, Tint(palette.crWindow, palette.crHighlight)};
  }
  // Reads the background chosen above, so it has to stay last.
  if (nDirection != 0) colours.crText = DirectionColour(nDirection > 0, colours.crBack);
  return colours;
}
