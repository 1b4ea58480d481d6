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

}  // namespace

std::function<std::string()> TableDateStamp = DateStamp;

void PLOT_TABLE(Canvas& dc, float res, int left, int bottom, int right, int top, bool) {
  auto& r = TableRanges;
  auto& d = TableGraphData;
  // 1. Set-up. Nothing leaves the picture, on any device.
  dc.save();
  dc.setClip({left + 1, top + 1, right - 1, bottom});
  struct Restore {
    Canvas& dc;
    ~Restore() { dc.restore(); }
  } restore{dc};
  bool xlog = false;
  DLGREADLOGICAL(DialogTable[140], 1463, xlog);
  TableXLogAxis = xlog;
  GraphState.XLog = xlog;
  GraphAxes.XLogAxis = xlog;
  double zoom = std::pow(Root2, static_cast<float>(PageInt(1263, dlg_position)));
  const int frameColour = Settings.CurveColours[0];
  const int u = std::max(1, static_cast<int>(res * 0.0254f));
  GraphUnit = u;
  dc.setTextColour(frameColour);
  dc.setPen(frameColour, u, PenStyle::Solid);
  SETDEFAULTFONT(dc, Settings.Fonts[GraphicsFont].Face, Settings.Fonts[GraphicsFont].Size);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  const int lineHeight = PrintJobState.LineHeight;
  const int ml = static_cast<int>(2.5f * res), mb = static_cast<int>(1.3f * res);

  // 3. Table type.
  const bool haveTable = CurrentTable >= 1 && CurrentTable <= TableCount;
  std::string selected;
  if (haveTable) DLGREADTEXT(DialogTable[140], 1499, selected, CurrentTable + 1);
  if (haveTable && IsBlank(selected)) selected = TableHeader(CurrentTable);
  const TableTitles titles = TableTitlesOf(selected);
  const bool second = haveTable && titles.SecondY;

  Frame f{left + ml, bottom - mb, second ? right - ml : right - ml / 2, top + mb + lineHeight};
  PlotFrame = {f.left, f.bottom, f.right, f.top};
  const int cx = (f.left + f.right) / 2, cy = (f.bottom + f.top) / 2;
  const int w = std::max(1, f.width());

  // 2. No table, or a table without rows.
  auto message = [&](const std::string& text) {
    PrintC(dc, cx, static_cast<int>(cy - res / 2), text);
  };
  if (!haveTable) {
    message("No table data available");
    return;
  }

  // 4. Loading.
  if (DrawnTable != CurrentTable || DrawnTableVersion != TableStoreVersion) {
    DrawnTable = CurrentTable;
    DrawnTableVersion = TableStoreVersion;
    std::string refused;
    if (!ReadTableGraphRows(CurrentTable, second, &refused)) {
      // The row named as the run names it.
      WARN("Draw_Table - error reading table\rTABLE ERROR: BAD RECORD: " + Trimmed(refused));
      message("No table data available");  // nothing of a table the run refuses
      return;
    }
    TableYRanges(xlog, w, zoom, second);
    if (r.TableXOrigin > 0) AUTO_XSCALE_TABLE();
  }
  if (!d.Usable || d.TableGraphPoints == 0) {
    message("No table data available");
    return;
  }
  const int n = d.TableGraphPoints;

  // 5. Header and titles.
  const int hy = top + 4 * u + mb / 2;
  std::string title = "unnamed";
  if (RunParameters.IdentificationLineCount > 0 && IdentificationLines.allocated() && IdentificationLines.size() >= 1)
    title = Left(IdentificationLines(1), 100);
  const std::string stamp = Trimmed(CaseName) + " " + Trimmed(TableDateStamp());
  if (!IsBlank(title)) {
    PrintC(dc, cx, hy - lineHeight + 4, stamp);
    PrintC(dc, cx, hy + 4, Trimmed(title));
  } else {
    PrintC(dc, cx, hy + 4, stamp);
  }
  PrintC(dc, cx, hy + lineHeight + 4, "Table " + titles.T);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 90);
  PrintCV(dc, static_cast<int>(f.left - 2 * res), cy, titles.YTitle);
  if (second) PrintCV(dc, static_cast<int>(right - 0.5 * res), cy, titles.Y2Title);
  SELECTRELATIVEFONT(dc, 0.0f, "N", 0);
  PrintC(dc, cx, f.bottom + 36 * u, titles.XTitle);

  // 6. Frame and axes.
  const int scroll = PageInt(1262, dlg_position);
  zoom = std::pow(Root2, static_cast<float>(PageInt(1263, dlg_position)));
  dc.setBrush(-1);
  dc.rectangle(f.left, f.top - 1, f.right + 1, f.bottom + 1);
  const XAxisResult xa = X_AXIS_TABLE(dc, xlog, r.TableXFirst, r.TableXLast, f, f.bottom, true, scroll, zoom, u);
  X_AXIS_TABLE(dc, xlog, r.TableXFirst, r.TableXLast, f, f.top, false, scroll, zoom, u);
  double xEnd = 0;
  if (!xlog) {
    r.TableXOrigin = xa.from;
    xEnd = xa.from + xa.span;
  } else {
    r.TableXOrigin = xa.span;
    xEnd = xa.span + xa.decades;
  }
  GraphAxes.XFrom = xa.from;
  GraphAxes.XSpan = xa.span;
  GraphState.XLabelFormat = GraphAxes.XLabelFormat;
  GraphState.XMinimum = xlog ? xa.span : xa.from;
  GraphState.XSpan = xlog ? xa.decades : xa.span;
  // Decades only on a logarithmic axis: a linear span may pass the range of an int.
  GraphState.XFirstDecade = xlog ? static_cast<int>(xa.span) : 0;
  GraphState.XLastDecade = xlog ? static_cast<int>(xa.span) + xa.decades : 1;
  for (int id : {1467, 1468}) DLGPUTLOGICAL(DialogTable[140], id, xlog, dlg_visible);
  DLGSETREAL8E(DialogTable[140], 1267, "(es13.5)", r.TableXOrigin);
  DLGSETREAL8E(DialogTable[140], 1266, "(es13.5)", xEnd);
  double yspan = 1, yfrom = 0, y2span = 1, y2from = 0;
  Y_AXIS_TABLE(dc, r.TableY1Low, r.TableY1High, f.left, f, false, true, yspan, yfrom, u);
  if (!second) Y_AXIS_TABLE(dc, r.TableY1Low, r.TableY1High, f.right, f, true, false, yspan, yfrom, u);
  GraphState.TableYMinimum = yfrom;
  GraphState.TableYSpan = yspan;

  // 7. Pixel positions.
  auto px = [&](double x) {
    if (xlog) return static_cast<int>(f.left + w * (std::log10(std::max(x, 1e-20)) - xa.span) / xa.decades);
    return static_cast<int>(f.left + w * (x - xa.from) / xa.span);
  };
  // A value far off (or none, for rows whose x fall back) is kept within
  // reach of the frame; the clip cuts what remains.
  auto py = [&](double y, double from, double span) {
    const double p = f.bottom + (f.top - f.bottom) * (y - from) / span;
    return static_cast<int>(std::isfinite(p) ? std::clamp(p, -1.0e6, 1.0e6) : 1.0e6);
  };

  // 8./9. Curve and marks of each y column.
  auto curve = [&](const Array1<double>& y, const Array1<double>& b, const Array1<double>& c, const Array1<double>& dd,
                   double from, double span, int mark) {
    std::vector<CanvasPoint> line;
    if (n >= 2) {
      SplineCursor cursor;
      const int start = xlog ? f.left : std::max(f.left, px(r.TableXFirst));
      const int columns = xlog ? (w + 2) / 2 : (f.right - start + 2) / 2;
      int step = 1;  // the next pair of rows that may share an x
      for (int i = 0; i < columns; ++i) {
        const int p = start + 2 * i;
        const double x = xlog ? std::pow(10.0, xa.span + static_cast<double>(p - f.left) / w * xa.decades)
                              : xa.from + (p - f.left) * xa.span / w;
        if (xlog && x < d.X(1)) continue;
        if (x > (xlog ? d.X(n) : r.TableXLast)) break;
        // At a repeated x the curve steps from the one row to the other.
        for (; step < n && d.X(step) <= x; ++step)
          if (d.X(step + 1) <= d.X(step) && !line.empty() && !(xlog && d.X(step) <= 0)) {
            line.push_back({px(d.X(step)), py(y(step), from, span)});
            line.push_back({px(d.X(step + 1)), py(y(step + 1), from, span)});
          }
        line.push_back({p, py(SEVAL(n, x, d.X, y, b, c, dd, cursor), from, span)});
      }
      if (!line.empty() && px(d.X(n)) >= line.back().x) line.push_back({px(d.X(n)), py(y(n), from, span)});
      if (line.size() >= 2) dc.polyline(line);
    }
    // A mark on the very pixel of the mark before it would draw the same
    // pixels again (a long table has many rows to a pixel).
    CanvasPoint last{INT_MIN, INT_MIN};
    for (int i = 1; i <= n; ++i) {
      // A row at x <= 0 has no place on a logarithmic axis.
      if (xlog && d.X(i) <= 0) continue;
      const int x = px(d.X(i));
      if (x < f.left) continue;
      if (x > f.right) break;
      const CanvasPoint at{x, py(y(i), from, span)};
      if (at.x == last.x && at.y == last.y) continue;
      PLOT_MARK(dc, at.x, at.y, mark);
      last = at;
    }
  };
  // Curves and marks stay inside the frame: zoomed in, the closing segment
  // and the marks at the edges would run over the axes and the header.
  auto inFrame = [&](auto&& draw) {
    dc.save();
    dc.setClip({f.left, f.top, f.right + 1, f.bottom + 1});
    draw();
    dc.restore();
  };
  inFrame([&] { curve(d.Y1, d.B1, d.C1, d.D1, yfrom, yspan, 1); });
  if (second) {
    const int colour = Settings.CurveColours[3];
    dc.setPen(colour, u, PenStyle::Solid);
    dc.setTextColour(colour);
    Y_AXIS_TABLE(dc, r.TableY2Low, r.TableY2High, f.right, f, true, true, y2span, y2from, u);
    inFrame([&] { curve(d.Y2, d.B2, d.C2, d.D2, y2from, y2span, 3); });
    dc.setTextColour(frameColour);
  }

  // 10. Zoom markers.
  if (std::abs(ZoomBand.EndX - ZoomBand.StartX) > 10) {
    dc.setPen(0, u, PenStyle::Dot);
    dc.line(ZoomBand.StartX, f.bottom, ZoomBand.StartX, f.top);
    dc.line(ZoomBand.EndX, f.bottom, ZoomBand.EndX, f.top);
  }
  dc.setPen(frameColour, u, PenStyle::Solid);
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
