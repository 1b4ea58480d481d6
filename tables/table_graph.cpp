// Drawing of the table graph on any canvas: header, frame, axes, the
// spline through the rows and their marks, for one or two y columns.
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/splines.h"
#include "graphics/graph_axes.h"
#include "graphics/text_placement.h"
#include "tables/table_graph.h"
#include "tables/table_state.h"

namespace solvarion::ui {

using namespace casetext;

namespace {

constexpr float Root2 = 1.41421354f;

// Text placement at a point that the placement may move.
void PrintC(Canvas& dc, int x, int y, const std::string& text) { PRINT_C(dc, x, y, text); }
void PrintCV(Canvas& dc, int x, int y, const std::string& text) { PRINT_CV(dc, x, y, text); }
void PrintL(Canvas& dc, int x, int y, const std::string& text) { PRINT_L(dc, x, y, text); }
void PrintR(Canvas& dc, int x, int y, const std::string& text) { PRINT_R(dc, x, y, text); }

struct Frame {
  int left, bottom, right, top;
  int width() const { return right - left; }
};

struct XAxisResult {
  double span = 1, from = 0;  // linear: range and left value; log: left exponent
  int decades = 2;
};

// The x axis at YPOS; LABELS: tick labels below, ticks up into the frame.
XAxisResult X_AXIS_TABLE(Canvas& dc, bool xlog, double xmin, double xmax, const Frame& f, int ypos, bool labels,
                         int scroll, double zoom, int u) {
  XAxisResult out;
  auto& g = GraphAxes;
  auto& r = TableRanges;
  const int L = f.left, R = f.right;
  if (!xlog) {
    int nsub = 1;
    LISCAL(xmin, xmax, r.XFullLow, r.XFullHigh, r.XFullStep, nsub);
    ExtendScale(xmin, xmax, r.XFullLow, r.XFullHigh, r.XFullStep);
    r.XFullSpan = r.XFullHigh - r.XFullLow;
    g.XFullLow = r.XFullLow;
    g.XFullHigh = r.XFullHigh;
    g.XFullSpan = r.XFullSpan;
    g.XFullStep = r.XFullStep;
    const double base = xmin < 0 ? r.XFullLow : 0.0;
    g.XBase = base;
    out.span = r.XFullSpan / zoom;
    out.from = base + scroll * r.XFullSpan / 1000.0;
    const double s = RoundedTickStep(r.XFullStep / zoom, nsub);
    const float sf = static_cast<float>(s);
    if (sf > 0.1f && sf <= 99.999f) {
      g.XLabelFormat = xmin < -s ? "(f6.1)" : "(f5.1)";
      g.XReadoutFormat = xmin < -s ? "(f7.2)" : "(f6.2)";
    } else if (sf > 99.999f && sf <= 999.999f) {
      g.XLabelFormat = xmin < -s ? "(f7.1)" : "(f6.1)";
      g.XReadoutFormat = "(f7.2)";
    } else {
      const std::string a = Fmt("(ES12.5)", {out.from > out.span ? out.from + s : out.span - s});
      const std::string b = Fmt("(ES12.5)", {out.from > out.span ? out.from : out.span});
      int k = 8;
      for (int i = 0; i < 7; ++i)
        if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
          k = i + 1;
          break;
        }
      if (k <= 3) {
        g.XLabelFormat = "(es8.1)";
        g.XReadoutFormat = "(es9.2)";
      } else {
        g.XLabelFormat = "(es" + std::to_string(k + 5) + "." + std::to_string(k - 2) + ")";
        g.XReadoutFormat = "(es" + std::to_string(k + 6) + "." + std::to_string(k - 1) + ")";
      }
    }
    double t = base;
    int lastEnd = 1;
    bool labelled = false;
    while (t - out.from <= out.span + s / 2) {
      if (std::fabs(t) < s / 100) {
        t = 0;
        lastEnd = 0;
      }
      const long i = static_cast<long>(std::fabs(t) / (s / nsub));
      const int length = i % 10 == 0 ? 8 * u : i % 5 == 0 ? 6 * u : 3 * u;
      const int x = static_cast<int>(L + (t - out.from) / out.span * (R - L));
      if (x > R) break;
      if (x >= L) {
        if (L < x && x < R) dc.line(x, ypos, x, labels ? ypos - length : ypos + length);
        if (labels) {
          // A label centred on its tick; the next one only with a digit's
          // room between them ("304.0306.0" reads as one number).
          const std::string text = LabelText(g.XLabelFormat, t);
          const int width = dc.textExtent(text).x;
          if (labelled ? x - width / 2 >= lastEnd + dc.textExtent("0").x : x > lastEnd) {
            PrintC(dc, x, ypos + 14 * u, text);
            lastEnd = x + width - width / 2;
            labelled = true;
          }
        }
      }
      t += s;
    }
    return out;
  }
  const int first = static_cast<int>(std::round(std::log10(std::max(xmin, 1e-20)) + 0.5)) - 1;
  const int last = std::min(static_cast<int>(std::round(std::log10(std::max(xmax, 1e-20)) + 0.5)), 308);
  const int count = std::clamp(last - first, 2, 8);
  out.decades = count;
  out.span = last - count;
  out.from = 0;
  g.XFirstDecade = first;
  g.XLastDecade = last;
  g.XDecadeCount = count;
  g.XReadoutFormat = "(es9.2)";
  const int every = DecadeLabelEvery(dc, static_cast<int>(out.span), count, R - L, u);
  for (int i = 0; i <= count; ++i) {
    const int x = static_cast<int>(L + static_cast<double>(i) / count * (R - L));
    if (i > 0 && i < count) dc.line(x, ypos, x, labels ? ypos - 8 * u : ypos + 8 * u);
    if (labels && i % every == 0) PrintC(dc, x, ypos + 14 * u, DecadeLabel(static_cast<int>(out.span) + i));
    if (i < count) {
      for (int j = 2; j <= 9; ++j) {
        const int xm = static_cast<int>(L + (std::log10(j) + i) / count * (R - L));
        const int length = (j == 2 || j == 5) ? 6 * u : 3 * u;
        dc.line(xm, ypos, xm, labels ? ypos - length : ypos + length);
      }
    }
  }
  return out;
}

// A linear y axis at XPOS; RIGHTSIDE: ticks point left; LABELS: tick labels.
void Y_AXIS_TABLE(Canvas& dc, double ymin, double ymax, int xpos, const Frame& f, bool rightSide, bool labels,
                  double& yspan, double& yfrom, int u) {
  double nlo = 0, nhi = 0, s = 1;
  int nsub = 1;
  LISCAL(ymin, ymax, nlo, nhi, s, nsub);
  ExtendScale(ymin, ymax, nlo, nhi, s);
  yspan = nhi - nlo;
  yfrom = ymin < 0 ? nlo : 0.0;
  const float span = static_cast<float>(yspan);
  const char* format = (span > 1.0f && span < 99.99f) ? "(F5.1)" : (span > 100.0f && span < 999.99f) ? "(F6.1)" : "(ES8.1)";
  int gap = 30 * u, lastY = 0;
  bool labelled = false;
  for (double t = yfrom;; t += s) {
    int length = 8 * u;
    if (std::fabs(t) < s / 100) {
      t = 0;
      length = 14 * u;
    }
    const int y = static_cast<int>(f.bottom + (t - yfrom) / yspan * (f.top - f.bottom));
    if (y < f.top) break;
    if (f.top < y && y < f.bottom) dc.line(xpos, y, rightSide ? xpos - length : xpos + length, y);
    if (labels && std::abs(y - lastY) > gap) {
      const std::string text = LabelText(format, t);
      if (rightSide) PrintL(dc, xpos + 5 * u, y - 10 * u, text);
      else PrintR(dc, xpos - 5 * u, y - 10 * u, text);
      if (labelled) gap = std::abs(y - lastY) - 10 * u;
      labelled = true;
      lastY = y;
    }
  }
}

std::string DateStamp() {
  static const char* months[] = {"-jan-", "-feb-", "-mar-", "-apr-", "-may-", "-jun-",
                                 "-jul-", "-aug-", "-sep-", "-oct-", "-nov-", "-dec-"};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%s%04d %02d:%02d ", tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min);
  return buf;
}

int PageInt(int id, int kind) {
  int v = 0;
  DLGREADINT(DialogTable[140], id, v, kind);
  return v;
}

// The zoom factor of the page's zoom slider.
double PageZoom() { return std::pow(Root2, static_cast<float>(PageInt(1263, dlg_position))); }

// What one drawing knows once the pen is set and the frame laid out.
struct TableLayout {
  float res = 40;
  int top = 0, right = 0;  // the box drawn into
  int u = 1, frameColour = 0, lineHeight = 0, mb = 0;
  bool xlog = false, haveTable = false, second = false;
  TableTitles titles;
  Frame f{};
  int cx = 0, cy = 0, w = 1;
};

// The axes as drawn: x's span and origin, the first y column's.
struct TableAxes {
  XAxisResult xa;
  double yspan = 1, yfrom = 0;
};

// The pixel of an x and a y value in the frame, on the x axis drawn.
struct TablePixels {
  const Frame& f;
  int w;
  bool xlog;
  const XAxisResult& xa;
  int x(double v) const {
    if (xlog) return static_cast<int>(f.left + w * (std::log10(std::max(v, 1e-20)) - xa.span) / xa.decades);
    return static_cast<int>(f.left + w * (v - xa.from) / xa.span);
  }
  // A value far off (or none, for rows whose x fall back) is kept within
  // reach of the frame; the clip cuts what remains.
  int y(double v, double from, double span) const {
    const double p = f.bottom + (f.top - f.bottom) * (v - from) / span;
    return static_cast<int>(std::isfinite(p) ? std::clamp(p, -1.0e6, 1.0e6) : 1.0e6);
  }
};

// The axis kind, the unit, pen and font, the table chosen and the frame
// that its number of y columns gives.
TableLayout SetUpTableGraph(Canvas& dc, float res, int left, int bottom, int right, int top) {
  TableLayout l;
  l.res = res;
  l.top = top;
  l.right = right;
  DLGREADLOGICAL(DialogTable[140], 1463, l.xlog);
  TableXLogAxis = l.xlog;
  GraphState.XLog = l.xlog;
  GraphAxes.XLogAxis = l.xlog;
  l.frameColour = Settings.CurveColours[0];
  l.u = std::max(1, static_cast<int>(res * 0.0254f));
  GraphUnit = l.u;
  dc.setTextColour(l.frameColour);
  dc.setPen(l.frameColour, l.u, PenStyle::Solid);
  SETDEFAULTFONT(dc, Settings.Fonts[GraphicsFont].Face, Settings.Fonts[GraphicsFont].Size);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  l.lineHeight = PrintJobState.LineHeight;
  const int ml = static_cast<int>(2.5f * res);
  l.mb = static_cast<int>(1.3f * res);

  l.haveTable = CurrentTable >= 1 && CurrentTable <= TableCount;
  std::string selected;
  if (l.haveTable) DLGREADTEXT(DialogTable[140], 1499, selected, CurrentTable + 1);
  if (l.haveTable && IsBlank(selected)) selected = TableHeader(CurrentTable);
  l.titles = TableTitlesOf(selected);
  l.second = l.haveTable && l.titles.SecondY;

  l.f = {left + ml, bottom - l.mb, l.second ? right - ml : right - ml / 2, top + l.mb + l.lineHeight};
  PlotFrame = {l.f.left, l.f.bottom, l.f.right, l.f.top};
  l.cx = (l.f.left + l.f.right) / 2;
  l.cy = (l.f.bottom + l.f.top) / 2;
  l.w = std::max(1, l.f.width());
  return l;
}

void NoTableData(Canvas& dc, const TableLayout& l) {
  PrintC(dc, l.cx, static_cast<int>(l.cy - l.res / 2), "No table data available");
}

// Reads the current table's rows when they are not the rows held; false:
// nothing to draw (a row the run refuses, or no rows).
bool LoadTableRows(const TableLayout& l) {
  if (DrawnTable != CurrentTable || DrawnTableVersion != TableStoreVersion) {
    DrawnTable = CurrentTable;
    DrawnTableVersion = TableStoreVersion;
    std::string refused;
    if (!ReadTableGraphRows(CurrentTable, l.second, &refused)) {
      // The row named as the run names it.
      WARN("Draw_Table - error reading table\rTABLE ERROR: BAD RECORD: " + Trimmed(refused));
      return false;  // nothing of a table the run refuses
    }
    TableYRanges(l.xlog, l.w, PageZoom(), l.second);
    if (TableRanges.TableXOrigin > 0) AUTO_XSCALE_TABLE();
  }
  return TableGraphData.Usable && TableGraphData.TableGraphPoints != 0;
}

// The case name, date and first identification line, the table's name and
// the axis titles.
void DrawTableHeader(Canvas& dc, const TableLayout& l) {
  const int hy = l.top + 4 * l.u + l.mb / 2;
  std::string title = "unnamed";
  if (RunParameters.IdentificationLineCount > 0 && IdentificationLines.allocated() && IdentificationLines.size() >= 1)
    title = Left(IdentificationLines(1), 100);
  const std::string stamp = Trimmed(CaseName) + " " + Trimmed(TableDateStamp());
  if (!IsBlank(title)) {
    PrintC(dc, l.cx, hy - l.lineHeight + 4, stamp);
    PrintC(dc, l.cx, hy + 4, Trimmed(title));
  } else {
    PrintC(dc, l.cx, hy + 4, stamp);
  }
  PrintC(dc, l.cx, hy + l.lineHeight + 4, "Table " + l.titles.T);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 90);
  PrintCV(dc, static_cast<int>(l.f.left - 2 * l.res), l.cy, l.titles.YTitle);
  if (l.second) PrintCV(dc, static_cast<int>(l.right - 0.5 * l.res), l.cy, l.titles.Y2Title);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  PrintC(dc, l.cx, l.f.bottom + 36 * l.u, l.titles.XTitle);
}

