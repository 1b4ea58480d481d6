// The graph's axes and what stands inside its frame: the job's step marks,
// the computed curves with their markers and arrows, and the points of data
// files. Called by the renderer's Draw, and once more on a canvas that only
// measures, where the legend and the sums are placed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "case/case_document.h"
#include "case/jobs/job_run.h"
#include "case/plots/data_files.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/reports/graphics_table.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_renderer.h"
#include "graphics/text_placement.h"

namespace solvarion::ui::graph {

namespace {

int Trunc(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1000000000 : -1000000000;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// A mark where each run the job's table holds ended: a job started late, a
// step whose case changed, a job stopped early all show the runs made.
void JobMarks(Canvas& dc, const Drawing& d) {
  const auto& f = GraphFrame;
  dc.setPen(d.frameColour, d.u, PenStyle::Dot);
  for (const double t : JobRun.Table.runEnds) {
    if (d.cmd.LogX && !(t > 0.0)) continue;
    const int mx = PixelX(t);
    dc.line(mx, f.PlotBottom, mx, f.PlotBottom - Px(d, 20));
  }
  dc.setPen(d.frameColour, d.w, PenStyle::Solid);
}

// The points of data curve K (1..); false when its file does not load.
bool DataPoints(Canvas& dc, Drawing& d, int k) {
  const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
  const Pen& p = d.pens[static_cast<std::size_t>(k - 1)];
  if (!LoadForDrawing(c.file)) return NoData(d);
  const int xc = d.xIsData ? d.xColumn : 1;
  if (xc > DataFileList.ColumnCount(c.file)) return true;  // the curve's file has no such x column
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
  return true;
}

// Row R of computed curve C as a pixel Q; false where the curve has no
// point (a value a logarithmic y cannot take, a missing x).
bool CurvePoint(const Drawing& d, const Curve& c, int r, CanvasPoint& q) {
  const auto& f = GraphFrame;
  const double vx = GraphicsTable(r, d.xColumn), vy = GraphicsTable(r, c.column);
  if (std::isnan(vy) || (d.cmd.LogY && !std::isfinite(vy))) return false;
  // A run's start at time 0 has no place on a logarithmic time axis:
  // it stands on the frame's left side. Another x stands at its value.
  q.x = (r == 0 && d.xIsTime && d.cmd.LogX && !(RunParameters.TSTART > 0)) ? f.PlotLeft : PixelX(vx);
  PixelY(vy, q.y);
  return std::isfinite(vx);
}

// The direction of motion at the start of a trajectory, from its first
// point FIRST towards Q (row 1), or a later row when that is too near.
void StartArrow(Canvas& dc, const Drawing& d, const Curve& c, CanvasPoint first, CanvasPoint q) {
  int dx = q.x - first.x, dy = q.y - first.y;
  if (std::max(std::abs(dx), std::abs(dy)) < 3) {
    for (int o = 2; o <= d.n; ++o) {
      CanvasPoint w;
      if (!CurvePoint(d, c, o, w)) continue;
      dx = w.x - first.x, dy = w.y - first.y;
      if (std::max(std::abs(dx), std::abs(dy)) >= 5) break;
    }
  }
  ARROW(dc, first.x, first.y, static_cast<float>(dx), static_cast<float>(dy), d.res);
}

// The markers of computed curve K: one every MARKSTEP pixels along x.
void CurveMarkers(Canvas& dc, const Drawing& d, int k, int markStep) {
  const auto& f = GraphFrame;
  const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
  const Pen& p = d.pens[static_cast<std::size_t>(k - 1)];
  dc.setPen(p.colour, d.w, PenStyle::Solid);
  int R = f.PlotLeft + 4 * d.u * k, L = R;
  for (int r = 1; r <= d.n; ++r) {
    CanvasPoint q;
    if (!CurvePoint(d, c, r, q)) break;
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

// Computed curve K: its line, a value a logarithmic y cannot take ends it;
// a trajectory's first point marked and its start's direction shown.
void ComputedCurve(Canvas& dc, const Drawing& d, int k, int markStep) {
  const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
  std::vector<CanvasPoint> points;
  points.reserve(static_cast<std::size_t>(d.n + 1));
  CanvasPoint first;
  if (!CurvePoint(d, c, 0, first)) return;
  points.push_back(first);
  if (!d.xIsTime) PLOT_MARK(dc, first.x, first.y, k);
  bool ended = false;
  for (int r = 1; r <= d.n; ++r) {
    CanvasPoint q;
    if (!CurvePoint(d, c, r, q)) {
      if (d.cmd.LogY) {
        ended = true;
        break;
      }
      if (points.size() > 1) dc.polyline(points);
      points.clear();
      continue;
    }
    if (r == 1 && !d.xIsTime) StartArrow(dc, d, c, first, q);
    points.push_back(q);
  }
  if (points.size() > 1) dc.polyline(points);
  if (ended && !points.empty()) {
    int gx = points.back().x, gy = points.back().y;
    PRINT_C(dc, gx, gy, "going to infinity");
  }
  if (d.cmd.Markers) CurveMarkers(dc, d, k, markStep);
}

}  // namespace

int PixelX(double x) {
  const auto& g = GraphAxes;
  const auto& f = GraphFrame;
  const int width = f.PlotRight - f.PlotLeft;
  // A value left of the lowest decade stands where it lies (off the frame,
  // counted under it); one a logarithm cannot take, on 1E-20.
  if (g.XLogAxis) return Trunc(f.PlotLeft + (std::log10(x > 0.0 ? x : 1e-20) - g.XSpan) * width / g.XDecadeCount);
  return Trunc(f.PlotLeft + (x - g.XFrom) / g.XSpan * width);
}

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

bool LoadForDrawing(int df) {
  if (LoadDataFileEntry(df)) return true;
  WARN("Unable to load datafile: " + Trimmed(DataFileList.FileName(df)));
  return false;
}

// The axes, with the scale they leave in GraphAxes.
void DrawAxes(Canvas& c, Drawing& d) {
  const auto& f = GraphFrame;
  double yspan = 0, yfrom = 0;
  int ydecades = 0;
  Y_AXIS(c, d.cmd.LogY, d.ymin, d.ymax, f.PlotLeft, f.PlotBottom, f.PlotTop, true, yspan, yfrom, ydecades, d.cmd.Grid,
         f.PlotRight);
  Y_AXIS(c, d.cmd.LogY, d.ymin, d.ymax, f.PlotRight, f.PlotBottom, f.PlotTop, false, yspan, yfrom, ydecades, false,
         f.PlotLeft);
  GraphAxes.YDecadeCount = ydecades;
  double yscale = yspan > 0 ? (f.PlotBottom - f.PlotTop) / yspan : 0.0;
  FullXScale(d.xmin, d.xmax, d.cmd.LogX);
  int xdecades = 0, nsub = 1;
  double xspan = 0, xfrom = 0, xscale = 0;
  X_AXIS(c, d.cmd.LogX, d.xmin, d.xmax, f.PlotLeft, f.PlotRight, f.PlotBottom, true, d.scroll, d.zoom, xdecades, xspan,
         xfrom, nsub, d.cmd.Grid, f.PlotTop, xscale, yscale, d.cmd.Uniscale, d.right - Px(d, 2));
  X_AXIS(c, d.cmd.LogX, d.xmin, d.xmax, f.PlotLeft, f.PlotRight, f.PlotTop, false, d.scroll, d.zoom, xdecades, xspan,
         xfrom, nsub, false, f.PlotBottom, xscale, yscale, d.cmd.Uniscale);
}

// Everything drawn inside the frame: job step marks and the curves.
bool DrawCurves(Canvas& dc, Drawing& d) {
  const auto& f = GraphFrame;
  if (JobRunning && d.xIsTime) JobMarks(dc, d);
  const int ms = static_cast<int>((f.PlotRight - f.PlotLeft) / (0.5f * d.res));
  const int markStep = std::max(1, d.u * ms);
  for (int k = 1; k <= d.curveCount(); ++k) {
    const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
    const Pen& p = d.pens[static_cast<std::size_t>(k - 1)];
    dc.setPen(p.colour, d.w, p.style);
    dc.setTextColour(p.colour);
    if (c.data) {
      if (!DataPoints(dc, d, k)) return false;
      continue;
    }
    ComputedCurve(dc, d, k, markStep);
  }
  return true;
}

}  // namespace solvarion::ui::graph
