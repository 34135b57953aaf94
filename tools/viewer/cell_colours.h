// The colours of a table cell: the system's window colours, a flash for a cell that just
// changed, green and red for the direction of a change. In high-contrast mode only the scheme's
// own pairs are used (the sign of the change still shows its direction), so whatever scheme the
// user chose stays readable.
#ifndef NORLEN_TOOLS_VIEWER_CELL_COLOURS_H_
#define NORLEN_TOOLS_VIEWER_CELL_COLOURS_H_

#include <windows.h>

// The system colours a cell may take, read once per paint.
struct Palette {
  COLORREF crWindow = RGB(255, 255, 255);
  COLORREF crWindowText = RGB(0, 0, 0);
  // A flash is drawn in the info tip's colours, or, where the scheme gives those the window's
  // own background, on a tint of the selection colour.
  COLORREF crFlash = RGB(255, 255, 225);  // COLOR_INFOBK
  COLORREF crFlashText = RGB(0, 0, 0);    // COLOR_INFOTEXT
  COLORREF crHighlight = RGB(0, 120, 215);
  COLORREF crHighlightText = RGB(255, 255, 255);
  bool bHighContrast = false;
};

// The palette of the system as it is now.
Palette SystemPalette();

struct CellColours {
  COLORREF crText;
  COLORREF crBack;
};

// A cell's colours: nDirection (-1, 0, +1) colours the text of the change column, bFlash marks a
// cell that changed a moment ago.
CellColours PickCellColours(const Palette& palette, int nDirection, bool bFlash);

// Green (bUp) or red that reads well on crBack: dark shades on a light background, light ones on
// a dark background.
COLORREF DirectionColour(bool bUp, COLORREF crBack);

#endif  // NORLEN_TOOLS_VIEWER_CELL_COLOURS_H_