// The frame, both x axes and the first column's y axis (on both sides when
// it is the only one); the page's range fields and the readout's scale.
TableAxes DrawTableFrameAndAxes(Canvas& dc, const TableLayout& l) {
  auto& r = TableRanges;
  const Frame& f = l.f;
  const int scroll = PageInt(1262, dlg_position);
  const double zoom = PageZoom();
  dc.setBrush(-1);
  dc.rectangle(f.left, f.top - 1, f.right + 1, f.bottom + 1);
  TableAxes a;
  a.xa = X_AXIS_TABLE(dc, l.xlog, r.TableXFirst, r.TableXLast, f, f.bottom, true, scroll, zoom, l.u);
  X_AXIS_TABLE(dc, l.xlog, r.TableXFirst, r.TableXLast, f, f.top, false, scroll, zoom, l.u);
  const XAxisResult& xa = a.xa;
  double xEnd = 0;
  if (!l.xlog) {
    r.TableXOrigin = xa.from;
    xEnd = xa.from + xa.span;
  } else {
    r.TableXOrigin = xa.span;
    xEnd = xa.span + xa.decades;
  }
  GraphAxes.XFrom = xa.from;
  GraphAxes.XSpan = xa.span;
  GraphState.XLabelFormat = GraphAxes.XLabelFormat;
  GraphState.XMinimum = l.xlog ? xa.span : xa.from;
  GraphState.XSpan = l.xlog ? xa.decades : xa.span;
  // Decades only on a logarithmic axis: a linear span may pass the range of an int.
  GraphState.XFirstDecade = l.xlog ? static_cast<int>(xa.span) : 0;
  GraphState.XLastDecade = l.xlog ? static_cast<int>(xa.span) + xa.decades : 1;
  for (int id : {1467, 1468}) DLGPUTLOGICAL(DialogTable[140], id, l.xlog, dlg_visible);
  DLGSETREAL8E(DialogTable[140], 1267, "(es13.5)", r.TableXOrigin);
  DLGSETREAL8E(DialogTable[140], 1266, "(es13.5)", xEnd);
  Y_AXIS_TABLE(dc, r.TableY1Low, r.TableY1High, f.left, f, false, true, a.yspan, a.yfrom, l.u);
  if (!l.second) Y_AXIS_TABLE(dc, r.TableY1Low, r.TableY1High, f.right, f, true, false, a.yspan, a.yfrom, l.u);
  GraphState.TableYMinimum = a.yfrom;
  GraphState.TableYSpan = a.yspan;
  return a;
}

