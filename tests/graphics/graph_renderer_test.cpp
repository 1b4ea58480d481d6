// The graph renderer on the recording canvas: linear, logarithmic, uniform
// scale, grid and markers, a data-file curve; the messages that take the
// graph's place; and "Auto".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/message_filter.h"
#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "engine/base/common.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_page.h"
#include "graphics/graph_renderer.h"
#include "graph_results_fixture.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

namespace fs = std::filesystem;
using testing::RecordingCanvas;

using graphtest::Transcript;

class GraphRenderer : public graphtest::GraphResults {};

TEST_F(GraphRenderer, LinearGraphFrameAxesTitlesLegendAndCurves) {
  Commands({"PLOT (TIME; PE1, PE2) ! two", "PLOT (TIME; PE1)"});
  const RecordingCanvas dc = Draw();
  const auto& f = GraphFrame;
  EXPECT_FALSE(f.NoGraphDrawn);
  // 2.5 cm left, 1.25 cm right, 1.3 cm below, 1.3 cm and a line above.
  EXPECT_EQ(f.PlotLeft, 100);
  EXPECT_EQ(f.PlotRight, 950);
  EXPECT_EQ(f.PlotBottom, 648);
  EXPECT_GT(f.PlotTop, 52);
  const auto t = Texts(dc);
  for (const char* s : {"Time (sec)", "Plot expression", "PE1: A", "PE2: 100-A", "Graph 1", "0.0", "50.0", "5.0E+01"})
    EXPECT_TRUE(Has(t, s)) << s << "\n" << Transcript(dc);
  EXPECT_TRUE(Has(t, "PLOT (TIME; PE1, PE2) ! two"));
  // The y title reads upwards.
  for (const auto& x : dc.texts)
    if (x.text == "Plot expression") {
      EXPECT_EQ(x.angle, 900);
    }
  // X and y: data up to 100 round to the scale 0..200 in steps of 50.
  EXPECT_DOUBLE_EQ(GraphAxes.XFrom, 0.0);
  EXPECT_DOUBLE_EQ(GraphAxes.XSpan, 200.0);
  EXPECT_DOUBLE_EQ(GraphAxes.YSpan, 200.0);
  // Each curve: 101 points, in its own colour; PE1 from the bottom-left corner.
  const auto curves = Curves(dc, 101);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].front().x, 100);
  EXPECT_EQ(curves[0].front().y, 648);
  EXPECT_EQ(curves[0].back().x, 100 + static_cast<int>(100.0 / 200 * 850));
  EXPECT_EQ(curves[0].back().y, 648 + static_cast<int>(100.0 / 200 * (f.PlotTop - 648)));
  const std::string transcript = Transcript(dc);
  EXPECT_NE(transcript.find("pen " + std::to_string(Settings.CurveColours[1])), std::string::npos);
  EXPECT_NE(transcript.find("pen " + std::to_string(Settings.CurveColours[2])), std::string::npos);
  // The mouse reads the frame and the scale.
  EXPECT_EQ(PlotFrame.Left, 100);
  EXPECT_DOUBLE_EQ(GraphState.XSpan, 200.0);
  // No graph number when asked, nor with a single command.
  EXPECT_FALSE(Has(Texts(Draw(true)), "Graph 1"));
}

TEST_F(GraphRenderer, SingleCurveIsDrawnInTheFrameColour) {
  Settings.CurveColours[0] = 0x123456;
  Commands({"PLOT (TIME; PE1)"});
  const RecordingCanvas dc = Draw();
  EXPECT_EQ(Transcript(dc).find("pen " + std::to_string(Settings.CurveColours[1])), std::string::npos);
  const auto t = Texts(dc);
  EXPECT_TRUE(Has(t, "PE1"));  // the y title is the curve's name
}

