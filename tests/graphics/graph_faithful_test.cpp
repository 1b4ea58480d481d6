// What a graph shows is what the results hold, on every device: the sums of
// squared deviations and the job step marks keep their place and size on a
// printer page, a plot expression that has no x values on a data-column page
// is left out and named, the legend hides no curve, and a curve whose
// expression changed since the run is not drawn under the new name.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/message_filter.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_run.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"
#include "graphics/painter_canvas.h"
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
    // The job a test made up is cleared as the program clears a job: its
    // steps, their arrays and their room together.
    ClearJob();
    JobRun.Table = {};
    ForgetPlotExpressionsOfRun();
    GraphResults::TearDown();
  }
  static RecordingCanvas Draw(double res) { return DrawLandscape(res); }
  static const RecordingCanvas::Text* Find(const RecordingCanvas& dc, const std::string& start) {
    for (const auto& t : dc.texts)
      if (t.text.rfind(start, 0) == 0) return &t;
    return nullptr;
  }
  // Pieces of curves (lines in another pen than the frame's) that pass
  // through the cell of a text drawn inside the frame or below it.
  static int CurvePartsUnderText(const RecordingCanvas& dc) {
    struct Cell {
      int l, t, r, b;
    };
    std::vector<Cell> cells;
    std::vector<RecordingCanvas::Line> curves;
    int height = 13, colour = 0, angle = 0;
    for (const auto& op : dc.log) {
      if (op.rfind("font ", 0) == 0) {
        graphtest::ReadFontEntry(op, height, angle);
      } else if (op.rfind("pen ", 0) == 0) {
        colour = std::stoi(op.substr(4));
      } else if (op.rfind("text ", 0) == 0 && angle == 0) {
        int x = 0, y = 0;
        std::sscanf(op.c_str(), "text %d,%d", &x, &y);
        const auto open = op.find('"');
        const int chars = static_cast<int>(op.size() - open - 2);
        if (y >= GraphFrame.PlotTop) cells.push_back({x, y, x + chars * (height / 2), y + height});
      } else if (op.rfind("line ", 0) == 0 && colour != Settings.CurveColours[0]) {
        std::istringstream in(op.substr(5));
        std::vector<std::pair<int, int>> points;
        for (std::string p; in >> p;) points.emplace_back(std::stoi(p), std::stoi(p.substr(p.find(',') + 1)));
        for (std::size_t i = 1; i < points.size(); ++i)
          curves.push_back({points[i - 1].first, points[i - 1].second, points[i].first, points[i].second});
      }
    }
    int under = 0;
    for (const Cell& c : cells) {
      for (const auto& l : curves) {
        // Sampled along the piece: any point inside the cell.
        const int steps = std::max({std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0), 1});
        for (int k = 0; k <= steps; ++k) {
          const int x = l.x0 + (l.x1 - l.x0) * k / steps, y = l.y0 + (l.y1 - l.y0) * k / steps;
          if (x >= c.l && x < c.r && y >= c.t && y < c.b) {
            ++under;
            break;
          }
        }
      }
    }
    return under;
  }
  static int Count(const RecordingCanvas& dc, const std::string& part) {
    int n = 0;
    for (const auto& t : dc.texts) n += t.text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(GraphFaithful, SumOfSquaresKeepsItsPlaceOnPaper) {
  ThreePointDataFile();
  Commands({"PLOT (TIME; PE1, DF1(2))"});
  SSDCommands.allocate(1);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDValues.allocate(1);
  SSDValues(1) = 1.7520683e-2;
  RunParameters.SSDCommandCount = 1;
  struct Seen {
    double across, rise;  // centimetres from the frame's left and bottom
  };
  std::vector<Seen> seen;
  for (double res : {ScreenRes, PrinterRes}) {
    SCOPED_TRACE(res);
    const RecordingCanvas dc = Draw(res);
    const auto* t = Find(dc, "SSD(DF1,PE1) = ");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "SSD(DF1,PE1) = 1.7520683E-02");
    EXPECT_EQ(CurvePartsUnderText(dc), 0);
    const auto& f = GraphFrame;
    seen.push_back({(t->x - f.PlotLeft) / res, (f.PlotBottom - t->y) / res});
  }
  // The same place on the page as on the screen.
  EXPECT_NEAR(seen[1].across, seen[0].across, 0.1);
  EXPECT_NEAR(seen[1].rise, seen[0].rise, 0.15);
}