// One y column's spline through the held rows, two pixels a step.
void DrawTableSpline(Canvas& dc, const TableLayout& l, const TablePixels& px, const Array1<double>& y,
                     const Array1<double>& b, const Array1<double>& c, const Array1<double>& dd, double from,
                     double span) {
  const auto& d = TableGraphData;
  const int n = d.TableGraphPoints;
  if (n < 2) return;
  const Frame& f = l.f;
  const XAxisResult& xa = px.xa;
  std::vector<CanvasPoint> line;
  SplineCursor cursor;
  const int start = l.xlog ? f.left : std::max(f.left, px.x(TableRanges.TableXFirst));
  const int columns = l.xlog ? (l.w + 2) / 2 : (f.right - start + 2) / 2;
  int step = 1;  // the next pair of rows that may share an x
  for (int i = 0; i < columns; ++i) {
    const int p = start + 2 * i;
    const double x = l.xlog ? std::pow(10.0, xa.span + static_cast<double>(p - f.left) / l.w * xa.decades)
                            : xa.from + (p - f.left) * xa.span / l.w;
    if (l.xlog && x < d.X(1)) continue;
    if (x > (l.xlog ? d.X(n) : TableRanges.TableXLast)) break;
    // At a repeated x the curve steps from the one row to the other.
    for (; step < n && d.X(step) <= x; ++step)
      if (d.X(step + 1) <= d.X(step) && !line.empty() && !(l.xlog && d.X(step) <= 0)) {
        line.push_back({px.x(d.X(step)), px.y(y(step), from, span)});
        line.push_back({px.x(d.X(step + 1)), px.y(y(step + 1), from, span)});
      }
    line.push_back({p, px.y(SEVAL(n, x, d.X, y, b, c, dd, cursor), from, span)});
  }
  if (!line.empty() && px.x(d.X(n)) >= line.back().x) line.push_back({px.x(d.X(n)), px.y(y(n), from, span)});
  if (line.size() >= 2) dc.polyline(line);
}

