// What the steps of one graph's drawing share: the command read, its
// curves, pens and ranges, the texts beside the frame and where they stand.
// The steps (graph_renderer.cpp reads the command and draws the header;
// graph_curves.cpp the axes, curves and points; graph_legend.cpp the
// legend and the sums; graph_notices.cpp the notices) are called in turn by
// the renderer's Draw, each drawing on the drawing's canvas.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "case/plots/plot_commands.h"
#include "graphics/canvas.h"

namespace solvarion::ui::graph {

// One curve of the command: a data column or a graphics-table column.
struct Curve {
  std::string name;
  bool data = false;
  int file = 0, column = 0;
};

struct Pen {
  int colour;
  PenStyle style;
};

// What one drawing works with.
struct Drawing {
  Canvas& dc;
  float res;
  int u = 1, w = 1;
  int frameColour = 0;
  int left = 0, bottom = 0, right = 0, top = 0;
  int cx = 0, cy = 0;
  PlotCommandRecord cmd = {};
  bool xIsData = false, xIsTime = false;
  int xFile = 0, xColumn = 0;  // data x: file and column; table x: column
  int n = -1;                  // last graphics-table row
  bool results = false;        // a run's results to draw (none while a run goes on)
  // The command read: its number, its x, its curves (and the plot
  // expressions a data x leaves out), their ranges and pens.
  int plot = 1;
  std::string xName = {}, xTitle = {};
  std::vector<Curve> curves = {};
  std::vector<std::string> skipped = {};
  bool anyData = false, anyPE = false;
  double xmin = 0, xmax = 1, ymin = 0, ymax = 0;
  int scroll = 0;    // the page's scroll bar
  double zoom = 1;   // and its zoom
  std::vector<Pen> pens = {};
  int lh = 0, h = 0;  // the print job's line height, a text's height
  int curveCount() const { return static_cast<int>(curves.size()); }
};

// A block of text over the graph: its size, and its distance from the
// frame's sides (ACROSS) and from the frame's top or bottom (DOWN).
struct TextBlock {
  int width, height, across, down;
};

// The sums below the frame: in rows and columns, how many have room.
struct SumColumns {
  int rows = 0, columns = 1, shown = 0;
  TextBlock block{0, 0, 0, 0};
};

// The texts beside the curves: a legend row per curve, a line per sum of
// squared deviations, the note of what the frame leaves out; their sizes.
struct GraphTexts {
  std::vector<std::string> legends, sums;
  int rowHeight = 0;  // a text line or a marker
  int sample = 0;     // a legend's line sample
  int legendText = 0;
  TextBlock legendBlock{0, 0, 0, 0};
  int strip = 0;  // a line of sums and its gap
  int sumText = 0, sumCount = 0;
  TextBlock sumBlock{0, 0, 0, 0};
  int columnGap = 0, sumColumn = 0;
  std::string note;
  int noteLine = 0;
};

// Where the legend and the sums stand.
struct TextPlaces {
  bool legendBelow = false, sumsBelow = false, sumsBeside = false;
  int legendRows = 0;
  CanvasRect legendAt{}, sumsAt{};
  SumColumns sumsUnder;
};

// N pixels of the screen picture (40 per centimetre) in the device's units:
// offsets keep their size on paper and in metafiles.
inline int Px(const Drawing& d, int n) { return static_cast<int>(std::lround(n * d.res / 40.0f)); }

std::string Trimmed(const std::string& s);
bool StartsWith(const std::string& s, const std::string& head);
// TEXT cut to WIDTH device units, its end marked "...", when it is wider.
std::string Fitted(Canvas& dc, const std::string& text, int width);

// Pixel of a value on the axes of the last drawing.
int PixelX(double x);
// Y pixel; false for a value a logarithmic axis cannot show (not positive).
bool PixelY(double y, int& py);
// Loads data file DF for a drawing; false after "Unable to load datafile: ".
bool LoadForDrawing(int df);
// Readings a logarithmic axis leaves out: a value of 0 or below.
bool LeftOut(const Drawing& d, double vx, double vy);

// The notices (graph_notices.cpp): each takes the graph's place, and
// returns false, the drawing's end.
bool Message(Drawing& d, const std::string& first, const std::string& second);
bool NoData(Drawing& d);
bool NoResults(Drawing& d, const std::string& first, const std::string& second);
bool NoResults(Drawing& d);
bool SetupChanged(Drawing& d);
bool NoDataColumn(Drawing& d, const std::string& name, int df, int column);
// The line under the x title of what the frame leaves out.
std::string LeftOutNote(Drawing& d);
void DrawNote(Drawing& d, const GraphTexts& t);

// The axes and what is drawn inside the frame (graph_curves.cpp).
void DrawAxes(Canvas& c, Drawing& d);
// False when a data file failed (its message then stands in the graph's place).
bool DrawCurves(Canvas& dc, Drawing& d);

// The legend and the sums (graph_legend.cpp).
GraphTexts MeasureTexts(Drawing& d);
// Places the legend and the sums, lowering the frame to give them room;
// false when a data file failed while the curves were measured.
bool PlaceTexts(Drawing& d, const GraphTexts& t, TextPlaces& p);
void DrawLegend(Drawing& d, const GraphTexts& t, const TextPlaces& p);
void DrawSums(Drawing& d, const GraphTexts& t, const TextPlaces& p);

}  // namespace solvarion::ui::graph