// Curves of many shapes, among them some that pass every corner: the legend
// and the sums of squared deviations stand where no curve passes, inside
// the frame or below it, on the screen and on paper.
TEST_F(GraphFaithful, LegendAndSumsStandWhereNoCurvePasses) {
  struct Shape {
    std::string what;
    double (*pe1)(int r), (*pe2)(int r);
  };
  const Shape shapes[] = {
      {"rising and falling", [](int r) { return 2.4 * r; }, [](int r) { return 240 - 2.4 * r; }},
      {"zigzag over the whole frame", [](int r) { return (r % 2) * 240.0; }, [](int r) { return 120.0; }},
      {"a step to the top", [](int r) { return r < 50 ? 0.0 : 240.0; }, [](int r) { return r * 1.0; }},
      {"a band along the top", [](int r) { return 230.0 + (r % 3) * 5; }, [](int r) { return r < 3 ? 0.0 : 10.0; }},
  };
  RunParameters.TEND = 240;
  Commands({"PLOT (TIME; PE1, PE2)"});
  SSDCommands.allocate(2);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDCommands(2) = "SSD(DF1,PE2)";
  SSDValues.allocate(2);
  SSDValues(1) = 1.25;
  SSDValues(2) = 2.5;
  RunParameters.SSDCommandCount = 2;
  for (const Shape& s : shapes) {
    for (int r = 0; r <= 100; ++r) {
      GraphicsTable(r, 0) = 2.4 * r;
      GraphicsTable(r, 1) = s.pe1(r);
      GraphicsTable(r, 2) = s.pe2(r);
    }
    for (double res : {ScreenRes, PrinterRes}) {
      SCOPED_TRACE(s.what + " at " + std::to_string(res));
      const RecordingCanvas dc = Draw(res);
      ASSERT_FALSE(GraphFrame.NoGraphDrawn);
      EXPECT_EQ(CurvePartsUnderText(dc), 0);
      for (const char* text : {"PE1: A", "PE2: 100-A", "SSD(DF1,PE1) = 1.2500000E+00"}) {
        const auto* t = Find(dc, text);
        ASSERT_NE(t, nullptr) << text;
        // Inside the frame, or below it with room for every line.
        EXPECT_TRUE(t->y >= GraphFrame.PlotTop && t->y < 18 * res) << text << " at " << t->y;
      }
      // The frame keeps most of the picture.
      EXPECT_GT(GraphFrame.PlotBottom - GraphFrame.PlotTop, 10 * res);
    }
  }
}

// Many sums of squared deviations (16 in a case, with curves in every
// corner): every sum drawn lies inside the picture, none is left out
// without a word, and the frame keeps at least half its height, on the
// screen and on paper; a few sums stay one column inside the frame.
TEST_F(GraphFaithful, ManySumsStayInsideThePictureAndTheFrameKeepsItsHeight) {
  RunParameters.TEND = 100;
  Commands({"PLOT (TIME; PE1, PE2)"});
  for (int r = 0; r <= 100; ++r) GraphicsTable(r, 1) = (r % 2) * 100.0;  // a zigzag over the whole frame
  const auto give = [](int count) {
    SSDCommands.allocate(std::max(count, 1));
    SSDValues.allocate(std::max(count, 1));
    for (int s = 1; s <= count; ++s) {
      SSDCommands(s) = "SSD(DF" + std::to_string(s) + ",PE1)       ! reading " + std::to_string(s);
      SSDValues(s) = 0.25 * s;
    }
    RunParameters.SSDCommandCount = count;
  };
  for (int count : {1, 3, 16, 60}) {
    for (double res : {ScreenRes, PrinterRes}) {
      SCOPED_TRACE(std::to_string(count) + " sums at " + std::to_string(res));
      give(0);
      Draw(res);
      const int fullHeight = GraphFrame.PlotBottom - GraphFrame.PlotTop;
      give(count);
      RecordingCanvas dc = Draw(res);
      ASSERT_FALSE(GraphFrame.NoGraphDrawn);
      EXPECT_GE(2 * (GraphFrame.PlotBottom - GraphFrame.PlotTop), fullHeight);
      int drawn = 0, untold = count;
      for (const auto& t : dc.texts) {
        const bool sum = t.text.find("SSD(DF") != std::string::npos;
        int more = 0;
        const bool note = std::sscanf(t.text.c_str(), "+%d more sums, see the report", &more) == 1;
        if (!sum && !note) continue;
        const CanvasPoint e = dc.textExtent(t.text);
        EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + e.x <= dc.width() && t.y + e.y <= dc.height())
            << t.text << " at " << t.x << "," << t.y;
        drawn += sum;
        untold -= sum ? 1 : more;
      }
      EXPECT_EQ(untold, 0) << drawn << " drawn";
      if (count <= 3) {
        EXPECT_EQ(drawn, count);
      }
      if (count == 16) {
        EXPECT_EQ(drawn, 16) << "room for two columns of eight";
      }
    }
  }
}