// One y column's mark at each row within the frame's x range.
void DrawTableMarks(Canvas& dc, const TableLayout& l, const TablePixels& px, const Array1<double>& y, double from,
                    double span, int mark) {
  const auto& d = TableGraphData;
  const int n = d.TableGraphPoints;
  // A mark on the very pixel of the mark before it would draw the same
  // pixels again (a long table has many rows to a pixel).
  CanvasPoint last{INT_MIN, INT_MIN};
  for (int i = 1; i <= n; ++i) {
    // A row at x <= 0 has no place on a logarithmic axis.
    if (l.xlog && d.X(i) <= 0) continue;
    const int x = px.x(d.X(i));
    if (x < l.f.left) continue;
    if (x > l.f.right) break;
    const CanvasPoint at{x, px.y(y(i), from, span)};
    if (at.x == last.x && at.y == last.y) continue;
    PLOT_MARK(dc, at.x, at.y, mark);
    last = at;
  }
}

// Curve and marks of each y column, the second with its own axis and
// colour. They stay inside the frame: zoomed in, the closing segment and
// the marks at the edges would run over the axes and the header.
void DrawTableColumns(Canvas& dc, const TableLayout& l, const TableAxes& a) {
  auto& d = TableGraphData;
  const TablePixels px{l.f, l.w, l.xlog, a.xa};
  auto inFrame = [&](const Array1<double>& y, const Array1<double>& b, const Array1<double>& c,
                     const Array1<double>& dd, double from, double span, int mark) {
    dc.save();
    dc.setClip({l.f.left, l.f.top, l.f.right + 1, l.f.bottom + 1});
    DrawTableSpline(dc, l, px, y, b, c, dd, from, span);
    DrawTableMarks(dc, l, px, y, from, span, mark);
    dc.restore();
  };
  inFrame(d.Y1, d.B1, d.C1, d.D1, a.yfrom, a.yspan, 1);
  if (l.second) {
    const int colour = Settings.CurveColours[3];
    dc.setPen(colour, l.u, PenStyle::Solid);
    dc.setTextColour(colour);
    double y2span = 1, y2from = 0;
    Y_AXIS_TABLE(dc, TableRanges.TableY2Low, TableRanges.TableY2High, l.f.right, l.f, true, true, y2span, y2from,
                 l.u);
    inFrame(d.Y2, d.B2, d.C2, d.D2, y2from, y2span, 3);
    dc.setTextColour(l.frameColour);
  }
}

