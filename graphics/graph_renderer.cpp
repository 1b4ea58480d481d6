// The graph renderer: layout, ranges, axes, curves, legend and messages.
#include "graphics/graph_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_values.h"
#include "app/dialogs/scroll_window.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_run.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "case/utf8_text.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "graphics/free_place.h"
#include "graphics/graph_axes.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

CurveStyleOptions CurveStyle;
GraphFrameRecord GraphFrame;

namespace {

constexpr int White = 0xFFFFFF;

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

int Trunc(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1000000000 : -1000000000;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

PenStyle StyleOf(int lineType) {
  switch (lineType) {
    case 2: return PenStyle::Dash;
    case 3: return PenStyle::Dot;
    case 4: return PenStyle::DashDot;
    default: return PenStyle::Solid;  // 1, and anything a hand-edited file holds
  }
}

// Rows 0..N of the graphics table that a drawing may read; -1 when none.
int LastRow() {
  if (!GraphicsTable.allocated()) return -1;
  return std::min(GraphicsTable.ubound1(), std::max(RunParameters.PlotStepCount, 0));
}

// The graphics-table column of NAME (its first 12 characters), 0 for TIME,
// -1 when the header does not hold it.
int TableColumn(const std::string& name) {
  std::string key = Trimmed(name).substr(0, 12);
  if (key == "TIME") return 0;
  key.resize(12, ' ');
  // The header is blank-padded to its full length: a last name may stand without its blanks.
  const auto at = (GraphicsTableHeader + std::string(12, ' ')).find(key);
  if (at == std::string::npos) return -1;
  const int column = static_cast<int>((at + 1) / 12);
  return GraphicsTable.allocated() && column <= GraphicsTable.ubound2() ? column : -1;
}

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
};

void Message(Drawing& d, const std::string& first, const std::string& second) {
  int x = d.cx, y = d.cy - static_cast<int>(0.5f * d.res);
  PRINT_C(d.dc, x, y, first);
  x = d.cx, y = d.cy + static_cast<int>(0.5f * d.res);
  PRINT_C(d.dc, x, y, second);
  GraphFrame.NoGraphDrawn = true;
  GraphNoticeShown = true;
}
// N pixels of the screen picture (40 per centimetre) in the device's units:
// offsets keep their size on paper and in metafiles.
int Px(const Drawing& d, int n) { return static_cast<int>(std::lround(n * d.res / 40.0f)); }

// The message for a curve of the results when there are none to draw: a
// run that stopped (an error, or the user) says so with its report's
// error, for nothing has changed since and the same run would stop again.
void NoResults(Drawing& d, const std::string& first, const std::string& second) {
  if (!RunActive && !GraphicsTableStop.empty())
    return Message(d, "The run stopped: " + GraphicsTableStop, "No results to draw - see the Report");
  Message(d, first, second);
}
void NoResults(Drawing& d) { NoResults(d, "No graphics data available", "Analyze with Plot Expressions or Experimental data"); }
// A data file that does not draw after a run that stopped (its reading
// among the reasons) is told as the run's stop.
void NoData(Drawing& d) { NoResults(d); }
void SetupChanged(Drawing& d) { NoResults(d, "The setup has changed", "Analyze again"); }

// The message for a data column NAME (file DF, column COLUMN) the graph
// cannot draw: a column or a file the case does not have is named; a file
// that does not read leaves the general message.
void NoDataColumn(Drawing& d, const std::string& name, int df, int column) {
  const auto& l = DataFileList;
  const std::string file = "DF" + std::to_string(std::max(df, 0));
  if (df < 1 || df > DataFileCount || !l.EntryLine.allocated() || df > l.EntryLine.ubound() ||
      Trimmed(l.EntryLine(df)).empty())
    return Message(d, "No data file " + file + " for " + name, "The case gives no " + file + " line");
  const int columns = df <= l.ColumnCount.ubound() && df <= l.RowCount.ubound() && l.RowCount(df) > 0
                          ? l.ColumnCount(df)
                          : 0;
  if (columns > 0 && (column < 1 || column > columns))
    return Message(d, "No column " + std::to_string(column) + " in data file " + file + " for " + name,
                   "Its file " + Trimmed(l.FileName(df)) + " has " + std::to_string(columns) +
                       (columns == 1 ? " column" : " columns"));
  NoData(d);
}

std::string Stamp() {
  static const char* months = "-jan--feb--mar--apr--may--jun--jul--aug--sep--oct--nov--dec-";
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%.5s%04d %02d:%02d", t.tm_mday, months + 5 * t.tm_mon, t.tm_year + 1900,
                t.tm_hour, t.tm_min);
  return buf;
}

// The header's first line: the case (or job) and date of the run whose
// results the graph draws; a graph of data alone names the case and the
// time of drawing.
std::string SourceLine() {
  if (GraphicsTable.allocated() && !GraphicsTableSource.empty()) {
    std::string date = GraphicsTableDate;
    LOWCASE(date);
    return GraphicsTableSource + " " + date;
  }
  return Trimmed(CaseName) + " " + Stamp();
}

// Pixel of a value on the axes of the last drawing.
int PixelX(double x) {
  const auto& g = GraphAxes;
  const auto& f = GraphFrame;
  const int width = f.PlotRight - f.PlotLeft;
  // A value left of the lowest decade stands where it lies (off the frame,
  // counted under it); one a logarithm cannot take, on 1E-20.
  if (g.XLogAxis) return Trunc(f.PlotLeft + (std::log10(x > 0.0 ? x : 1e-20) - g.XSpan) * width / g.XDecadeCount);
  return Trunc(f.PlotLeft + (x - g.XFrom) / g.XSpan * width);
}
// Y pixel; false for a value a logarithmic axis cannot show (not positive).
bool PixelY(double y, int& py) {
  const auto& g = GraphAxes;
  const auto& f = GraphFrame;
  const int height = f.PlotTop - f.PlotBottom;
  if (g.YLogAxis) {
    if (!(y > 0.0)) {
      py = f.PlotBottom;
      return false;
    }
    py = Trunc(f.PlotBottom + (std::log10(y) - g.YSpan) * height / g.YDecadeCount);
    return true;
  }
  py = Trunc(f.PlotBottom + (y - g.YFrom) / g.YSpan * height);
  return true;
}