// A canvas that hands everything but the texts to another, and keeps the
// cells the texts would take there.
class TextCells final : public Canvas {
 public:
  explicit TextCells(Canvas& to) : to_(to) {}
  std::vector<CanvasRect> cells;
  void setPen(int c, int w, PenStyle s) override { to_.setPen(c, w, s); }
  void setBrush(int c) override { to_.setBrush(c); }
  void setTextColour(int c) override { to_.setTextColour(c); }
  void polyline(const std::vector<CanvasPoint>& p) override { to_.polyline(p); }
  void polygon(const std::vector<CanvasPoint>& p) override { to_.polygon(p); }
  void rectangle(int l, int t, int r, int b) override { to_.rectangle(l, t, r, b); }
  void setFont(const std::string& f, int h, bool b, bool i, int a) override {
    angle_ = a;
    to_.setFont(f, h, b, i, a);
  }
  void text(int x, int y, const std::string& t) override {
    const CanvasPoint e = to_.textExtent(t);
    if (angle_ == 0) cells.push_back({x, y, x + e.x, y + e.y});
  }
  CanvasPoint textExtent(const std::string& t) override { return to_.textExtent(t); }
  void setClip(const CanvasRect& r) override { to_.setClip(r); }
  void clearClip() override { to_.clearClip(); }
  void save() override { to_.save(); }
  void restore() override { to_.restore(); }
  double unitsPerCm() const override { return to_.unitsPerCm(); }
  int dpiX() const override { return to_.dpiX(); }
  int dpiY() const override { return to_.dpiY(); }
  int width() const override { return to_.width(); }
  int height() const override { return to_.height(); }

 private:
  Canvas& to_;
  int angle_ = 0;
};

// On the screen's picture: not one pixel of a curve lies where a text of the
// graph stands (the texts left out, the curves counted in their cells).
TEST_F(GraphFaithful, NoCurvePixelUnderTheTextsOnScreen) {
  SSDCommands.allocate(1);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDValues.allocate(1);
  SSDValues(1) = 1.25;
  RunParameters.SSDCommandCount = 1;
  Settings.CurveColours[1] = 0x0000FF;  // red
  Settings.CurveColours[2] = 0xFF0000;  // blue
  for (bool zigzag : {false, true}) {
    // Log-log: one curve ends in the top right corner, the other runs along
    // the top. Zigzag: a curve from the bottom to the top and back, 224 times.
    SCOPED_TRACE(zigzag ? "zigzag" : "log-log");
    RunParameters.TEND = zigzag ? 449 : 90;
    Commands({zigzag ? "PLOT (TIME; PE1, PE2: YLOG)" : "PLOT (TIME; PE1, PE2: XLOG, YLOG)"});
    for (int r = 0; r <= 100; ++r) {
      const double t = zigzag ? 4.49 * r : 0.9 * r;
      GraphicsTable(r, 0) = t;
      GraphicsTable(r, 1) = zigzag ? (r % 2 ? 900.0 : 1.0) : 0.9 * std::pow(10.0, t / 9);
      GraphicsTable(r, 2) = zigzag ? 30.0 : 4.6e9;
    }
    QImage image(1080, 720, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<CanvasRect> cells;
    {
      QPainter painter(&image);
      PainterCanvas screen(painter);
      TextCells texts(screen);
      PLOT_GRAPH(texts, static_cast<float>(ScreenRes), 0, 720, 1080, 0, false);
      cells = texts.cells;
    }
    ASSERT_FALSE(GraphFrame.NoGraphDrawn);
    int curvePixels = 0, under = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool curve = (c.red() > 150 && c.green() < 100 && c.blue() < 100) ||
                           (c.blue() > 150 && c.red() < 100 && c.green() < 100);
        if (!curve) continue;
        ++curvePixels;
        for (const CanvasRect& r : cells)
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && y > GraphFrame.PlotTop) {
            ++under;
            break;
          }
      }
    EXPECT_GT(curvePixels, 1000);
    EXPECT_EQ(under, 0);
    if (getenv("DBGCELLS")) image.save(zigzag ? "/tmp/i45shots/zig.png" : "/tmp/i45shots/loglog.png");
  }
}

// The header names the case (or job) and the time of the run whose results
// the graph draws, whatever the case is called now and whenever it is drawn.
TEST_F(GraphFaithful, HeaderNamesTheRunItDraws) {
  Commands({"PLOT (TIME; PE1)"});
  const std::string savedCase = CaseName;
  CaseName = "/cases/fricke-k520.slc";
  GraphicsTableSource = "fricke";
  GraphicsTableDate = "13-DEC-2026 08:43";
  for (double res : {ScreenRes, PrinterRes}) {
    const RecordingCanvas dc = Draw(res);
    EXPECT_NE(Find(dc, "fricke 13-dec-2026 08:43"), nullptr);
    EXPECT_EQ(Count(dc, "fricke-k520"), 0);
  }
  GraphicsTableSource.clear();
  GraphicsTableDate.clear();
  CaseName = savedCase;
}

TEST_F(GraphFaithful, JobStepMarksKeepTheirLengthOnPaper) {
  Commands({"PLOT (TIME; PE1)"});
  JobRunning = true;
  JobState.StepCount = 2;
  JobState.JobCycles = 1;
  // The runs the job's table holds ended at 30 and 70 s.
  JobRun.Table.runEnds = {30.0, 70.0};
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