TEST_F(GraphRenderer, LogarithmicAxes) {
  Commands({"PLOT (TIME; PE3: XLOG, YLOG)"});
  const RecordingCanvas dc = Draw();
  const auto t = Texts(dc);
  EXPECT_TRUE(GraphAxes.XLogAxis && GraphAxes.YLogAxis);
  EXPECT_TRUE(Has(t, "1.0E+00"));
  EXPECT_TRUE(Has(t, "1.0E+10"));
  EXPECT_TRUE(Has(t, "1.0E+02"));
  // PE3 is 0 at rows 0 and 1: on the bottom of the frame, not lost.
  const auto curves = Curves(dc, 101);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0][0].y, GraphFrame.PlotBottom);
  EXPECT_EQ(curves[0][0].x, GraphFrame.PlotLeft);  // TSTART 0 on a log axis
  EXPECT_EQ(curves[0][1].y, GraphFrame.PlotBottom);
}

// Known values land where the axes put them, on logarithmic and linear axes
// alike: a point measured from the wrong end of an axis is caught here.
TEST_F(GraphRenderer, PointsLandWhereTheirValuesBelong) {
  const struct {
    const char* command;
    bool xlog, ylog;
  } cases[] = {
      {"PLOT (TIME; PE3: XLOG, YLOG)", true, true},
      {"PLOT (TIME; PE3: XLOG)", true, false},
      {"PLOT (TIME; PE3: YLOG)", false, true},
      {"PLOT (TIME; PE3)", false, false},
  };
  for (const auto& c : cases) {
    Commands({c.command});
    const RecordingCanvas dc = Draw();
    const auto& f = GraphFrame;
    const auto& g = GraphAxes;
    ASSERT_EQ(g.XLogAxis, c.xlog) << c.command;
    ASSERT_EQ(g.YLogAxis, c.ylog) << c.command;
    // The share of the frame from its left (bottom) edge at which a value sits.
    auto xShare = [&](double x) { return c.xlog ? (std::log10(x) - g.XSpan) / g.XDecadeCount : (x - g.XFrom) / g.XSpan; };
    auto yShare = [&](double y) { return c.ylog ? (std::log10(y) - g.YSpan) / g.YDecadeCount : (y - g.YFrom) / g.YSpan; };
    const auto curves = Curves(dc, 101);
    ASSERT_EQ(curves.size(), 1u) << c.command;
    for (int r : {3, 10, 20, 50, 100}) {
      const double x = r, y = std::pow(10.0, r / 10.0);  // TIME and PE3 at row r
      const CanvasPoint p = curves[0][static_cast<std::size_t>(r)];
      EXPECT_NEAR(p.x, f.PlotLeft + xShare(x) * (f.PlotRight - f.PlotLeft), 1.0) << c.command << " row " << r;
      EXPECT_NEAR(p.y, f.PlotBottom + yShare(y) * (f.PlotTop - f.PlotBottom), 1.0) << c.command << " row " << r;
    }
    // Larger values lie further right and higher up.
    EXPECT_LT(curves[0][10].x, curves[0][50].x) << c.command;
    EXPECT_GT(curves[0][20].y, curves[0][100].y) << c.command;
  }
}

TEST_F(GraphRenderer, UniformScaleAndXyTrajectory) {
  Commands({"PLOT (PE1; PE2: UNISCALE)"});
  const RecordingCanvas dc = Draw();
  const auto& f = GraphFrame;
  const double yscale = (f.PlotBottom - f.PlotTop) / GraphAxes.YSpan;
  EXPECT_NEAR(GraphAxes.XSpan, (f.PlotRight - f.PlotLeft) / yscale, 1e-9);
  const auto t = Texts(dc);
  EXPECT_TRUE(Has(t, "PE1: A ! rising"));  // the x title is the expression's line
  // The first point is marked and the start arrow drawn (three strokes from its tip).
  const auto curves = Curves(dc, 101);
  ASSERT_EQ(curves.size(), 1u);
  int fromFirst = 0;
  for (const auto& op : dc.log)
    if (op.find(" " + std::to_string(curves[0][0].x) + "," + std::to_string(curves[0][0].y)) != std::string::npos)
      ++fromFirst;
  EXPECT_GE(fromFirst, 2);
}

