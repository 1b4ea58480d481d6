// The table graph: one table of the case drawn as marks with the cubic
// spline through them, on the Tabular Data page, the printer or a metafile.
// The rows of the table drawn last are held between drawings, so zooming
// and scrolling do not read the table again.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/arrays.h"
#include "graphics/canvas.h"

class QWidget;

namespace solvarion::ui {

// Titles and columns that the table's header gives.
struct TableTitles {
  std::string T;        // the header without "TABLE" (third header line)
  std::string XTitle, YTitle, Y2Title;
  bool SecondY = false;  // the table has a second y column
};
TableTitles TableTitlesOf(const std::string& header);

// The rows held and their splines (1-based arrays of TableGraphPoints).
struct TableGraphDataRecord {
  int TableGraphPoints = 0;
  Array1<double> X, Y1, Y2, B1, C1, D1, B2, C2, D2;
  bool Usable = false;  // the rows were read; false after a read failure
};
extern TableGraphDataRecord TableGraphData;
// The table held (0 = none) and the store version it was read from.
extern int DrawnTable;
extern unsigned DrawnTableVersion;
struct TableRangesRecord {
  double TableXFirst = 0, TableXLast = 0;
  double TableY1Low = 0, TableY1High = 0, TableY2Low = 0, TableY2High = 0;
  double TableXOrigin = 0;
  int TableXSteps = 1;
  // Full x scale of the loaded table (linear axis).
  double XFullLow = 0, XFullHigh = 1, XFullSpan = 1, XFullStep = 1;
};
extern TableRangesRecord TableRanges;

// Reads the rows of table K as the run reads them, whole (two or three
// values each, engine/base/table_rows.h), and fits the splines. False: a
// row the run refuses, held in REFUSED when given (the message is the
// caller's); nothing is drawn from such a table.
bool ReadTableGraphRows(int k, bool secondY, std::string* refused = nullptr);
// The y range of the held rows, widened by the spline between them; the
// pass runs over the frame's W pixel columns at the zoom Z. A logarithmic x
// axis passes from log10(first x) to log10(last x) only when 0 < first <
// last; fewer than two rows have no spline to pass.
void TableYRanges(bool xlog, int w, double zoom, bool secondY);
// Zoom level, page width and scroll position that make the held rows fill
// about 90 per cent of the frame; false (nothing to set) for a log x axis,
// no table or a table whose first and last x are equal.
bool AutoXScale(bool xlog, int& level, int& width, int& position);

// The date stamp of the header (tests fix it).
extern std::function<std::string()> TableDateStamp;

// Draws the current table into the box LEFT, BOTTOM, RIGHT, TOP of DC at RES
// device units per cm.
void PLOT_TABLE(Canvas& dc, float res, int left, int bottom, int right, int top, bool metafile);
// The page picture: light-grey fill and the graph.
void DRAW_TABLE(Canvas& dc, QWidget* window, int id);
// Sets the page's zoom slider and scroll bar so the table fills the frame.
void AUTO_XSCALE_TABLE();

}  // namespace solvarion::ui
