// The graph's notices: the messages that take the graph's place when there
// is nothing to draw, and the line under the x title that counts what the
// frame leaves out. Called by the steps of the renderer's Draw.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/services/services.h"
#include "app/window/arrival.h"
#include "app/window/message_filter.h"
#include "app/window/startup_log.h"
#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "graphics/free_place.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_renderer.h"
#include "graphics/text_placement.h"

namespace solvarion::ui::graph {

bool Message(Drawing& d, const std::string& first, const std::string& second) {
  int x = d.cx, y = d.cy - static_cast<int>(0.5f * d.res);
  PRINT_C(d.dc, x, y, first);
  x = d.cx, y = d.cy + static_cast<int>(0.5f * d.res);
  PRINT_C(d.dc, x, y, second);
  GraphFrame.NoGraphDrawn = true;
  GraphNoticeShown = true;
  return false;
}

// The message for a curve of the results when there are none to draw: a
// run that stopped (an error, or the user) says so with its report's
// error, for nothing has changed since and the same run would stop again.
// A case the run refused when it was loaded, shown as it was loaded, says
// so too: Analyze would stop at the same line.
bool NoResults(Drawing& d, const std::string& first, const std::string& second) {
  if (!RunActive && !GraphicsTableStop.empty())
    return Message(d, "The run stopped: " + GraphicsTableStop, "No results to draw - see the Report");
  // A case read with errors is not run until it is loaded again: the graph
  // says so rather than invite Analyze.
  if (!RunActive)
    if (const std::string notLoaded = CaseNotLoadedRefusal(); !notLoaded.empty()) {
      const std::size_t cut = notLoaded.find('\r');
      return Message(d, notLoaded.substr(0, cut), notLoaded.substr(cut + 1));
    }
  const RunRefusalTold& refused = LastRunRefusal;
  if (!RunActive && !refused.why.empty() && !CaseChanged && refused.file == Trimmed(CaseName))
    return Message(d, "The run refuses " + refused.what + ": " + refused.why, "No results to draw - see the log");
  return Message(d, first, second);
}
bool NoResults(Drawing& d) { return NoResults(d, "No graphics data available", "Analyze with Plot Expressions or Experimental data"); }
// A data file that does not draw after a run that stopped (its reading
// among the reasons) is told as the run's stop.
bool NoData(Drawing& d) { return NoResults(d); }
bool SetupChanged(Drawing& d) { return NoResults(d, "The setup has changed", "Analyze again"); }

// The message for a data column NAME (file DF, column COLUMN) the graph
// cannot draw: a column or a file the case does not have is named; a file
// that does not read leaves the general message.
bool NoDataColumn(Drawing& d, const std::string& name, int df, int column) {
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
  return NoData(d);
}

namespace {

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

}  // namespace

bool LeftOut(const Drawing& d, double vx, double vy) {
  return (d.cmd.LogX && !(vx > 0)) || (d.cmd.LogY && !(vy > 0));
}

// What the frame leaves out is said on a line of its own under the x
// title: curves without values against x, and values below the lowest
// decade of a logarithmic y axis (which the y axis alone settles).
std::string LeftOutNote(Drawing& d) {
  std::string note;
  if (d.cmd.LogY || d.cmd.LogX) {
    ShapeRecorder probe(d.dc);
    DrawAxes(probe, d);
  }
  auto count = [&](bool x, bool above, const std::string& where, double decade) {
    const long long hidden = PointsBeyondLogAxis(d, d.curves, x, above);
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
    const long long off = PointsAtOrBelowZero(d, d.curves);
    if (off > 0) note += (note.empty() ? "" : "; ") + std::to_string(off) + (off == 1 ? " point" : " points") + " at or below 0";
  }
  if (!d.skipped.empty()) {
    std::string names;
    for (const std::string& name : d.skipped) names += (names.empty() ? "" : ", ") + name;
    note += (note.empty() ? "" : "; ") + names + " not drawn: no values against " + d.xName;
  }
  return note;
}

void DrawNote(Drawing& d, const GraphTexts& t) {
  if (t.note.empty()) return;
  const auto& f = GraphFrame;
  int x = d.left + Px(d, 10), y = f.PlotBottom + 36 * d.u + t.noteLine - d.h / 2;
  PRINT_L(d.dc, x, y, Fitted(d.dc, t.note, d.right - x));
}

}  // namespace solvarion::ui::graph
