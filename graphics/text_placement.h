// The print job's shared metrics and the placement of texts on any canvas
// (window, printer page, metafile): the graphics font chosen relative to the
// base size of the settings, and texts put centred, centred and rotated,
// left-aligned or right-aligned at a computed point, always by the top-left
// corner of their cell.
#pragma once
#include <array>
#include <string>

#include "graphics/canvas.h"
#include "graphics/drawing_fonts.h"

namespace solvarion::ui {

// The one print job of the program and the line metrics every listing uses.
struct PrintJobStateRecord {
  float DotsPerCm = 0.0f;  // printer pixels per cm
  int PageWidth = 0, PageHeight = 0;
  int PageLeft = 0, PageRight = 0, PageTop = 0, PageBottom = 0;  // the print frame
  int PrintPenWidth = 0;
  int LineHeight = 0;  // height of one text line of the font chosen last
  int LineStep = 0;    // advance after a line written to a text file
  int LineY = 0;       // top of the current listing line
  std::array<int, 4> TabStops{};
  std::array<char, 4> TabKinds{{'L', 'L', 'L', 'L'}};
};
extern PrintJobStateRecord PrintJobState;

// Pixels per inch of DC, from its pixels per cm.
int LogPixels(const Canvas& dc);
// The drawing fonts (SETDEFAULTFONT, SELECTRELATIVEFONT, ...):
// graphics/drawing_fonts.h, which sets LineHeight and LineStep.

// TEXT without trailing blanks centred on (X, Y); X, Y become its corner.
void PRINT_C(Canvas& dc, int& x, int& y, const std::string& text);
// The same for a font turned by 90 degrees (the text reads upwards).
void PRINT_CV(Canvas& dc, int& x, int& y, const std::string& text);
// TEXT with its top-left corner at (X, Y); X advances by its width.
void PRINT_L(Canvas& dc, int& x, int y, const std::string& text);
// TEXT ending at X; X becomes its start.
void PRINT_R(Canvas& dc, int& x, int y, const std::string& text);

}  // namespace solvarion::ui