// Range of a graphics-table column over every stored row 0..N, the start
// values and the first step among them (finite values only).
bool TableRange(int column, int n, bool positiveOnly, double& lo, double& hi) {
  bool any = false;
  for (int r = 0; r <= n; ++r) {
    const double v = GraphicsTable(r, column);
    if (!std::isfinite(v) || (positiveOnly && !(v > 0.0))) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  return any;
}
// Range of a column of the loaded data file.
bool DataRange(int column, bool positiveOnly, double& lo, double& hi) {
  bool any = false;
  for (int r = 1; r <= LoadedRowCount; ++r) {
    const double v = DFValues(column, r);
    if (!std::isfinite(v) || (positiveOnly && !(v > 0.0))) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  return any;
}

// Loads data file DF for a drawing; false after "Unable to load datafile: ".
bool LoadForDrawing(int df) {
  if (LoadDataFileEntry(df)) return true;
  WARN("Unable to load datafile: " + Trimmed(DataFileList.FileName(df)));
  return false;
}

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

// A block of text over the graph: its size, and its distance from the
// frame's sides (ACROSS) and from the frame's top or bottom (DOWN).
struct TextBlock {
  int width, height, across, down;
};

// The places of block B inside frame F: the corners, then the middles of
// the top and the bottom side; from the bottom left when BOTTOMFIRST, else
// from the top right. None when the block does not fit.
std::vector<CanvasRect> Candidates(const GraphFrameRecord& f, const TextBlock& b, bool bottomFirst) {
  if (b.width > f.PlotRight - f.PlotLeft - 2 * b.across || b.height > f.PlotBottom - f.PlotTop - 2 * b.down) return {};
  const int l = f.PlotLeft + b.across, r = f.PlotRight - b.across - b.width, c = (f.PlotLeft + f.PlotRight - b.width) / 2;
  const int t = f.PlotTop + b.down, m = f.PlotBottom - b.down - b.height;
  auto at = [&](int x, int y) { return CanvasRect{x, y, x + b.width, y + b.height}; };
  if (bottomFirst) return {at(l, m), at(r, m), at(l, t), at(r, t), at(c, m), at(c, t)};
  return {at(r, t), at(l, t), at(r, m), at(l, m), at(c, t), at(c, m)};
}

// Calls SEE(x, y, reading) for every point of CURVES with finite values:
// the readings of data files, the rows of a computed curve up to where it
// ends ("going to infinity").
template <typename See>
void EachPoint(const Drawing& d, const std::vector<Curve>& curves, See see) {
  for (const Curve& c : curves) {
    if (c.data) {
      if (!LoadForDrawing(c.file)) continue;
      const int xc = d.xIsData ? d.xColumn : 1;
      if (xc > DataFileList.ColumnCount(c.file)) continue;
      for (int r = 1; r <= LoadedRowCount; ++r) {
        const double vx = DFValues(xc, r), vy = DFValues(c.column, r);
        if (std::isfinite(vx) && std::isfinite(vy)) see(vx, vy, true);
      }
      continue;
    }
    for (int r = 0; r <= d.n; ++r) {
      const double vy = GraphicsTable(r, c.column), vx = GraphicsTable(r, d.xColumn);
      if (!std::isfinite(vy)) break;
      if (std::isfinite(vx)) see(vx, vy, false);
    }
  }
}

// Readings a logarithmic axis leaves out: a value of 0 or below.
bool LeftOut(const Drawing& d, double vx, double vy) {
  return (d.cmd.LogX && !(vx > 0)) || (d.cmd.LogY && !(vy > 0));
}

// The points of CURVES a logarithmic axis leaves out below its lowest
// decade (ABOVE: over its highest), the y axis's (X false) or the x axis's
// (X true): the axes keep to 1E-20 and a decade below, and to 1E+308; the
// graphics table and the data files hold values from 1E-99 to the largest
// double.
long long PointsBeyondLogAxis(const Drawing& d, const std::vector<Curve>& curves, bool x, bool above) {
  const auto& g = GraphAxes;
  const double span = x ? g.XSpan : g.YSpan;
  const double bound = std::pow(10.0, above ? span + (x ? g.XDecadeCount : g.YDecadeCount) : span);
  long long count = 0;
  EachPoint(d, curves, [&](double vx, double vy, bool reading) {
    const double v = x ? vx : vy;
    if (!(reading && LeftOut(d, vx, vy)) && v > 0.0 && (above ? v > bound : v < bound)) ++count;
  });
  return count;
}

// The points of CURVES a logarithmic axis cannot show at their values:
// readings of 0 or below, which are left out, and computed values of 0 or
// below, which stand on the frame's side (only a run's start at time 0 has
// its place there, the start of the time axis).
long long PointsAtOrBelowZero(const Drawing& d, const std::vector<Curve>& curves) {
  long long count = 0;
  EachPoint(d, curves, [&](double vx, double vy, bool reading) {
    if (reading ? LeftOut(d, vx, vy) : (d.cmd.LogX && !(vx > 0) && !(d.xIsTime && vx == 0)) || (d.cmd.LogY && !(vy > 0)))
      ++count;
  });
  return count;
}

// TEXT cut to WIDTH device units, its end marked "...", when it is wider:
// the header lines centred over the graph stay inside its box.
std::string Fitted(Canvas& dc, const std::string& text, int width) {
  if (dc.textExtent(text).x <= width) return text;
  std::string t = text;
  while (!t.empty() && dc.textExtent(t + "...").x > width) t.pop_back();
  return t + "...";
}

// The graph page's buttons of the main window's row, shown only while the
// graph page is in front: a drawing that comes late (a repaint queued before
// the window went to another page) leaves them to the tab switch.
void Buttons(int plots) {
  if (ShownTab() != TabOf(112)) return;
  DialogObject& main = MainDialog();
  DLGPUTLOGICAL(main, 1537, plots > 0, dlg_visible);
  DLGPUTLOGICAL(main, 1073, plots < 2, dlg_visible);
  DLGPUTLOGICAL(main, 1152, plots >= 2, dlg_visible);
  DLGPUTLOGICAL(main, 1153, plots >= 2, dlg_visible);
}

// Everything after the set-up: false when a message took the graph's place.
void Draw(Drawing& d, bool noGraphNo) {
  Canvas& dc = d.dc;
  auto& f = GraphFrame;
  const int u = d.u;
  const int plots = RunParameters.PlotCommandCount;
  if (plots < 1 || !PlotCommandList.allocated()) {
    Message(d, "No graphics defined", "Setup a graphic page using the [ New plot ] button on the Graphic Setup");
    return;
  }
  if (CurrentPlot < 1) return;
  // A command number left beyond the list (commands deleted) shows the first.
  const int plot = CurrentPlot > std::min(plots, PlotCommandList.ubound()) ? 1 : CurrentPlot;
  // Previous and Next follow the command shown, also when a message takes
  // the graph's place (an unknown x name, no data): the user can always
  // step away from it.
  DialogObject& main = MainDialog();
  DLGPUTLOGICAL(main, 1537, true, dlg_enabled);
  DLGPUTLOGICAL(main, 1152, plot > 1, dlg_enabled);
  DLGPUTLOGICAL(main, 1153, plot < plots, dlg_enabled);
  std::string line = PlotCommandList(plot);
  bool undefined = false;
  PLOT2XY_LIST(line, d.cmd, undefined);
  const auto& names = d.cmd.PlotNames;
  GraphAxes.XLogAxis = d.cmd.LogX;
  GraphAxes.YLogAxis = d.cmd.LogY;

  // The x variable.
  const std::string xName = Trimmed(names[0]);
  d.n = LastRow();
  const bool results = !RunActive && d.n >= 0 && RunParameters.PELineCount > 0;
  std::string xTitle;
  if (StartsWith(xName, "DF")) {
    d.xIsData = true;
    if (!ParseDataFileName(xName, d.xFile, d.xColumn)) return NoData(d);
    if (d.xColumn == 0) d.xColumn = 1;
    if (!DataColumnUsable(d.xFile, d.xColumn)) return NoDataColumn(d, xName, d.xFile, d.xColumn);
    if (!LoadForDrawing(d.xFile)) return NoData(d);
    xTitle = xName;
  } else {
    if (!results) return NoResults(d);
    d.xColumn = TableColumn(xName);
    d.xIsTime = d.xColumn == 0;
    // A name the case does not define is named: analysing again would not
    // give it a column.
    bool defined = false;
    for (int k = 1; k <= PlotExpressionCount && k <= PlotExpressionList.ubound(); ++k)
      defined = defined || StartsWith(PlotExpressionList(k), xName + ":");
    if (d.xColumn < 0 && !defined)
      return Message(d, "Unknown x name " + xName + " in " + Trimmed(line),
                     "Use TIME, a plot expression (PE...) or a data column (DF...)");
    if (d.xColumn < 0 || (!d.xIsTime && PlotExpressionChangedSinceRun(xName))) return SetupChanged(d);
    if (d.n < 2) {
      return NoResults(d, "Only one data point generated",
                       "Increase Final Time of Simulation (Integration Param) and analyze again");
    }
    xTitle = "Time (sec)";
    if (!d.xIsTime) {
      const std::string key = xName + ":";
      for (int k = 1; k <= PlotExpressionCount && k <= PlotExpressionList.ubound(); ++k)
        if (StartsWith(PlotExpressionList(k), key)) xTitle = Trimmed(PlotExpressionList(k));
    }
  }

  // The curves: names up to the first that is neither a data column nor a
  // plot expression; each is checked before anything reads it.
  // A plot expression has no x values on a page whose x is a data column:
  // it is left out (range, curve and legend) and named once under the graph.
  std::vector<Curve> curves;
  std::vector<std::string> skipped;
  bool anyData = false, anyPE = false;
  for (int k = 1; k <= 8; ++k) {
    const std::string name = Trimmed(names[static_cast<std::size_t>(k)]);
    Curve c{name};
    if (StartsWith(name, "DF")) {
      c.data = true;
      if (!ParseDataFileName(name, c.file, c.column)) return NoData(d);
      if (c.column == 0) c.column = 2;
      if (!DataColumnUsable(c.file, c.column)) return NoDataColumn(d, name, c.file, c.column);
      anyData = true;
    } else if (StartsWith(name, "PE") && d.xIsData) {
      skipped.push_back(name);
      continue;
    } else if (StartsWith(name, "PE")) {
      if (!results) return NoResults(d);
      c.column = TableColumn(name);
      // A missing column, or one computed from another expression than the
      // one the legend would name.
      if (c.column < 1 || PlotExpressionChangedSinceRun(name)) return SetupChanged(d);
      anyPE = true;
    } else {
      break;
    }
    curves.push_back(c);
  }
  if (curves.empty()) return NoData(d);
  const int K = static_cast<int>(curves.size());

  // The x range.
  double xmin = 0, xmax = 1;
  if (d.xIsData) {
    if (!DataRange(d.xColumn, false, xmin, xmax)) return NoData(d);
    double plo = 0, phi = 0;
    if (d.cmd.LogX) xmin = DataRange(d.xColumn, true, plo, phi) ? plo : xmax;
  } else if (d.xIsTime) {
    // On a logarithmic axis from the first positive time (TSTART or the
    // first step); a start at 0 stands at the frame's left side. The axis
    // ends with the last row stored (the run shown, for a job the whole
    // job), not at the final time the case holds now; without rows, there.
    double lo = 0, hi = 0;
    if (!TableRange(0, d.n, d.cmd.LogX, xmin, hi)) xmin = 0;
    xmax = TableRange(0, d.n, false, lo, hi) && hi > xmin ? hi : std::max(RunParameters.TEND, 1e-10);
  } else {
    if (!TableRange(d.xColumn, d.n, false, xmin, xmax)) return NoData(d);
    if (d.cmd.LogX && xmax < xmin + 1e-10) xmax = xmin + 1e-10;
  }
  // A constant x (a single reading) stands inside the frame, on a scale
  // around its value.
  if (!d.cmd.LogX) GiveExtent(xmin, xmax);

  // The y range over every curve.
  double ymin = 0, ymax = 0;
  bool yAny = false;
  for (const Curve& c : curves) {
    double lo = 0, hi = 0;
    bool got = false;
    if (c.data) {
      if (!LoadForDrawing(c.file)) return NoData(d);
      got = DataRange(c.column, false, lo, hi);
      double plo = 0, phi = 0;
      if (got && d.cmd.LogY) lo = DataRange(c.column, true, plo, phi) ? plo : hi;
    } else {
      got = TableRange(c.column, d.n, false, lo, hi);
      double plo = 0, phi = 0;
      if (got && d.cmd.LogY && TableRange(c.column, d.n, true, plo, phi)) lo = plo;
    }
    if (!got) continue;
    ymin = yAny ? std::min(ymin, lo) : lo;
    ymax = yAny ? std::max(ymax, hi) : hi;
    yAny = true;
  }
  if (!yAny) return NoData(d);
  if (!d.cmd.LogY) GiveExtent(ymin, ymax);

  const int lh = PrintJobState.LineHeight;
  const int h = dc.textExtent("ABC").y;
  DialogObject& page = DialogTable[112];
  int scroll = 0, slider = 0;
  DLGREADINT(page, 1262, scroll, dlg_position);
  DLGREADINT(page, 1263, slider, dlg_position);
  const double zoom = std::pow(static_cast<double>(1.4142135f), slider);

  // The pens: each curve in the pen of its number, a data curve directly
  // after a plot-expression curve in that curve's pen; a single curve in the frame's.
  std::vector<Pen> pens;
  Pen pen{d.frameColour, PenStyle::Solid};
  for (int k = 1; k <= K; ++k) {
    const Curve& c = curves[static_cast<std::size_t>(k - 1)];
    const bool follows = c.data && k > 1 && !curves[static_cast<std::size_t>(k - 2)].data;
    if (K > 1 && !follows)
      pen = {Settings.CurveColours[static_cast<std::size_t>(k)],
             StyleOf(Settings.CurveLineTypes[static_cast<std::size_t>(k)])};
    pens.push_back(pen);
  }

  // The axes, with the scale they leave in GraphAxes.
  double yscale = 0.0;
  auto axes = [&](Canvas& c) {
    double yspan = 0, yfrom = 0;
    int ydecades = 0;
    Y_AXIS(c, d.cmd.LogY, ymin, ymax, f.PlotLeft, f.PlotBottom, f.PlotTop, true, yspan, yfrom, ydecades, d.cmd.Grid,
           f.PlotRight);
    Y_AXIS(c, d.cmd.LogY, ymin, ymax, f.PlotRight, f.PlotBottom, f.PlotTop, false, yspan, yfrom, ydecades, false,
           f.PlotLeft);
    GraphAxes.YDecadeCount = ydecades;
    yscale = yspan > 0 ? (f.PlotBottom - f.PlotTop) / yspan : 0.0;
    FullXScale(xmin, xmax, d.cmd.LogX);
    int xdecades = 0, nsub = 1;
    double xspan = 0, xfrom = 0, xscale = 0;
    X_AXIS(c, d.cmd.LogX, xmin, xmax, f.PlotLeft, f.PlotRight, f.PlotBottom, true, scroll, zoom, xdecades, xspan,
           xfrom, nsub, d.cmd.Grid, f.PlotTop, xscale, yscale, d.cmd.Uniscale, d.right - Px(d, 2));
    X_AXIS(c, d.cmd.LogX, xmin, xmax, f.PlotLeft, f.PlotRight, f.PlotTop, false, scroll, zoom, xdecades, xspan, xfrom,
           nsub, false, f.PlotBottom, xscale, yscale, d.cmd.Uniscale);
  };

  // Everything drawn inside the frame: job step marks and the curves; false
  // when a data file failed (its message then stands in the graph's place).
  auto inside = [&](Canvas& dc) -> bool {
    if (JobRunning && d.xIsTime) {
      dc.setPen(d.frameColour, u, PenStyle::Dot);
      // A mark where each run the job's table holds ended: a job started
      // late, a step whose case changed, a job stopped early all show the
      // runs made.
      for (const double t : JobRun.Table.runEnds) {
        if (d.cmd.LogX && !(t > 0.0)) continue;
        const int mx = PixelX(t);
        dc.line(mx, f.PlotBottom, mx, f.PlotBottom - Px(d, 20));
      }
      dc.setPen(d.frameColour, d.w, PenStyle::Solid);
    }
    const int ms = static_cast<int>((f.PlotRight - f.PlotLeft) / (0.5f * d.res));
    const int markStep = std::max(1, u * ms);
    for (int k = 1; k <= K; ++k) {
      const Curve& c = curves[static_cast<std::size_t>(k - 1)];
      const Pen& p = pens[static_cast<std::size_t>(k - 1)];
      dc.setPen(p.colour, d.w, p.style);
      dc.setTextColour(p.colour);
      if (c.data) {
        if (!LoadForDrawing(c.file)) {
          NoData(d);
          return false;
        }
        const int xc = d.xIsData ? d.xColumn : 1;
        if (xc > DataFileList.ColumnCount(c.file)) continue;  // the curve's file has no such x column
        // Markers keep their shape: drawn with a solid pen.
        dc.setPen(p.colour, d.w, PenStyle::Solid);
        for (int r = 1; r <= LoadedRowCount; ++r) {
          const double vx = DFValues(xc, r), vy = DFValues(c.column, r);
          if (!std::isfinite(vx) || !std::isfinite(vy)) continue;
          if (LeftOut(d, vx, vy)) continue;
          int py = 0;
          PixelY(vy, py);
          PLOT_MARK(dc, PixelX(vx), py, k + 8);
        }
        continue;
      }

      // The points of the curve; a value a logarithmic y cannot take ends it.
      std::vector<CanvasPoint> points;
      points.reserve(static_cast<std::size_t>(d.n + 1));
      auto point = [&](int r, CanvasPoint& q) -> bool {
        const double vx = GraphicsTable(r, d.xColumn), vy = GraphicsTable(r, c.column);
        if (std::isnan(vy) || (d.cmd.LogY && !std::isfinite(vy))) return false;
        // A run's start at time 0 has no place on a logarithmic time axis:
        // it stands on the frame's left side. Another x stands at its value.
        q.x = (r == 0 && d.xIsTime && d.cmd.LogX && !(RunParameters.TSTART > 0)) ? f.PlotLeft : PixelX(vx);
        PixelY(vy, q.y);
        return std::isfinite(vx);
      };
      CanvasPoint first;
      if (!point(0, first)) continue;
      points.push_back(first);
      if (!d.xIsTime) PLOT_MARK(dc, first.x, first.y, k);
      bool ended = false;
      for (int r = 1; r <= d.n; ++r) {
        CanvasPoint q;
        if (!point(r, q)) {
          if (d.cmd.LogY) {
            ended = true;
            break;
          }
          if (points.size() > 1) dc.polyline(points);
          points.clear();
          continue;
        }
        if (r == 1 && !d.xIsTime) {
          // The direction of motion at the start of a trajectory.
          int dx = q.x - first.x, dy = q.y - first.y;
          if (std::max(std::abs(dx), std::abs(dy)) < 3) {
            for (int o = 2; o <= d.n; ++o) {
              CanvasPoint w;
              if (!point(o, w)) continue;
              dx = w.x - first.x, dy = w.y - first.y;
              if (std::max(std::abs(dx), std::abs(dy)) >= 5) break;
            }
          }
          ARROW(dc, first.x, first.y, static_cast<float>(dx), static_cast<float>(dy), d.res);
        }
        points.push_back(q);
      }
      if (points.size() > 1) dc.polyline(points);
      if (ended && !points.empty()) {
        int gx = points.back().x, gy = points.back().y;
        PRINT_C(dc, gx, gy, "going to infinity");
      }
      if (d.cmd.Markers) {
        dc.setPen(p.colour, d.w, PenStyle::Solid);
        int R = f.PlotLeft + 4 * u * k, L = R;
        for (int r = 1; r <= d.n; ++r) {
          CanvasPoint q;
          if (!point(r, q)) break;
          const int px = std::clamp(q.x, f.PlotLeft - markStep, f.PlotRight + markStep);
          if (px >= R || px <= L) PLOT_MARK(dc, q.x, q.y, k);
          if (px >= R) {
            while (R <= px) R += markStep;
            L = R - markStep;
          } else if (px <= L) {
            while (L >= px) {
              R = L + markStep;
              L -= markStep;
            }
          }
        }
      }
    }
    return true;
  };

  // The texts over the frame: a legend row per curve (its text, then a line
  // sample or the data marker), and a line per sum of squared deviations.
  std::vector<std::string> legends;
  for (const Curve& c : curves) {
    std::string legend = c.name;
    // The job's graph has the sums of every step but the data files of the
    // step whose case is present: the legend says which step's file it is.
    if (c.data && JobRunning && JobRun.CaseStep > 0 && c.file >= 1 && c.file <= DataFileCount) {
      const std::string file = Trimmed(DataFileList.FileName(c.file));
      legend += " (step " + std::to_string(JobRun.CaseStep) + "'s " + file.substr(file.find_last_of("/\\") + 1) + ")";
    }
    if (!c.data) {
      const std::string key = c.name + ":";
      for (int e = 1; e <= PlotExpressionCount && e <= PlotExpressionList.ubound(); ++e) {
        if (!StartsWith(PlotExpressionList(e), key)) continue;
        legend = PlotExpressionList(e).substr(0, 40);
        legend = Trimmed(legend.substr(0, legend.find('!')));
        break;
      }
    }
    legends.push_back(legend);
  }
  std::vector<std::string> sums;
  if (JobRunning) {
    // The job's graph: the sums of every run, each named with its step.
    for (const JobRunRecord::StepSum& s : JobRun.Sums)
      sums.push_back(JobSumLabel(s) + " " + s.command + " = " + LabelText("(1P,E14.7)", s.value));
  } else if (SSDValues.allocated() && SSDCommands.allocated()) {
    const int count = std::min({RunParameters.SSDCommandCount, SSDValues.ubound(), SSDCommands.ubound()});
    for (int s = 1; s <= count; ++s) {
      if (std::isnan(SSDValues(s))) continue;  // never computed: no sum to show
      std::string text = sums.empty() ? LeftWhole(SSDCommands(s), 100) : "   -   " + LeftWhole(SSDCommands(s), 93);
      sums.push_back(Trimmed(text.substr(0, text.find('!'))) + " = " + LabelText("(1P,E14.7)", SSDValues(s)));
    }
  }
  const int rowHeight = std::max(h, 10 * u);  // a text line or a marker
  // A legend text wider than the box leaves (a data file's long name) is
  // cut to it.
  const int sample = static_cast<int>(1.75f * d.res) - 10 * u;
  for (std::string& l : legends) l = Fitted(dc, l, d.right - d.left - Px(d, 10) - sample);
  int legendText = 0;
  for (const std::string& l : legends) legendText = std::max(legendText, dc.textExtent(l).x);
  const TextBlock legendBlock{legendText + sample, 20 * u * (K - 1) + rowHeight, 10 * u,
                              static_cast<int>(0.5f * d.res) - rowHeight / 2};
  const int sumLine = std::max(Px(d, 16), lh), strip = sumLine + Px(d, 4);
  int sumText = 0;
  for (const std::string& s : sums) sumText = std::max(sumText, dc.textExtent(s).x);
  const int sumCount = static_cast<int>(sums.size());
  const TextBlock sumBlock{sumText, sumCount * strip - Px(d, 4), Px(d, 20), Px(d, 4)};
  // Below the frame the sums may take half the frame's height at most (less
  // the legend's room): they stand in as many columns as that needs, and
  // what still has no room is said in a last line.
  const int columnGap = Px(d, 20);
  int sumColumn = sumText;
  struct SumColumns {
    int rows = 0, columns = 1, shown = 0;
    TextBlock block{0, 0, 0, 0};
  };
  // The sums in ROOM height from LEFT to the right side of the box.
  auto below = [&](int left, int room) {
    SumColumns c;
    c.rows = std::clamp((room + Px(d, 4)) / strip, 1, std::max(sumCount, 1));
    const int across = std::max(1, (d.right - left - sumBlock.across + columnGap) / (sumColumn + columnGap));
    c.columns = std::min((sumCount + c.rows - 1) / c.rows, across);
    c.shown = std::min(sumCount, c.rows * c.columns);
    if (c.shown < sumCount) --c.shown;  // the last place tells what is left out
    c.block = {c.columns * (sumColumn + columnGap) - columnGap, c.rows * strip - Px(d, 4), sumBlock.across,
               sumBlock.down};
    return c;
  };
  if (sumCount > 1) {
    // The widest count the last line may tell.
    sumColumn = std::max(sumText, dc.textExtent("+" + std::to_string(sumCount - 1) + " more sums, see the report").x);
  }

  // What the frame leaves out is said on a line of its own under the x
  // title: curves without values against x, and values below the lowest
  // decade of a logarithmic y axis (which the y axis alone settles).
  std::string note;
  if (d.cmd.LogY || d.cmd.LogX) {
    ShapeRecorder probe(dc);
    axes(probe);
  }
  auto count = [&](bool x, bool above, const std::string& where, double decade) {
    const long long hidden = PointsBeyondLogAxis(d, curves, x, above);
    if (hidden > 0)
      note += (note.empty() ? "" : "; ") + std::to_string(hidden) + (hidden == 1 ? " point " : " points ") + where +
              " " + DecadeLabel(static_cast<int>(decade));
  };
  if (d.cmd.LogY) {
    count(false, false, "below", GraphAxes.YSpan);
    count(false, true, "above", GraphAxes.YSpan + GraphAxes.YDecadeCount);
  }
  if (d.cmd.LogX) {
    count(true, false, "left of", GraphAxes.XSpan);
    count(true, true, "right of", GraphAxes.XSpan + GraphAxes.XDecadeCount);
  }
  if (d.cmd.LogX || d.cmd.LogY) {
    const long long off = PointsAtOrBelowZero(d, curves);
    if (off > 0) note += (note.empty() ? "" : "; ") + std::to_string(off) + (off == 1 ? " point" : " points") + " at or below 0";
  }
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& name : skipped) names += (names.empty() ? "" : ", ") + name;
    note += (note.empty() ? "" : "; ") + names + " not drawn: no values against " + xName;
  }
  const int noteLine = note.empty() ? 0 : lh;

  // Where they stand: inside the frame where no curve passes (the legend at
  // the top right, the sums at the bottom left, else another corner), or
  // below the frame, which is made lower to give them room, half its height
  // at most: there the legend stands in as many columns as that room needs,
  // and the sums beside it (under it when the box is too narrow).
  const int gap = Px(d, 4);
  const int fullBottom = f.PlotBottom;
  const int halfFrame = (fullBottom - f.PlotTop) / 2 - gap;
  // As many legend columns as the box holds across, as many rows as half
  // the frame holds (more when the box is too narrow: the frame gives way).
  const int legendColumnsAcross =
      std::max(1, (d.right - f.PlotLeft + columnGap) / (legendBlock.width + columnGap));
  const int legendRowsBelow =
      std::clamp(std::max((halfFrame - rowHeight) / (20 * u) + 1, (K + legendColumnsAcross - 1) / legendColumnsAcross),
                 1, K);
  const int legendColumnsBelow = (K + legendRowsBelow - 1) / legendRowsBelow;
  const int legendWidthBelow = legendColumnsBelow * (legendBlock.width + columnGap) - columnGap;
  const int legendHeightBelow = 20 * u * (legendRowsBelow - 1) + rowHeight;
  // Below the frame the legend starts under its left side, or as far left
  // as it needs to end inside the box, or to leave the sums room beside it
  // where the box is wide enough for both.
  const int besideNeeds = legendWidthBelow + columnGap + sumColumn + sumBlock.across;
  const int legendEnd = sumCount > 0 && d.right - d.left - Px(d, 10) >= besideNeeds ? besideNeeds : legendWidthBelow;
  const int legendLeft = std::max(d.left + Px(d, 10), std::min(f.PlotLeft, d.right - legendEnd));
  bool legendBelow = false, sumsBelow = false, sumsBeside = false;
  int legendRows = K;
  CanvasRect legendAt{}, sumsAt{};
  SumColumns sumsUnder = below(f.PlotLeft, std::max(halfFrame, legendHeightBelow));
  for (int pass = 0; pass < 3; ++pass) {
    f.PlotBottom = fullBottom;
    sumsBeside = legendBelow && d.right - (legendLeft + legendWidthBelow + columnGap) >= sumColumn + sumBlock.across;
    // The room below: half the frame, or the legend's height when more, and
    // a row of sums under the legend (the sums take one at least).
    const bool sumsUnderLegend = legendBelow && sumsBelow && !sumsBeside;
    const int room = std::max(halfFrame, legendHeightBelow + (sumsUnderLegend ? gap + strip - Px(d, 4) : 0));
    if (!legendBelow || sumsBeside)
      sumsUnder = below(legendBelow ? legendLeft + legendWidthBelow + columnGap : f.PlotLeft, room);
    else
      sumsUnder = below(f.PlotLeft, room - legendHeightBelow - gap);
    const int legendRoom = legendBelow ? legendHeightBelow + gap : 0;
    const int sumsRoom = sumsBelow ? sumsUnder.block.height + gap : 0;
    const int needed = (sumsBeside ? std::max(legendRoom, sumsRoom) : legendRoom + sumsRoom) + noteLine;
    const int frameKept = std::min((fullBottom - f.PlotTop) / 2, fullBottom - f.PlotTop - room - gap - noteLine);
    f.PlotBottom = std::max(fullBottom - needed, f.PlotTop + std::max(frameKept, Px(d, 40)));
    d.cy = (f.PlotBottom + f.PlotTop) / 2;
    ShapeRecorder scale(dc), shapes(dc);
    axes(scale);
    if (!inside(shapes)) return;
    bool moved = false;
    std::vector<CanvasRect> taken;
    if (!legendBelow) {
      if (FirstFreePlace(Candidates(f, legendBlock, false), shapes.segments(), taken, legendAt))
        taken.push_back(legendAt);
      else
        legendBelow = moved = true;
    }
    if (sumCount > 0 && !sumsBelow && !FirstFreePlace(Candidates(f, sumBlock, true), shapes.segments(), taken, sumsAt))
      sumsBelow = moved = true;
    if (!moved) break;
  }
  int belowTop = f.PlotBottom + 36 * u + lh / 2 + gap + noteLine;
  int sumsLeft = f.PlotLeft;
  if (legendBelow) {
    legendRows = legendRowsBelow;
    legendAt = {legendLeft, belowTop, legendLeft + legendWidthBelow, belowTop + legendHeightBelow};
    if (sumsBeside)
      sumsLeft = legendLeft + legendWidthBelow + columnGap;
    else
      belowTop += legendHeightBelow + gap;
  }
  if (sumsBelow) sumsAt = {sumsLeft + sumBlock.across, belowTop, 0, belowTop + sumsUnder.block.height};
  // The lowest line under the frame: the x title's, the legend's or the sums'.
  int lowest = f.PlotBottom + 36 * u + noteLine + h - h / 2;
  if (legendBelow) lowest = std::max(lowest, legendAt.bottom);
  if (sumsBelow) lowest = std::max(lowest, sumsAt.bottom);
  // On paper the box grows by what passes it and by twice what the frame
  // lacks of half its height, the half growing with the box (the screen's
  // picture cannot grow: there the frame gives way).
  const int frameLacks = legendBelow || sumsBelow ? halfFrame - (f.PlotBottom - f.PlotTop) : 0;
  // Sums left out for want of rows: the room below grows by half of what
  // the box grows (the frame keeps the other half).
  const int sumRowsLacking =
      sumsBelow && sumsUnder.shown < sumCount
          ? (sumCount + sumsUnder.columns - 1) / sumsUnder.columns - sumsUnder.rows
          : 0;
  f.Shortfall = std::max(0, lowest - d.bottom) + 2 * std::max(0, frameLacks) + 2 * std::max(0, sumRowsLacking) * strip;

  // Header, titles.
  const int hy = d.top + static_cast<int>(1.3f * d.res) / 2 + 4 * u;
  std::string title = "unnamed";
  if (RunParameters.IdentificationLineCount > 0 && IdentificationLines.allocated() && IdentificationLines.ubound() >= 1)
    title = LeftWhole(IdentificationLines(1), 100);
  // Each header line within the box (on paper: within the page).
  const int boxWidth = 2 * std::min(d.cx - d.left, d.right - d.cx) - 2 * Px(d, 4);  // centred at d.cx
  const std::string stampLine = Fitted(dc, SourceLine(), boxWidth);
  int x = d.cx, y = hy;
  if (Trimmed(title).empty()) {
    PRINT_C(dc, x, y, stampLine);
  } else {
    y = hy - lh;
    PRINT_C(dc, x, y, stampLine);
    x = d.cx, y = hy;
    PRINT_C(dc, x, y, Fitted(dc, Trimmed(title), boxWidth));
  }
  x = d.cx, y = hy + lh;
  PRINT_C(dc, x, y, Fitted(dc, Trimmed(PlotCommandList(plot)), boxWidth));
  SELECTRELATIVEFONT(dc, 0.0f, "N", 90);
  const std::string yTitle = K == 1 ? curves[0].name
                             : anyData && anyPE ? "Plot expression / Data"
                             : anyPE            ? "Plot expression"
                                                : "Data";
  x = static_cast<int>(f.PlotLeft - 2 * d.res), y = d.cy;
  PRINT_CV(dc, x, y, yTitle);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  x = d.cx, y = f.PlotBottom + 36 * u;
  PRINT_C(dc, x, y, xTitle);

  // Frame and axes.
  dc.setBrush(White);
  dc.rectangle(f.PlotLeft, f.PlotTop - 1, f.PlotRight + 1, f.PlotBottom + 1);
  dc.setBrush(-1);
  axes(dc);

  if (!note.empty()) {
    x = d.left + Px(d, 10), y = f.PlotBottom + 36 * u + noteLine - h / 2;
    PRINT_L(dc, x, y, Fitted(dc, note, d.right - x));
  }
  if (!d.cmd.LogX && !d.cmd.Uniscale) {
    // The bar moves the window over the scale and stops at its end.
    int pageStep = 1000;
    DLGREADINT(page, 1262, pageStep, dlg_pagestep);
    PutScrollWindow(page, 1262, 1000, pageStep, scroll);
  }
  if (d.cmd.LogX) {
    DLGSETIVALUE(page, 1267, static_cast<int>(GraphAxes.XSpan));
    DLGSETIVALUE(page, 1266, static_cast<int>(GraphAxes.XSpan) + GraphAxes.XDecadeCount);
  } else {
    // The window's ends with the decimals of the pointer's read-out when it
    // needs more than five (a window of microseconds at 3600 s, zoomed),
    // as many as the fields show whole.
    int decimals = 5;
    if (const std::string& r = GraphAxes.XReadoutFormat; r.rfind("(es", 0) == 0 && r.find('.') != std::string::npos)
      decimals = std::clamp(std::atoi(r.c_str() + r.find('.') + 1), 5, 14);
    const std::string range = "(es" + std::to_string(decimals + 8) + "." + std::to_string(decimals) + ")";
    DLGSETREAL8FIT(page, 1267, range, GraphAxes.XFrom);
    DLGSETREAL8FIT(page, 1266, range, GraphAxes.XFrom + GraphAxes.XSpan);
  }

  // Graph number, buttons, and from here on only the frame is drawn into.
  if (plots > 1 && !noGraphNo) {
    int gx = d.right - h;
    PRINT_R(dc, gx, d.top, "Graph " + std::to_string(plot));
  }
  dc.setClip({f.PlotLeft, f.PlotTop, f.PlotRight + 1, f.PlotBottom + 1});
  if (!inside(dc)) return;
  dc.clearClip();

  // The legend: one row per curve, the texts right-aligned, without a ground
  // of their own, except over a grid: no curve passes where the legend and
  // the sums stand, but grid lines do, and on paper (where texts have no
  // ground) they would run through the letters.
  if (d.cmd.Grid) {
    dc.setPen(White, 1, PenStyle::Solid);
    dc.setBrush(White);
    dc.rectangle(legendAt.left, legendAt.top, legendAt.right, legendAt.bottom);
    if (sumCount > 0) dc.rectangle(sumsAt.left, sumsAt.top, sumsAt.left + sumBlock.width, sumsAt.bottom);
    dc.setBrush(-1);
  }
  const int firstRow = legendAt.top + rowHeight / 2;
  for (int k = 1; k <= K; ++k) {
    const Curve& c = curves[static_cast<std::size_t>(k - 1)];
    const Pen& p = pens[static_cast<std::size_t>(k - 1)];
    const int x0 = legendAt.left + (k - 1) / legendRows * (legendBlock.width + columnGap) + legendText;
    const int rowY = firstRow + 20 * u * ((k - 1) % legendRows);
    dc.setTextColour(p.colour);
    int lx = x0;
    PRINT_R(dc, lx, rowY - h / 2, legends[static_cast<std::size_t>(k - 1)]);
    dc.setPen(p.colour, d.w, c.data ? PenStyle::Solid : p.style);
    if (c.data) {
      PLOT_MARK(dc, x0 + 10 * u, rowY, k + 8);
      continue;
    }
    dc.line(x0 + 10 * u, rowY, x0 + sample, rowY);
    if (d.cmd.Markers) {
      dc.setPen(p.colour, d.w, PenStyle::Solid);
      PLOT_MARK(dc, x0 + (((c.column - 1) % K) * 5 + 15) * u, rowY, k);
    }
  }

  // Sums of squared deviations, a line each: inside the frame the later
  // ones above; below it read down, column after column, and a last line
  // tells how many had no room.
  dc.setTextColour(d.frameColour);
  if (sumsBelow) {
    const bool more = sumsUnder.shown < sumCount;
    for (int s = 1; s <= sumsUnder.shown + (more ? 1 : 0); ++s) {
      const int column = (s - 1) / sumsUnder.rows, row = (s - 1) % sumsUnder.rows;
      int sx = sumsAt.left + column * (sumColumn + columnGap);
      const std::string text = s <= sumsUnder.shown
                                   ? sums[static_cast<std::size_t>(s - 1)]
                                   : "+" + std::to_string(sumCount - sumsUnder.shown) + " more sums, see the report";
      PRINT_L(dc, sx, sumsAt.top + row * strip, Fitted(dc, text, d.right - sx));
    }
  } else {
    for (int s = 1; s <= sumCount; ++s) {
      int sx = sumsAt.left;
      PRINT_L(dc, sx, sumsAt.top + (sumCount - s) * strip, sums[static_cast<std::size_t>(s - 1)]);
    }
  }
  f.NoGraphDrawn = false;
  GraphNoticeShown = false;
  if (std::abs(ZoomBand.EndX - ZoomBand.StartX) > 10) {
    dc.setPen(0, d.w, PenStyle::Dot);
    for (int zx : {ZoomBand.StartX, ZoomBand.EndX}) dc.line(zx, f.PlotBottom, zx, f.PlotTop);
  }
}

}  // namespace

