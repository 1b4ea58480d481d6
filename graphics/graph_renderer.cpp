// The graph renderer: a graph is drawn in named steps, each on the canvas:
// the command read (its x, its curves, their ranges and pens), the texts
// beside the frame measured and placed, the header and titles, the frame
// and axes, the curves and points, the legend and the sums; a notice takes
// the graph's place when there is nothing to draw.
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
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "case/utf8_text.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "engine/base/text_routines.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

CurveStyleOptions CurveStyle;
GraphFrameRecord GraphFrame;

namespace graph {

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// TEXT cut to WIDTH device units, its end marked "...", when it is wider:
// the header lines centred over the graph stay inside its box.
std::string Fitted(Canvas& dc, const std::string& text, int width) {
  if (dc.textExtent(text).x <= width) return text;
  std::string t = text;
  while (!t.empty() && dc.textExtent(t + "...").x > width) t.pop_back();
  return t + "...";
}

namespace {

constexpr int White = 0xFFFFFF;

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

// The command shown, read into D.cmd; false when there is none (a notice
// says so when the case has no commands).
bool ReadCommand(Drawing& d) {
  const int plots = RunParameters.PlotCommandCount;
  if (plots < 1 || !PlotCommandList.allocated()) {
    return Message(d, "No graphics defined",
                   "Setup a graphic page using the [ New plot ] button on the Graphic Setup");
  }
  if (CurrentPlot < 1) return false;
  // A command number left beyond the list (commands deleted) shows the first.
  d.plot = CurrentPlot > std::min(plots, PlotCommandList.ubound()) ? 1 : CurrentPlot;
  // Previous and Next follow the command shown, also when a message takes
  // the graph's place (an unknown x name, no data): the user can always
  // step away from it.
  DialogObject& main = MainDialog();
  DLGPUTLOGICAL(main, 1537, true, dlg_enabled);
  DLGPUTLOGICAL(main, 1152, d.plot > 1, dlg_enabled);
  DLGPUTLOGICAL(main, 1153, d.plot < plots, dlg_enabled);
  std::string line = PlotCommandList(d.plot);
  bool undefined = false;
  PLOT2XY_LIST(line, d.cmd, undefined);
  GraphAxes.XLogAxis = d.cmd.LogX;
  GraphAxes.YLogAxis = d.cmd.LogY;
  return true;
}

// The x variable: a data column, time or a plot expression of the run's
// results, and the x title; false after a notice.
bool ReadX(Drawing& d) {
  const std::string line = PlotCommandList(d.plot);
  d.xName = Trimmed(d.cmd.PlotNames[0]);
  const std::string& xName = d.xName;
  d.n = LastRow();
  d.results = !RunActive && d.n >= 0 && RunParameters.PELineCount > 0;
  if (StartsWith(xName, "DF")) {
    d.xIsData = true;
    if (!ParseDataFileName(xName, d.xFile, d.xColumn)) return NoData(d);
    if (d.xColumn == 0) d.xColumn = 1;
    if (!DataColumnUsable(d.xFile, d.xColumn)) return NoDataColumn(d, xName, d.xFile, d.xColumn);
    if (!LoadForDrawing(d.xFile)) return NoData(d);
    d.xTitle = xName;
    return true;
  }
  if (!d.results) return NoResults(d);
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
  d.xTitle = "Time (sec)";
  if (!d.xIsTime) {
    const std::string key = xName + ":";
    for (int k = 1; k <= PlotExpressionCount && k <= PlotExpressionList.ubound(); ++k)
      if (StartsWith(PlotExpressionList(k), key)) d.xTitle = Trimmed(PlotExpressionList(k));
  }
  return true;
}

// The curves: names up to the first that is neither a data column nor a
// plot expression; each is checked before anything reads it. A plot
// expression has no x values on a page whose x is a data column: it is left
// out (range, curve and legend) and named once under the graph. False after
// a notice.
bool ReadCurves(Drawing& d) {
  for (int k = 1; k <= 8; ++k) {
    const std::string name = Trimmed(d.cmd.PlotNames[static_cast<std::size_t>(k)]);
    Curve c{name};
    if (StartsWith(name, "DF")) {
      c.data = true;
      if (!ParseDataFileName(name, c.file, c.column)) return NoData(d);
      if (c.column == 0) c.column = 2;
      if (!DataColumnUsable(c.file, c.column)) return NoDataColumn(d, name, c.file, c.column);
      d.anyData = true;
    } else if (StartsWith(name, "PE") && d.xIsData) {
      d.skipped.push_back(name);
      continue;
    } else if (StartsWith(name, "PE")) {
      if (!d.results) return NoResults(d);
      c.column = TableColumn(name);
      // A missing column, or one computed from another expression than the
      // one the legend would name.
      if (c.column < 1 || PlotExpressionChangedSinceRun(name)) return SetupChanged(d);
      d.anyPE = true;
    } else {
      break;
    }
    d.curves.push_back(c);
  }
  if (d.curves.empty()) return NoData(d);
  return true;
}

// The x range, and the y range over every curve; false after a notice.
bool Ranges(Drawing& d) {
  double& xmin = d.xmin;
  double& xmax = d.xmax;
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

  bool yAny = false;
  for (const Curve& c : d.curves) {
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
    d.ymin = yAny ? std::min(d.ymin, lo) : lo;
    d.ymax = yAny ? std::max(d.ymax, hi) : hi;
    yAny = true;
  }
  if (!yAny) return NoData(d);
  if (!d.cmd.LogY) GiveExtent(d.ymin, d.ymax);
  return true;
}

// The page's scroll and zoom, and the pens: each curve in the pen of its
// number, a data curve directly after a plot-expression curve in that
// curve's pen; a single curve in the frame's.
void ScaleAndPens(Drawing& d) {
  d.lh = PrintJobState.LineHeight;
  d.h = d.dc.textExtent("ABC").y;
  DialogObject& page = DialogTable[112];
  int slider = 0;
  DLGREADINT(page, 1262, d.scroll, dlg_position);
  DLGREADINT(page, 1263, slider, dlg_position);
  d.zoom = std::pow(static_cast<double>(1.4142135f), slider);
  const int K = d.curveCount();
  Pen pen{d.frameColour, PenStyle::Solid};
  for (int k = 1; k <= K; ++k) {
    const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
    const bool follows = c.data && k > 1 && !d.curves[static_cast<std::size_t>(k - 2)].data;
    if (K > 1 && !follows)
      pen = {Settings.CurveColours[static_cast<std::size_t>(k)],
             StyleOf(Settings.CurveLineTypes[static_cast<std::size_t>(k)])};
    d.pens.push_back(pen);
  }
}

// The header (source and date, the case's title, the command) and the
// titles of the axes.
void Header(Drawing& d) {
  Canvas& dc = d.dc;
  const auto& f = GraphFrame;
  const int lh = d.lh, K = d.curveCount();
  const int hy = d.top + static_cast<int>(1.3f * d.res) / 2 + 4 * d.u;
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
  PRINT_C(dc, x, y, Fitted(dc, Trimmed(PlotCommandList(d.plot)), boxWidth));
  SELECTRELATIVEFONT(dc, 0.0f, "N", 90);
  const std::string yTitle = K == 1 ? d.curves[0].name
                             : d.anyData && d.anyPE ? "Plot expression / Data"
                             : d.anyPE              ? "Plot expression"
                                                    : "Data";
  x = static_cast<int>(f.PlotLeft - 2 * d.res), y = d.cy;
  PRINT_CV(dc, x, y, yTitle);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  x = d.cx, y = f.PlotBottom + 36 * d.u;
  PRINT_C(dc, x, y, d.xTitle);
}

// The frame on its white ground, and the axes.
void FrameAndAxes(Drawing& d) {
  const auto& f = GraphFrame;
  d.dc.setBrush(White);
  d.dc.rectangle(f.PlotLeft, f.PlotTop - 1, f.PlotRight + 1, f.PlotBottom + 1);
  d.dc.setBrush(-1);
  DrawAxes(d.dc, d);
}

// The page's scroll bar and the fields of the x window's ends.
void PageFields(const Drawing& d) {
  DialogObject& page = DialogTable[112];
  if (!d.cmd.LogX && !d.cmd.Uniscale) {
    // The bar moves the window over the scale and stops at its end.
    int pageStep = 1000;
    DLGREADINT(page, 1262, pageStep, dlg_pagestep);
    PutScrollWindow(page, 1262, 1000, pageStep, d.scroll);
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
}

// The band a zoom by the mouse is choosing.
void ZoomBandLines(Drawing& d) {
  const auto& f = GraphFrame;
  if (std::abs(ZoomBand.EndX - ZoomBand.StartX) > 10) {
    d.dc.setPen(0, d.w, PenStyle::Dot);
    for (int zx : {ZoomBand.StartX, ZoomBand.EndX}) d.dc.line(zx, f.PlotBottom, zx, f.PlotTop);
  }
}

// Everything after the set-up, step by step; a step that puts a notice in
// the graph's place ends the drawing.
void Draw(Drawing& d, bool noGraphNo) {
  if (!ReadCommand(d) || !ReadX(d) || !ReadCurves(d) || !Ranges(d)) return;
  ScaleAndPens(d);
  const GraphTexts texts = MeasureTexts(d);
  TextPlaces places;
  if (!PlaceTexts(d, texts, places)) return;
  Header(d);
  FrameAndAxes(d);
  DrawNote(d, texts);
  PageFields(d);
  // Graph number, and from here on only the frame is drawn into.
  auto& f = GraphFrame;
  if (RunParameters.PlotCommandCount > 1 && !noGraphNo) {
    int gx = d.right - d.h;
    PRINT_R(d.dc, gx, d.top, "Graph " + std::to_string(d.plot));
  }
  d.dc.setClip({f.PlotLeft, f.PlotTop, f.PlotRight + 1, f.PlotBottom + 1});
  if (!DrawCurves(d.dc, d)) return;
  d.dc.clearClip();
  DrawLegend(d, texts, places);
  DrawSums(d, texts, places);
  f.NoGraphDrawn = false;
  GraphNoticeShown = false;
  ZoomBandLines(d);
}

}  // namespace
}  // namespace graph

void PLOT_GRAPH(Canvas& dc, float res, int left, int bottom, int right, int top, bool noGraphNo) {
  dc.save();
  dc.clearClip();
  GraphFrame.Shortfall = 0;
  graph::Drawing d{dc, res};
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
  graph::Draw(d, noGraphNo);
  graph::Buttons(RunParameters.PlotCommandCount);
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
