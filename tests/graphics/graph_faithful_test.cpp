// What a graph shows is what the results hold, on every device: the sums of
// squared deviations and the job step marks keep their place and size on a
// printer page, a plot expression that has no x values on a data-column page
// is left out and named, the legend hides no curve, and a curve whose
// expression changed since the run is not drawn under the new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/message_filter.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"
#include "graph_results_fixture.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

namespace fs = std::filesystem;
using testing::RecordingCanvas;

constexpr double ScreenRes = 40.0;           // pixels per centimetre of the picture
constexpr double PrinterRes = 600.0 / 2.54;  // a 600 dpi page

class GraphFaithful : public graphtest::GraphResults {
 protected:
  void SetUp() override {
    GraphResults::SetUp();
    ForgetPlotExpressionsOfRun();
  }
  void TearDown() override {
    SSDValues.release();
    SSDCommands.release();
    JobRunning = false;
    JobSteps.StepDurations.release();
    JobState.StepCount = 0;
    ForgetPlotExpressionsOfRun();
    GraphResults::TearDown();
  }
  // A landscape page of 27 x 18 cm at RES pixels per centimetre.
  static RecordingCanvas Draw(double res) {
    const int w = static_cast<int>(27 * res), h = static_cast<int>(18 * res);
    RecordingCanvas dc(res, w, h);
    PLOT_GRAPH(dc, static_cast<float>(res), 0, h, w, 0, false);
    return dc;
  }
  static const RecordingCanvas::Text* Find(const RecordingCanvas& dc, const std::string& start) {
    for (const auto& t : dc.texts)
      if (t.text.rfind(start, 0) == 0) return &t;
    return nullptr;
  }
  static int Count(const RecordingCanvas& dc, const std::string& part) {
    int n = 0;
    for (const auto& t : dc.texts) n += t.text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(GraphFaithful, SumOfSquaresStaysInsideTheFrameAtItsScreenPlaceOnPaper) {
  ThreePointDataFile();
  Commands({"PLOT (TIME; PE1, DF1(2))"});
  SSDCommands.allocate(1);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDValues.allocate(1);
  SSDValues(1) = 1.7520683e-2;
  RunParameters.SSDCommandCount = 1;
  struct Seen {
    double inset, rise;  // centimetres from the frame's left and bottom
  };
  std::vector<Seen> seen;
  for (double res : {ScreenRes, PrinterRes}) {
    SCOPED_TRACE(res);
    const RecordingCanvas dc = Draw(res);
    const auto* t = Find(dc, "SSD(DF1,PE1) = ");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "SSD(DF1,PE1) = 1.7520683E-02");
    const auto& f = GraphFrame;
    // The whole text cell lies inside the frame, which clips it.
    EXPECT_GE(t->y, f.PlotTop);
    EXPECT_LE(t->y + dc.fontHeight, f.PlotBottom) << "text of " << dc.fontHeight << " units at " << t->y;
    seen.push_back({(t->x - f.PlotLeft) / res, (f.PlotBottom - t->y) / res});
  }
  // Half a centimetre in from the frame on both; raised by the same amount
  // (a line and a little) relative to the text.
  EXPECT_NEAR(seen[0].inset, 0.5, 0.03);
  EXPECT_NEAR(seen[1].inset, seen[0].inset, 0.03);
  EXPECT_NEAR(seen[1].rise, seen[0].rise, 0.15);
}

TEST_F(GraphFaithful, JobStepMarksKeepTheirLengthOnPaper) {
  Commands({"PLOT (TIME; PE1)"});
  JobRunning = true;
  JobState.StepCount = 2;
  JobState.JobCycles = 1;
  JobSteps.StepDurations.allocate(2);
  JobSteps.StepDurations(1) = 30;
  JobSteps.StepDurations(2) = 40;
  std::vector<double> lengths;
  for (double res : {ScreenRes, PrinterRes}) {
    SCOPED_TRACE(res);
    const RecordingCanvas dc = Draw(res);
    const auto& f = GraphFrame;
    // The marks: what the dotted pen draws.
    int marks = 0;
    bool dotted = false;
    for (const auto& op : dc.log) {
      if (op.rfind("pen ", 0) == 0) dotted = op.back() == '0' + static_cast<int>(PenStyle::Dot);
      int x0, y0, x1, y1;
      if (!dotted || std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) != 4) continue;
      EXPECT_EQ(x0, x1);
      EXPECT_EQ(y0, f.PlotBottom);
      ++marks;
      lengths.push_back((y0 - y1) / res);
    }
    EXPECT_GE(marks, 2);
  }
  ASSERT_GE(lengths.size(), 2u);
  // 20 pixels of the screen: half a centimetre everywhere.
  for (double l : lengths) EXPECT_NEAR(l, 0.5, 0.03);
}