TEST_F(GraphRenderer, GridAndMarkers) {
  Commands({"PLOT (TIME; PE1, PE2: MARK, GRID)"});
  const RecordingCanvas plain = [&] {
    Commands({"PLOT (TIME; PE1, PE2)"});
    return Draw();
  }();
  Commands({"PLOT (TIME; PE1, PE2: MARK, GRID)"});
  const RecordingCanvas dc = Draw();
  const auto& f = GraphFrame;
  int across = 0, down = 0;
  for (const auto& op : dc.log) {
    int x0, y0, x1, y1;
    if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) != 4) continue;
    if (x0 == f.PlotLeft && x1 == f.PlotRight && y0 == y1) ++across;
    if (y0 == f.PlotBottom && y1 == f.PlotTop && x0 == x1) ++down;
  }
  EXPECT_GE(across, 3);  // 50, 100, 150
  EXPECT_GE(down, 3);
  // Markers add many short strokes.
  EXPECT_GT(dc.log.size(), plain.log.size() + 40);
}

// Only sums a run computed are drawn: one left NaN by a run that stopped
// at it is no "= 0.0000000E+00" fit.
TEST_F(GraphRenderer, OnlyComputedSumsOfSquaresAreDrawn) {
  Commands({"PLOT (TIME; PE1)"});
  SSDCommands.allocate(3);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDCommands(2) = "SSD(DF2,PE1)";
  SSDCommands(3) = "SSD(DF3,PE1)";
  SSDValues.allocate(3);
  SSDValues(1) = std::nan("");
  SSDValues(2) = 1.5;
  SSDValues(3) = std::nan("");
  RunParameters.SSDCommandCount = 3;
  const RecordingCanvas dc = Draw();
  const std::string transcript = Transcript(dc);
  SSDCommands.release();
  SSDValues.release();
  EXPECT_NE(transcript.find("SSD(DF2,PE1) = 1.5000000E+00"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("SSD(DF1,PE1)"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("SSD(DF3,PE1)"), std::string::npos) << transcript;
}

// The legend stands inside the frame where no curve passes: at the top
// right when that corner is free, else at the top left, then the bottom
// right. Times 0 to 90 s and values up to 3.74 make both scales end just
// above the data (0..100 and 0..4), so a curve at 3.74 runs through the
// legend's rows at the top.
TEST_F(GraphRenderer, TheLegendTakesTheTopRightCornerWhenItIsFree) {
  struct Case {
    const char* what;
    double (*pe1)(double t);
    double (*pe2)(double t);
    bool right, top;  // the corner expected
  } cases[] = {
      {"the upper half free", [](double t) { return t / 45; }, [](double t) { return 2 - t / 45; }, true, true},
      {"a curve through the top right", [](double) { return 0.5; },
       [](double t) { return t >= 60 ? 3.74 : 1.0; }, false, true},
      {"a curve along the top", [](double) { return 0.5; }, [](double) { return 3.74; }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int r = 0; r <= 100; ++r) {
      const double t = 0.9 * r;
      GraphicsTable(r, 0) = t;
      GraphicsTable(r, 1) = c.pe1(t);
      GraphicsTable(r, 2) = c.pe2(t);
    }
    RunParameters.TEND = 90;
    Commands({"PLOT (TIME; PE1, PE2)"});
    const RecordingCanvas dc = Draw();
    const auto& f = GraphFrame;
    const int middleX = (f.PlotLeft + f.PlotRight) / 2, middleY = (f.PlotTop + f.PlotBottom) / 2;
    int found = 0;
    for (const auto& x : dc.texts) {
      if (x.text != "PE1: A" && x.text != "PE2: 100-A") continue;
      ++found;
      EXPECT_EQ(x.x > middleX, c.right) << x.text << " at " << x.x << "," << x.y << "\n" << Transcript(dc);
      EXPECT_EQ(x.y < middleY, c.top) << x.text << " at " << x.x << "," << x.y;
    }
    EXPECT_EQ(found, 2) << Transcript(dc);
  }
}

// Every stored row counts in the automatic ranges, the start values (row 0)
// and the first step (row 1) among them: (A-B)*1E6 starting at +1000 and
// +190.7 and falling below 0 is drawn whole inside the frame.
TEST_F(GraphRenderer, TheFirstRowsAreInsideTheAutomaticRanges) {
  for (int r = 0; r <= 100; ++r) {
    GraphicsTable(r, 0) = 0.9 * r;
    GraphicsTable(r, 1) = r == 0 ? 1000.0 : r == 1 ? 190.7 : -5.0 + 0.05 * r;
    GraphicsTable(r, 2) = 0.5;
  }
  RunParameters.TEND = 90;
  Commands({"PLOT (TIME; PE1, PE2)"});
  const RecordingCanvas dc = Draw();
  const auto& f = GraphFrame;
  const auto& g = GraphAxes;
  EXPECT_GE(g.YFrom + g.YSpan, 1000.0);
  EXPECT_LE(g.YFrom, -5.0);
  const auto curves = Curves(dc, 101);
  ASSERT_FALSE(curves.empty());
  for (const CanvasPoint& p : curves[0]) {
    EXPECT_GE(p.y, std::min(f.PlotTop, f.PlotBottom));
    EXPECT_LE(p.y, std::max(f.PlotTop, f.PlotBottom));
  }
}

// The time axis shows the rows stored, whatever final time the case holds
// now: a run to 100 s after Final Time was typed 30 (no Analyze since), and
// a job whose last step ends after the final time of the case shown.
TEST_F(GraphRenderer, TheTimeAxisHoldsEveryStoredRow) {
  for (const double tend : {30.0, 60.0, 100.0, 250.0}) {
    for (const bool logX : {false, true}) {
      SCOPED_TRACE(std::to_string(tend) + (logX ? " XLOG" : ""));
      Fill();
      RunParameters.TEND = tend;
      Commands({logX ? "PLOT (TIME; PE1, PE2: XLOG)" : "PLOT (TIME; PE1, PE2)"});
      const RecordingCanvas dc = Draw();
      const auto& f = GraphFrame;
      const auto& g = GraphAxes;
      const double end = logX ? std::pow(10.0, g.XSpan + g.XDecadeCount) : g.XFrom + g.XSpan;
      EXPECT_GE(end, 100.0 * (1 - 1e-6));
      // Nor does the axis run on far beyond the run's rounded end (a 250 s
      // case drawn to 300 s).
      EXPECT_LE(end, logX ? 1000.0 * (1 + 1e-6) : 200.0 * (1 + 1e-6));
      const auto curves = Curves(dc, 100);
      ASSERT_FALSE(curves.empty());
      for (const CanvasPoint& p : curves[0]) {
        EXPECT_GE(p.x, f.PlotLeft);
        EXPECT_LE(p.x, f.PlotRight);
      }
    }
  }
}

// A log time axis of a run from 0 s whose first step is 5.6E-08 s and whose
// end is 300 s (eleven decades): the first step and every later row lie
// inside the frame; the start at 0 stands at its left side.
TEST_F(GraphRenderer, ALogTimeAxisHoldsTheFirstStep) {
  for (int r = 0; r <= 100; ++r) {
    GraphicsTable(r, 0) = r == 0 ? 0.0 : 5.5836e-8 * std::pow(300.0 / 5.5836e-8, (r - 1) / 99.0);
    GraphicsTable(r, 1) = 1.0 + r;
    GraphicsTable(r, 2) = 2.0 + r;
  }
  RunParameters.TEND = 300;
  Commands({"PLOT (TIME; PE1, PE2: XLOG, YLOG)"});
  const RecordingCanvas dc = Draw();
  const auto& f = GraphFrame;
  const auto curves = Curves(dc, 101);
  ASSERT_FALSE(curves.empty());
  EXPECT_EQ(curves[0].front().x, f.PlotLeft);  // the start at 0 s
  for (std::size_t i = 1; i < curves[0].size(); ++i) {
    EXPECT_GE(curves[0][i].x, f.PlotLeft) << i;
    EXPECT_LE(curves[0][i].x, f.PlotRight) << i;
  }
  EXPECT_LE(GraphAxes.XSpan, std::log10(5.5836e-8));
  EXPECT_GE(GraphAxes.XSpan + GraphAxes.XDecadeCount, std::log10(300.0));
}

// Over a grid the legend gets a white ground of its own, drawn after the
// grid lines and before its texts: on paper (where a text has no ground)
// the grid would otherwise run through its letters. Without a grid the
// legend has none.
TEST_F(GraphRenderer, GridLinesDoNotRunThroughTheLegend) {
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "no grid");
    Commands({grid ? "PLOT (TIME; PE1, PE2: GRID)" : "PLOT (TIME; PE1, PE2)"});
    RecordingCanvas dc = Draw();
    const auto& f = GraphFrame;
    std::size_t lastGrid = 0, ground = 0, firstLegend = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < dc.log.size(); ++i) {
      const std::string& op = dc.log[i];
      int x0, y0, x1, y1;
      if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4 && x0 == f.PlotLeft &&
          x1 == f.PlotRight && y0 == y1)
        lastGrid = i;
      if (std::sscanf(op.c_str(), "rect %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4 && i > 0 &&
          dc.log[i - 1] == "brush " + std::to_string(0xFFFFFF) && x0 > f.PlotLeft) {
        ground = i;
        left = x0, top = y0, right = x1, bottom = y1;
      }
      if (firstLegend == 0 && op.find("\"PE1: A\"") != std::string::npos) firstLegend = i;
    }
    ASSERT_GT(firstLegend, 0u) << Transcript(dc);
    if (!grid) {
      EXPECT_EQ(ground, 0u) << Transcript(dc);
      continue;
    }
    ASSERT_GT(lastGrid, 0u) << Transcript(dc);
    ASSERT_GT(ground, lastGrid) << Transcript(dc);
    EXPECT_LT(ground, firstLegend);
    for (const auto& t : dc.texts)
      if (t.text == "PE1: A" || t.text == "PE2: 100-A") {
        EXPECT_GE(t.x, left) << t.text;
        EXPECT_LE(t.x + dc.textExtent(t.text).x, right + 1) << t.text;
        EXPECT_GE(t.y, top) << t.text;
        EXPECT_LE(t.y + dc.fontHeight, bottom + 1) << t.text;
      }
  }
}

