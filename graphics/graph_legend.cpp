// The graph's legend and its sums of squared deviations: their texts and
// sizes, where they stand (inside the frame where no curve passes, else
// below it, the frame lowered to give them room) and their drawing. Called
// by the renderer's Draw.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "case/case_document.h"
#include "case/jobs/job_run.h"
#include "case/plots/data_files.h"
#include "case/utf8_text.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"
#include "graphics/free_place.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_renderer.h"
#include "graphics/text_placement.h"

namespace solvarion::ui::graph {

namespace {

constexpr int White = 0xFFFFFF;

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

// A legend row per curve: its name, or the plot expression it draws.
std::vector<std::string> LegendTexts(const Drawing& d) {
  std::vector<std::string> legends;
  for (const Curve& c : d.curves) {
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
  return legends;
}

// A line per sum of squared deviations.
std::vector<std::string> SumTexts() {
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
  return sums;
}

// Below the frame the sums may take half the frame's height at most (less
// the legend's room): they stand in as many columns as that needs, and
// what still has no room is said in a last line. The sums in ROOM height
// from LEFT to the right side of the box.
SumColumns SumsBelow(const Drawing& d, const GraphTexts& t, int left, int room) {
  SumColumns c;
  c.rows = std::clamp((room + Px(d, 4)) / t.strip, 1, std::max(t.sumCount, 1));
  const int across = std::max(1, (d.right - left - t.sumBlock.across + t.columnGap) / (t.sumColumn + t.columnGap));
  c.columns = std::min((t.sumCount + c.rows - 1) / c.rows, across);
  c.shown = std::min(t.sumCount, c.rows * c.columns);
  if (c.shown < t.sumCount) --c.shown;  // the last place tells what is left out
  c.block = {c.columns * (t.sumColumn + t.columnGap) - t.columnGap, c.rows * t.strip - Px(d, 4), t.sumBlock.across,
             t.sumBlock.down};
  return c;
}

}  // namespace

// The texts over the frame: a legend row per curve (its text, then a line
// sample or the data marker), a line per sum of squared deviations, and the
// note of what the frame leaves out.
GraphTexts MeasureTexts(Drawing& d) {
  Canvas& dc = d.dc;
  const int u = d.u, K = d.curveCount();
  GraphTexts t;
  t.legends = LegendTexts(d);
  t.sums = SumTexts();
  t.rowHeight = std::max(d.h, 10 * u);  // a text line or a marker
  // A legend text wider than the box leaves (a data file's long name) is
  // cut to it.
  t.sample = static_cast<int>(1.75f * d.res) - 10 * u;
  for (std::string& l : t.legends) l = Fitted(dc, l, d.right - d.left - Px(d, 10) - t.sample);
  for (const std::string& l : t.legends) t.legendText = std::max(t.legendText, dc.textExtent(l).x);
  t.legendBlock = {t.legendText + t.sample, 20 * u * (K - 1) + t.rowHeight, 10 * u,
                   static_cast<int>(0.5f * d.res) - t.rowHeight / 2};
  const int sumLine = std::max(Px(d, 16), d.lh);
  t.strip = sumLine + Px(d, 4);
  for (const std::string& s : t.sums) t.sumText = std::max(t.sumText, dc.textExtent(s).x);
  t.sumCount = static_cast<int>(t.sums.size());
  t.sumBlock = {t.sumText, t.sumCount * t.strip - Px(d, 4), Px(d, 20), Px(d, 4)};
  t.columnGap = Px(d, 20);
  t.sumColumn = t.sumText;
  if (t.sumCount > 1) {
    // The widest count the last line may tell.
    t.sumColumn =
        std::max(t.sumText, dc.textExtent("+" + std::to_string(t.sumCount - 1) + " more sums, see the report").x);
  }
  t.note = LeftOutNote(d);
  t.noteLine = t.note.empty() ? 0 : d.lh;
  return t;
}

// Where they stand: inside the frame where no curve passes (the legend at
// the top right, the sums at the bottom left, else another corner), or
// below the frame, which is made lower to give them room, half its height
// at most: there the legend stands in as many columns as that room needs,
// and the sums beside it (under it when the box is too narrow).
bool PlaceTexts(Drawing& d, const GraphTexts& t, TextPlaces& p) {
  auto& f = GraphFrame;
  const int u = d.u, K = d.curveCount();
  const int gap = Px(d, 4);
  const int fullBottom = f.PlotBottom;
  const int halfFrame = (fullBottom - f.PlotTop) / 2 - gap;
  // As many legend columns as the box holds across, as many rows as half
  // the frame holds (more when the box is too narrow: the frame gives way).
  const int legendColumnsAcross =
      std::max(1, (d.right - f.PlotLeft + t.columnGap) / (t.legendBlock.width + t.columnGap));
  const int legendRowsBelow = std::clamp(
      std::max((halfFrame - t.rowHeight) / (20 * u) + 1, (K + legendColumnsAcross - 1) / legendColumnsAcross), 1, K);
  const int legendColumnsBelow = (K + legendRowsBelow - 1) / legendRowsBelow;
  const int legendWidthBelow = legendColumnsBelow * (t.legendBlock.width + t.columnGap) - t.columnGap;
  const int legendHeightBelow = 20 * u * (legendRowsBelow - 1) + t.rowHeight;
  // Below the frame the legend starts under its left side, or as far left
  // as it needs to end inside the box, or to leave the sums room beside it
  // where the box is wide enough for both.
  const int besideNeeds = legendWidthBelow + t.columnGap + t.sumColumn + t.sumBlock.across;
  const int legendEnd = t.sumCount > 0 && d.right - d.left - Px(d, 10) >= besideNeeds ? besideNeeds : legendWidthBelow;
  const int legendLeft = std::max(d.left + Px(d, 10), std::min(f.PlotLeft, d.right - legendEnd));
  p.legendRows = K;
  p.sumsUnder = SumsBelow(d, t, f.PlotLeft, std::max(halfFrame, legendHeightBelow));
  for (int pass = 0; pass < 3; ++pass) {
    f.PlotBottom = fullBottom;
    p.sumsBeside =
        p.legendBelow && d.right - (legendLeft + legendWidthBelow + t.columnGap) >= t.sumColumn + t.sumBlock.across;
    // The room below: half the frame, or the legend's height when more, and
    // a row of sums under the legend (the sums take one at least).
    const bool sumsUnderLegend = p.legendBelow && p.sumsBelow && !p.sumsBeside;
    const int room = std::max(halfFrame, legendHeightBelow + (sumsUnderLegend ? gap + t.strip - Px(d, 4) : 0));
    if (!p.legendBelow || p.sumsBeside)
      p.sumsUnder = SumsBelow(d, t, p.legendBelow ? legendLeft + legendWidthBelow + t.columnGap : f.PlotLeft, room);
    else
      p.sumsUnder = SumsBelow(d, t, f.PlotLeft, room - legendHeightBelow - gap);
    const int legendRoom = p.legendBelow ? legendHeightBelow + gap : 0;
    const int sumsRoom = p.sumsBelow ? p.sumsUnder.block.height + gap : 0;
    const int needed = (p.sumsBeside ? std::max(legendRoom, sumsRoom) : legendRoom + sumsRoom) + t.noteLine;
    const int frameKept = std::min((fullBottom - f.PlotTop) / 2, fullBottom - f.PlotTop - room - gap - t.noteLine);
    f.PlotBottom = std::max(fullBottom - needed, f.PlotTop + std::max(frameKept, Px(d, 40)));
    d.cy = (f.PlotBottom + f.PlotTop) / 2;
    ShapeRecorder scale(d.dc), shapes(d.dc);
    DrawAxes(scale, d);
    if (!DrawCurves(shapes, d)) return false;
    bool moved = false;
    std::vector<CanvasRect> taken;
    if (!p.legendBelow) {
      if (FirstFreePlace(Candidates(f, t.legendBlock, false), shapes.segments(), taken, p.legendAt))
        taken.push_back(p.legendAt);
      else
        p.legendBelow = moved = true;
    }
    if (t.sumCount > 0 && !p.sumsBelow &&
        !FirstFreePlace(Candidates(f, t.sumBlock, true), shapes.segments(), taken, p.sumsAt))
      p.sumsBelow = moved = true;
    if (!moved) break;
  }
  int belowTop = f.PlotBottom + 36 * u + d.lh / 2 + gap + t.noteLine;
  int sumsLeft = f.PlotLeft;
  if (p.legendBelow) {
    p.legendRows = legendRowsBelow;
    p.legendAt = {legendLeft, belowTop, legendLeft + legendWidthBelow, belowTop + legendHeightBelow};
    if (p.sumsBeside)
      sumsLeft = legendLeft + legendWidthBelow + t.columnGap;
    else
      belowTop += legendHeightBelow + gap;
  }
  if (p.sumsBelow) p.sumsAt = {sumsLeft + t.sumBlock.across, belowTop, 0, belowTop + p.sumsUnder.block.height};
  // The lowest line under the frame: the x title's, the legend's or the sums'.
  int lowest = f.PlotBottom + 36 * u + t.noteLine + d.h - d.h / 2;
  if (p.legendBelow) lowest = std::max(lowest, p.legendAt.bottom);
  if (p.sumsBelow) lowest = std::max(lowest, p.sumsAt.bottom);
  // On paper the box grows by what passes it and by twice what the frame
  // lacks of half its height, the half growing with the box (the screen's
  // picture cannot grow: there the frame gives way).
  const int frameLacks = p.legendBelow || p.sumsBelow ? halfFrame - (f.PlotBottom - f.PlotTop) : 0;
  // Sums left out for want of rows: the room below grows by half of what
  // the box grows (the frame keeps the other half).
  const int sumRowsLacking = p.sumsBelow && p.sumsUnder.shown < t.sumCount
                                 ? (t.sumCount + p.sumsUnder.columns - 1) / p.sumsUnder.columns - p.sumsUnder.rows
                                 : 0;
  f.Shortfall =
      std::max(0, lowest - d.bottom) + 2 * std::max(0, frameLacks) + 2 * std::max(0, sumRowsLacking) * t.strip;
  return true;
}

// The legend: one row per curve, the texts right-aligned, without a ground
// of their own, except over a grid: no curve passes where the legend and
// the sums stand, but grid lines do, and on paper (where texts have no
// ground) they would run through the letters.
void DrawLegend(Drawing& d, const GraphTexts& t, const TextPlaces& p) {
  Canvas& dc = d.dc;
  const int u = d.u, K = d.curveCount();
  if (d.cmd.Grid) {
    dc.setPen(White, 1, PenStyle::Solid);
    dc.setBrush(White);
    dc.rectangle(p.legendAt.left, p.legendAt.top, p.legendAt.right, p.legendAt.bottom);
    if (t.sumCount > 0) dc.rectangle(p.sumsAt.left, p.sumsAt.top, p.sumsAt.left + t.sumBlock.width, p.sumsAt.bottom);
    dc.setBrush(-1);
  }
  const int firstRow = p.legendAt.top + t.rowHeight / 2;
  for (int k = 1; k <= K; ++k) {
    const Curve& c = d.curves[static_cast<std::size_t>(k - 1)];
    const Pen& pen = d.pens[static_cast<std::size_t>(k - 1)];
    const int x0 = p.legendAt.left + (k - 1) / p.legendRows * (t.legendBlock.width + t.columnGap) + t.legendText;
    const int rowY = firstRow + 20 * u * ((k - 1) % p.legendRows);
    dc.setTextColour(pen.colour);
    int lx = x0;
    PRINT_R(dc, lx, rowY - d.h / 2, t.legends[static_cast<std::size_t>(k - 1)]);
    dc.setPen(pen.colour, d.w, c.data ? PenStyle::Solid : pen.style);
    if (c.data) {
      PLOT_MARK(dc, x0 + 10 * u, rowY, k + 8);
      continue;
    }
    dc.line(x0 + 10 * u, rowY, x0 + t.sample, rowY);
    if (d.cmd.Markers) {
      dc.setPen(pen.colour, d.w, PenStyle::Solid);
      PLOT_MARK(dc, x0 + (((c.column - 1) % K) * 5 + 15) * u, rowY, k);
    }
  }
}

// Sums of squared deviations, a line each: inside the frame the later
// ones above; below it read down, column after column, and a last line
// tells how many had no room.
void DrawSums(Drawing& d, const GraphTexts& t, const TextPlaces& p) {
  Canvas& dc = d.dc;
  dc.setTextColour(d.frameColour);
  if (p.sumsBelow) {
    const bool more = p.sumsUnder.shown < t.sumCount;
    for (int s = 1; s <= p.sumsUnder.shown + (more ? 1 : 0); ++s) {
      const int column = (s - 1) / p.sumsUnder.rows, row = (s - 1) % p.sumsUnder.rows;
      int sx = p.sumsAt.left + column * (t.sumColumn + t.columnGap);
      const std::string text = s <= p.sumsUnder.shown
                                   ? t.sums[static_cast<std::size_t>(s - 1)]
                                   : "+" + std::to_string(t.sumCount - p.sumsUnder.shown) + " more sums, see the report";
      PRINT_L(dc, sx, p.sumsAt.top + row * t.strip, Fitted(dc, text, d.right - sx));
    }
  } else {
    for (int s = 1; s <= t.sumCount; ++s) {
      int sx = p.sumsAt.left;
      PRINT_L(dc, sx, p.sumsAt.top + (t.sumCount - s) * t.strip, t.sums[static_cast<std::size_t>(s - 1)]);
    }
  }
}

}  // namespace solvarion::ui::graph