TEST_F(GraphFaithful, PlotExpressionOnADataColumnPageIsLeftOutAndNamed) {
  ThreePointDataFile();
  Commands({"PLOT (DF1(1); DF1(2), PE3)"});
  for (bool results : {true, false}) {
    SCOPED_TRACE(results ? "after a run" : "before a run");
    if (!results) GraphicsTable.release();
    const RecordingCanvas dc = Draw(ScreenRes);
    EXPECT_FALSE(GraphFrame.NoGraphDrawn);
    // The y scale is the data's (20..80), not PE3's (up to 1E+04).
    EXPECT_LE(GraphAxes.YFrom + GraphAxes.YSpan, 100.0);
    EXPECT_EQ(Find(dc, "PE3:"), nullptr);  // no legend row
    EXPECT_EQ(Count(dc, "PE3 not drawn"), 1);
  }
}

TEST_F(GraphFaithful, LegendHidesNoCurve) {
  // PE1 ends at the top right corner, where the legend stands.
  Commands({"PLOT (TIME; PE1, PE2)"});
  const RecordingCanvas dc = Draw(ScreenRes);
  bool curveDrawn = false, filledAfter = false;
  int brush = -1;
  for (const auto& op : dc.log) {
    if (op.rfind("brush ", 0) == 0) brush = std::stoi(op.substr(6));
    if (op.rfind("line ", 0) == 0 && std::count(op.begin(), op.end(), ',') > 50) curveDrawn = true;
    if (curveDrawn && op.rfind("rect ", 0) == 0 && brush >= 0) filledAfter = true;
  }
  EXPECT_TRUE(curveDrawn);
  EXPECT_FALSE(filledAfter) << "a filled box over the curves";
  EXPECT_NE(Find(dc, "PE1: A"), nullptr);
}

TEST_F(GraphFaithful, ExpressionChangedSinceTheRunIsNotDrawnUnderItsNewName) {
  Commands({"PLOT (TIME; PE1, PE2)", "PLOT (PE2; PE3)"});
  KeepPlotExpressionsOfRun();
  struct C {
    std::string what;
    int entry;
    std::string line;
    int plot;
    bool changed;
  };
  const std::vector<C> cases = {
      {"unchanged", 1, "PE1: A ! rising", 1, false},
      {"a new comment only", 1, "PE1:  A ! falling", 1, false},
      {"a curve's expression", 1, "PE1: 2*A ! rising", 1, true},
      {"the x expression", 2, "PE2: 50-A", 2, true},
      {"another page's expression", 3, "PE3: A", 1, false},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = PlotExpressionList(c.entry);
    PlotExpressionList(c.entry) = c.line;
    CurrentPlot = c.plot;
    const RecordingCanvas dc = Draw(ScreenRes);
    EXPECT_EQ(GraphFrame.NoGraphDrawn, c.changed);
    EXPECT_EQ(Find(dc, "The setup has changed") != nullptr, c.changed);
    PlotExpressionList(c.entry) = before;
  }
  // The next run computes the new expression: drawn again.
  PlotExpressionList(1) = "PE1: 2*A";
  KeepPlotExpressionsOfRun();
  CurrentPlot = 1;
  Draw(ScreenRes);
  EXPECT_FALSE(GraphFrame.NoGraphDrawn);
}

}  // namespace
}  // namespace solvarion::ui