TEST_F(GraphRenderer, DataFileCurveBesideAComputedOne) {
  ThreePointDataFile();
  Commands({"PLOT (TIME; PE1, DF1(2))"});
  const RecordingCanvas dc = Draw();
  EXPECT_FALSE(GraphFrame.NoGraphDrawn);
  const auto t = Texts(dc);
  EXPECT_TRUE(Has(t, "Plot expression / Data"));
  EXPECT_TRUE(Has(t, "DF1(2)"));
  // Marker 10 (large triangle, apex down) at each point: m(0,4) l(4,-4) ...
  const auto& f = GraphFrame;
  for (auto [x, y] : {std::pair{10.0, 20.0}, {50.0, 40.0}, {90.0, 80.0}}) {
    const int px = f.PlotLeft + static_cast<int>((x - GraphAxes.XFrom) / GraphAxes.XSpan * (f.PlotRight - f.PlotLeft));
    const int py = f.PlotBottom + static_cast<int>((y - GraphAxes.YFrom) / GraphAxes.YSpan * (f.PlotTop - f.PlotBottom));
    const std::string stroke = "line " + std::to_string(px) + "," + std::to_string(py + 4) + " " +
                               std::to_string(px + 4) + "," + std::to_string(py - 4);
    EXPECT_NE(Transcript(dc).find(stroke), std::string::npos) << stroke;
  }
  // The data curve keeps the pen of the plot expression before it.
  EXPECT_EQ(Transcript(dc).find("pen " + std::to_string(Settings.CurveColours[2])), std::string::npos);
}