// The dotted lines at the ends of the band the mouse drags.
void DrawZoomMarkers(Canvas& dc, const TableLayout& l) {
  if (std::abs(ZoomBand.EndX - ZoomBand.StartX) > 10) {
    dc.setPen(0, l.u, PenStyle::Dot);
    dc.line(ZoomBand.StartX, l.f.bottom, ZoomBand.StartX, l.f.top);
    dc.line(ZoomBand.EndX, l.f.bottom, ZoomBand.EndX, l.f.top);
  }
  dc.setPen(l.frameColour, l.u, PenStyle::Solid);
}

}  // namespace

std::function<std::string()> TableDateStamp = DateStamp;

void PLOT_TABLE(Canvas& dc, float res, int left, int bottom, int right, int top, bool) {
  // Nothing leaves the picture, on any device.
  dc.save();
  dc.setClip({left + 1, top + 1, right - 1, bottom});
  struct Restore {
    Canvas& dc;
    ~Restore() { dc.restore(); }
  } restore{dc};
  const TableLayout l = SetUpTableGraph(dc, res, left, bottom, right, top);
  if (!l.haveTable || !LoadTableRows(l)) {
    NoTableData(dc, l);
    return;
  }
  DrawTableHeader(dc, l);
  const TableAxes axes = DrawTableFrameAndAxes(dc, l);
  DrawTableColumns(dc, l, axes);
  DrawZoomMarkers(dc, l);
}

void AUTO_XSCALE_TABLE() {
  int level = 0, width = 1000, position = 0;
  if (!AutoXScale(TableXLogAxis, level, width, position)) return;
  DialogObject& page = DialogTable[140];
  DLGPUTINT(page, 1262, width, dlg_pagestep);
  DLGPUTINT(page, 1262, std::clamp(position, 0, 1000), dlg_position);
  DLGPUTINT(page, 1263, std::clamp(level, 0, 16), dlg_position);
}

void DRAW_TABLE(Canvas& dc, QWidget* window, int) {
  if (!window) return;
  const QRect r = window->rect();
  // Light grey inside a one-pixel margin.
  dc.save();
  dc.setPen(0, 0, PenStyle::None);
  dc.setBrush(0xC0C0C0);
  dc.rectangle(r.left() + 1, r.top() + 1, r.right(), r.bottom());
  dc.restore();
  PLOT_TABLE(dc, 40.0f, r.left(), r.bottom(), r.right(), r.top(), false);
}

}  // namespace solvarion::ui