void PLOT_GRAPH(Canvas& dc, float res, int left, int bottom, int right, int top, bool noGraphNo) {
  dc.save();
  dc.clearClip();
  GraphFrame.Shortfall = 0;
  Drawing d{dc, res};
  d.left = left, d.bottom = bottom, d.right = right, d.top = top;
  d.frameColour = Settings.CurveColours[0];
  dc.setTextColour(d.frameColour);
  d.u = std::max(1, static_cast<int>(res * 0.0254f));
  GraphUnit = d.u;
  d.w = CurveStyle.BWPrint ? 1 : d.u;
  dc.setPen(d.frameColour, d.w, PenStyle::Solid);
  const FontSetting& font = Settings.Fonts[GraphicsFont];
  SETDEFAULTFONT(dc, font.Face, font.Size);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  auto& f = GraphFrame;
  const int m25 = static_cast<int>(2.5f * res), m13 = static_cast<int>(1.3f * res);
  f.PlotLeft = left + m25;
  f.PlotRight = right - m25 / 2;
  f.PlotBottom = bottom - m13;
  f.PlotTop = top + m13 + PrintJobState.LineHeight;
  d.cx = (f.PlotLeft + f.PlotRight) / 2;
  d.cy = (f.PlotBottom + f.PlotTop) / 2;
  Draw(d, noGraphNo);
  Buttons(RunParameters.PlotCommandCount);
  dc.restore();

  // What the mouse handling of the page reads.
  PlotFrame = {f.PlotLeft, f.PlotBottom, f.PlotRight, f.PlotTop};
  const auto& g = GraphAxes;
  GraphState.XLog = g.XLogAxis;
  GraphState.YLog = g.YLogAxis;
  GraphState.XMinimum = g.XFrom;
  GraphState.XSpan = g.XSpan;
  GraphState.XLabelFormat = g.XReadoutFormat;
  // The decades of a logarithmic axis; a linear span (which may pass the
  // range of an int) is no decade and is not read as one.
  GraphState.XFirstDecade = g.XLogAxis ? static_cast<int>(g.XSpan) : 0;
  GraphState.XLastDecade = g.XLogAxis ? static_cast<int>(g.XSpan) + g.XDecadeCount : 1;
  GraphState.YMinimum = g.YFrom;
  GraphState.YSpan = g.YSpan;
  GraphState.YFirstDecade = g.YLogAxis ? static_cast<int>(g.YSpan) : 0;
  GraphState.YLastDecade = g.YLogAxis ? static_cast<int>(g.YSpan) + g.YDecadeCount : 1;
}

}  // namespace solvarion::ui