TEST_F(GraphRenderer, MessagesTakeTheGraphsPlace) {
  struct C {
    std::string what;
    std::function<void()> setUp;
    std::string first;
  };
  const std::vector<C> cases = {
      {"no command", [this] { Commands({}); }, "No graphics defined"},
      {"no table", [this] { Commands({"PLOT (TIME; PE1)"}); GraphicsTable.release(); }, "No graphics data available"},
      {"one step", [this] { Commands({"PLOT (TIME; PE1)"}); RunParameters.PlotStepCount = 1; },
       "Only one data point generated"},
      {"column gone", [this] { Commands({"PLOT (TIME; PE1)"}); GraphicsTableHeader = "#    TIME   " + Pad("PE7"); },
       "The setup has changed"},
      {"column beyond the file (y)", [this] {
         DataFileList.allocate(1);
         DataFileCount = 1;
         DataFileList.EntryLine(1) = "DF1:x";
         DataFileList.RowCount(1) = 3;
         DataFileList.ColumnCount(1) = 2;
         Commands({"PLOT (TIME; PE1, DF1(5))"});
       }, "No column 5 in data file DF1 for DF1(5)"},
      {"column beyond the file", [this] {
         DataFileList.allocate(1);
         DataFileCount = 1;
         DataFileList.EntryLine(1) = "DF1:x";
         DataFileList.RowCount(1) = 3;
         DataFileList.ColumnCount(1) = 2;
         Commands({"PLOT (DF1(3); PE1)"});
       }, "No column 3 in data file DF1 for DF1(3)"},
      {"run active", [this] { Commands({"PLOT (TIME; PE1)"}); RunActive = true; }, "No graphics data available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    c.setUp();
    const RecordingCanvas dc = Draw();
    RunActive = false;
    EXPECT_TRUE(GraphFrame.NoGraphDrawn);
    EXPECT_TRUE(Has(Texts(dc), c.first)) << (Texts(dc).empty() ? "" : Texts(dc).front());
    EXPECT_TRUE(Curves(dc, 3).empty());
  }
  // A command number beyond the list shows the first command.
  Fill();
  Commands({"PLOT (TIME; PE1)"});
  CurrentPlot = 5;
  EXPECT_FALSE(Curves(Draw(), 101).empty());
}

TEST_F(GraphRenderer, AutoScaleSetsSliderPageAndScroll) {
  Commands({"PLOT (TIME; PE1)"});
  DialogObject& page = DialogTable[112];
  struct C { double tstart, tend; int slider, pageSize, position; };
  for (const C& c : std::vector<C>{{10, 90, 0, 888, 12}, {0, 80, 0, 987, 0}}) {
    // The rows of a run from TSTART to TEND; the case's times typed since
    // (no Analyze) do not count: the rows do.
    for (int r = 0; r <= 100; ++r) GraphicsTable(r, 0) = c.tstart + (c.tend - c.tstart) * r / 100;
    RunParameters.TSTART = 0;
    RunParameters.TEND = 3;
    AUTO_XSCALE();
    int slider = -1, pageSize = -1, position = -1;
    DLGREADINT(page, 1263, slider, dlg_position);
    DLGREADINT(page, 1262, pageSize, dlg_pagestep);
    DLGREADINT(page, 1262, position, dlg_position);
    EXPECT_EQ(slider, c.slider);
    EXPECT_EQ(pageSize, c.pageSize);
    EXPECT_EQ(position, c.position);  // never negative
  }
  Commands({"PLOT (TIME; PE1: XLOG)"});
  AUTO_XSCALE();
  EXPECT_EQ(port->shown, std::vector<std::string>{"Logarithmic x-axis already autoscaled"});
}

}  // namespace
}  // namespace solvarion::ui
