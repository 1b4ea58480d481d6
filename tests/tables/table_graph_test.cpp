// The table graph on a recording canvas: titles, frame message, the spline
// through the marks, two y columns, the logarithmic x axis with its guarded
// spline pass, tables of fewer than two rows, curves kept inside the frame
// on every device; and a picture to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <filesystem>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/number_text.h"
#include "graphics/canvas.h"
#include "graphics/clip_geometry.h"
#include "graphics/graph_axes.h"
#include "graphics/painter_canvas.h"
#include "graphics/print_results.h"
#include "tables/table_graph.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;
using sv::CurrentTable;

namespace {

// Keeps what was drawn.
class Recording final : public Canvas {
 public:
  struct Text {
    int x, y, angle;
    std::string text;
  };
  std::vector<std::vector<CanvasPoint>> lines;
  std::vector<int> lineColours;
  std::vector<Text> texts;
  int colour = 0, angle = 0;
  void setPen(int c, int, PenStyle) override { colour = c; }
  void setBrush(int) override {}
  void polyline(const std::vector<CanvasPoint>& p) override {
    lines.push_back(p);
    lineColours.push_back(colour);
  }
  void rectangle(int l, int t, int r, int b) override { polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}); }
  void setFont(const std::string&, int, bool, bool, int a) override { angle = a; }
  void setTextColour(int) override {}
  void text(int x, int y, const std::string& t) override { texts.push_back({x, y, angle, t}); }
  CanvasPoint textExtent(const std::string& t) override { return {7 * static_cast<int>(t.size()), 14}; }
  void polygon(const std::vector<CanvasPoint>& p) override {
    std::vector<CanvasPoint> closed = p;
    if (!p.empty()) closed.push_back(p.front());
    polyline(closed);
  }
  void setClip(const CanvasRect&) override {}
  void clearClip() override {}
  void save() override {}
  void restore() override {}
  int dpiX() const override { return 102; }
  int dpiY() const override { return 102; }
  double unitsPerCm() const override { return 40.0; }
  int width() const override { return 780; }
  int height() const override { return 460; }

  bool hasText(const std::string& t) const {
    return std::any_of(texts.begin(), texts.end(), [&](const Text& x) { return x.text == t; });
  }
  // The marks, drawn stroke by stroke: a diamond has four diagonal strokes
  // of 3 by 3, a square four strokes of 4 along the axes (ticks are 3, 6, 8
  // or 14 long).
  int marks() const {
    int strokes = 0;
    for (const auto& l : lines) {
      if (l.size() != 2) continue;
      const int dx = std::abs(l[1].x - l[0].x), dy = std::abs(l[1].y - l[0].y);
      if ((dx == 3 && dy == 3) || (dx == 4 && dy == 0) || (dx == 0 && dy == 4)) ++strokes;
    }
    return strokes / 4;
  }
  // The longest polyline: the spline curve.
  const std::vector<CanvasPoint>* curve() const {
    const std::vector<CanvasPoint>* best = nullptr;
    for (const auto& l : lines)
      if (l.size() > 5 && (!best || l.size() > best->size())) best = &l;
    return best;
  }
};

// Keeps what a clipping device would show of every polyline.
class ClippingRecorder final : public Canvas {
 public:
  struct Drawn {
    std::vector<CanvasPoint> points;               // as drawn
    std::vector<std::vector<CanvasPoint>> visible;  // what the clip lets through
  };
  std::vector<Drawn> drawn;
  std::vector<std::optional<CanvasRect>> saved;
  std::optional<CanvasRect> clip;

  void setPen(int, int, PenStyle) override {}
  void setBrush(int) override {}
  void setTextColour(int) override {}
  void polyline(const std::vector<CanvasPoint>& p) override {
    drawn.push_back({p, clip ? ClipPolyline(p, *clip) : std::vector<std::vector<CanvasPoint>>{p}});
  }
  void polygon(const std::vector<CanvasPoint>& p) override { polyline(p); }
  void rectangle(int l, int t, int r, int b) override { polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}); }
  void setFont(const std::string&, int, bool, bool, int) override {}
  void text(int, int, const std::string&) override {}
  CanvasPoint textExtent(const std::string& t) override { return {7 * static_cast<int>(t.size()), 14}; }
  void setClip(const CanvasRect& r) override {
    clip = clip ? Intersect(*clip, r).value_or(CanvasRect{0, 0, 0, 0}) : r;
  }
  void clearClip() override { clip.reset(); }
  void save() override { saved.push_back(clip); }
  void restore() override {
    if (saved.empty()) return;
    clip = saved.back();
    saved.pop_back();
  }
  int dpiX() const override { return 102; }
  int dpiY() const override { return 102; }
  double unitsPerCm() const override { return 40.0; }
  int width() const override { return 780; }
  int height() const override { return 460; }

  // The curve: the polyline of most points.
  const Drawn* curve() const {
    const Drawn* best = nullptr;
    for (const auto& d : drawn)
      if (d.points.size() > 5 && (!best || d.points.size() > best->points.size())) best = &d;
    return best;
  }
};

class TableGraph : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tablegraph", saved_, dir_)); }
  static void TearDownTestSuite() { apptest::StopProgram(saved_); }
  void SetUp() override {
    port_ = apptest::Record();
    Tables({});
    DLGPUTLOGICAL(DialogTable[140], 1463, false);
    DLGPUTINT(DialogTable[140], 1263, 0, dlg_position);
    DLGPUTINT(DialogTable[140], 1262, 0, dlg_position);
    DLGPUTINT(DialogTable[140], 1262, 1000, dlg_pagestep);
    TableDateStamp = [] { return std::string("10-dec-2026 12:30 "); };
  }
  // Puts the tables (header, rows...) into the store, table 1 current.
  static void Tables(const std::vector<std::vector<std::string>>& tables) {
    sv::TableLines.release();
    sv::TableStore.TableFirstLine.release();
    sv::TableStore.TableRowCount.release();
    sv::TableCount = 0;
    sv::RunParameters.TableLineCount = 0;
    for (const auto& t : tables) sv::AppendTable(t[0], {t.begin() + 1, t.end()});
    CurrentTable = tables.empty() ? 0 : 1;
    DrawnTable = 0;
  }
  static Recording Draw() {
    Recording dc;
    PLOT_TABLE(dc, 40.0f, 0, 459, 779, 0, false);
    return dc;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

TEST_F(TableGraph, NoTableShowsOnlyTheMessage) {
  const Recording dc = Draw();
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "No table data available");
  EXPECT_TRUE(dc.lines.empty());
  // Centred slightly above the middle of the frame.
  EXPECT_LT(dc.texts[0].y, (PlotFrame.Top + PlotFrame.Bottom) / 2);
}

TEST_F(TableGraph, SplineThroughTheMarksWithinTheYAxis) {
  Tables({{"TABLE TIME TEMP", "0 300", "10 350", "20 330"}});
  const Recording dc = Draw();
  for (const char* t : {"Temperature", "Simulation time", "Table TIME TEMP", "10-dec-2026 12:30"})
    EXPECT_TRUE(std::any_of(dc.texts.begin(), dc.texts.end(),
                            [&](const auto& x) { return x.text.find(t) != std::string::npos; }))
        << t;
  EXPECT_EQ(dc.marks(), 3);
  const auto* curve = dc.curve();
  ASSERT_NE(curve, nullptr);
  // The curve rises above the highest row between the rows, and the y axis
  // covers the rise and reaches down to 0.
  const int y350 = static_cast<int>(PlotFrame.Bottom + (PlotFrame.Top - PlotFrame.Bottom) *
                                                           (350 - GraphState.TableYMinimum) / GraphState.TableYSpan);
  const auto top = std::min_element(curve->begin(), curve->end(), [](auto a, auto b) { return a.y < b.y; });
  EXPECT_LT(top->y, y350);
  EXPECT_GE(top->y, PlotFrame.Top);
  EXPECT_EQ(GraphState.TableYMinimum, 0.0);
  // The curve ends in the last row.
  EXPECT_EQ(curve->back().y, static_cast<int>(PlotFrame.Bottom + (PlotFrame.Top - PlotFrame.Bottom) *
                                                                      (330 - GraphState.TableYMinimum) /
                                                                      GraphState.TableYSpan));
  // One y column: the right frame margin is half the left one.
  EXPECT_EQ(779 - PlotFrame.Right, PlotFrame.Left / 2);
}

// The y axis holds every row of the table, the first and the last among
// them, with room above the highest.
TEST_F(TableGraph, TheYAxisHoldsEveryRow) {
  Tables({{"TABLE TIME TEMP", "0 1000", "10 300", "20 320", "30 250"}});
  const Recording dc = Draw();
  EXPECT_EQ(dc.marks(), 4);
  EXPECT_LE(GraphState.TableYMinimum, 250.0);
  EXPECT_GT(GraphState.TableYMinimum + GraphState.TableYSpan, 1000.0);
  const auto* curve = dc.curve();
  ASSERT_NE(curve, nullptr);
  for (const auto& p : *curve) {
    EXPECT_GE(p.y, PlotFrame.Top);
    EXPECT_LE(p.y, PlotFrame.Bottom);
  }
}

TEST_F(TableGraph, TwoYColumnsGetTheirOwnAxisColourAndSquares) {
  Settings.CurveColours[3] = 0xFF0000;
  Tables({{"TABLE TIME TEMP TEMP2", "0 300 280", "10 350 300", "20 330 310"}});
  const Recording dc = Draw();
  EXPECT_TRUE(dc.hasText("First temperature"));
  EXPECT_TRUE(dc.hasText("Second temperature"));
  EXPECT_EQ(dc.marks(), 6);
  EXPECT_EQ(779 - PlotFrame.Right, PlotFrame.Left);
  EXPECT_TRUE(std::count(dc.lineColours.begin(), dc.lineColours.end(), 0xFF0000) > 3);
}

TEST_F(TableGraph, ReactionTableTitlesAndAutomaticWindow) {
  Tables({{"TABLE TEMP Re5", "300 1.0E+08", "350 1.5E+08", "400 2.0E+08"}});
  const Recording dc = Draw();
  EXPECT_TRUE(dc.hasText("Rate of reaction Re5 (A-value)"));
  EXPECT_TRUE(dc.hasText("Temperature"));
  // 300 to 400 on the scale 0 to 500: zoom level 4, page 222, position 578.
  int level = 0, page = 0, position = 0;
  DLGREADINT(DialogTable[140], 1263, level, dlg_position);
  DLGREADINT(DialogTable[140], 1262, page, dlg_pagestep);
  DLGREADINT(DialogTable[140], 1262, position, dlg_position);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(page, 222);
  EXPECT_EQ(position, 578);
  EXPECT_EQ(dc.marks(), 3);
}

// The logarithmic spline pass runs from the first x to the last only: a last
// x of 1 or below 1, a first x of 0 and one row all end.
TEST_F(TableGraph, LogarithmicAxisAndShortTables) {
  DLGPUTLOGICAL(DialogTable[140], 1463, true);
  struct Case {
    std::vector<std::string> table;
    int marks;
    bool curve;
  };
  const std::vector<Case> cases = {
      {{"TABLE TIME TEMP", "0.1 300", "1 310"}, 2, true},
      {{"TABLE TIME TEMP", "0.01 300", "0.5 310"}, 2, true},
      {{"TABLE TIME TEMP", "0 300", "10 310", "100 320"}, 2, true},  // the row at 0 lies left of the frame
      {{"TABLE TIME TEMP", "0 300"}, 0, false},
      {{"TABLE TIME TEMP", "5 300"}, 1, false},
  };
  for (const Case& c : cases) {
    Tables({c.table});
    const Recording dc = Draw();
    EXPECT_EQ(dc.marks(), c.marks) << c.table[1];
    EXPECT_EQ(dc.curve() != nullptr, c.curve) << c.table[1];
  }
  DLGPUTLOGICAL(DialogTable[140], 1463, false);
  Tables({{"TABLE TIME TEMP", "5 300"}});
  EXPECT_EQ(Draw().marks(), 1);
  Tables({{"TABLE TIME TEMP"}});
  EXPECT_TRUE(Draw().hasText("No table data available"));
  // A row with only its x is no row the run reads: nothing of the table is
  // drawn, the row named.
  port_->shown.clear();
  Tables({{"TABLE TIME TEMP", "5", "10 300"}});
  EXPECT_EQ(Draw().marks(), 0);
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"Draw_Table - error reading table\rTABLE ERROR: BAD RECORD: 5"}));
}

TEST_F(TableGraph, UnreadableRowIsReportedOnce) {
  Tables({{"TABLE TIME TEMP", "0 300", "ten 310"}});
  const Recording first = Draw();
  EXPECT_TRUE(first.hasText("No table data available"));
  EXPECT_EQ(first.marks(), 0);
  Draw();
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"Draw_Table - error reading table\rTABLE ERROR: BAD RECORD: ten 310"}));
}

// Print (into a PDF file) and metafile of the table graph in the graph view.
TEST_F(TableGraph, PrintAndMetafile) {
  Tables({{"TABLE TIME TEMP", "0 300", "10 350", "20 330"}});
  DLGPUTLOGICAL(DialogTable[140], 1502, true);
  const fs::path pdf = dir_ / "table_graph.pdf";
  SetPrinterDialogRunner([pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    return true;
  });
  SelectTab(TabOf(140));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  ASSERT_TRUE(TableGraphView);
  PrintCommand(MainDialog());
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 1000u);
  const std::string emf = SaveGraphAs((dir_ / "table").string(), "", true);
  ASSERT_FALSE(emf.empty());
  EXPECT_GT(fs::file_size(emf), 500u);
  EXPECT_TRUE(port_->shown.empty());
  DLGPUTLOGICAL(DialogTable[140], 1501, true);
  TableGraphView = false;
}

// A picture of the page graph to look at.
TEST_F(TableGraph, PictureOfTheGraph) {
  Tables({{"TABLE TIME TEMP TEMP2", "0 300 290", "10 350 300", "20 330 320", "30 335 330", "40 300 340"}});
  QImage image(780, 460, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.fillRect(1, 1, 778, 458, QColor(192, 192, 192));
    PainterCanvas canvas(p);
    PLOT_TABLE(canvas, 40.0f, 0, 459, 779, 0, false);
  }
  // Into the build folder: the current folder is that of the last case loaded.
  const fs::path png = fs::path(SOLVARION_APP_TEST_OUTPUT) / "table_graph.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
  // Something was drawn inside the frame.
  int dark = 0;
  for (int y = PlotFrame.Top + 2; y < PlotFrame.Bottom - 2; ++y)
    for (int x = PlotFrame.Left + 2; x < PlotFrame.Right - 2; ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 200);
}

// The drawing sets the clip itself, so a device that honours clips (window,
// printer, metafile) shows nothing of a curve beyond the frame.
class TableGraphClip : public TableGraph {
 protected:
  static void View(int zoom, int position, int width) {
    DLGPUTINT(DialogTable[140], 1263, zoom, dlg_position);
    DLGPUTINT(DialogTable[140], 1262, width, dlg_pagestep);
    DLGPUTINT(DialogTable[140], 1262, position, dlg_position);
  }
  // Every point of the curve that shows lies on or inside the frame.
  static void ExpectCurveInFrame(const ClippingRecorder& dc, const char* what) {
    const auto* c = dc.curve();
    ASSERT_NE(c, nullptr) << what;
    const auto& f = PlotFrame;
    for (const auto& piece : c->visible)
      for (const CanvasPoint& p : piece) {
        EXPECT_GE(p.x, f.Left) << what;
        EXPECT_LE(p.x, f.Right + 1) << what;
        EXPECT_GE(p.y, f.Top - 1) << what;
        EXPECT_LE(p.y, f.Bottom + 1) << what;
      }
  }
};

// Zoomed in on the middle of the table: the closing segment to the last row
// lies far right of the frame.
TEST_F(TableGraphClip, ZoomedInTheCurveStopsAtTheFrame) {
  std::vector<std::string> table = {"TABLE TIME TEMP"};
  for (int k = 0; k <= 10; ++k) table.push_back(std::to_string(10 * k) + " " + std::to_string(300 + (k % 3) * 20));
  Tables({table});
  ClippingRecorder first;
  PLOT_TABLE(first, 40.0f, 0, 459, 779, 0, false);  // loads the rows
  View(6, 300, 125);
  ClippingRecorder dc;
  PLOT_TABLE(dc, 40.0f, 0, 459, 779, 0, false);
  const auto* c = dc.curve();
  ASSERT_NE(c, nullptr);
  const bool beyond = std::any_of(c->points.begin(), c->points.end(), [](const CanvasPoint& p) { return p.x > PlotFrame.Right + 1; });
  EXPECT_TRUE(beyond) << "the case shows the fault: the last row lies beyond the frame";
  ExpectCurveInFrame(dc, "zoomed in");
  EXPECT_TRUE(port_->shown.empty());
}

// A hand-written table with a repeated x: whatever the spline gives there,
// nothing crosses the header above the frame.
TEST_F(TableGraphClip, RepeatedXStaysInTheFrame) {
  Tables({{"TABLE TIME TEMP", "0 300", "10 310", "10 320", "20 330", "30 320"}});
  View(0, 0, 1000);
  ClippingRecorder dc;
  PLOT_TABLE(dc, 40.0f, 0, 459, 779, 0, false);
  ExpectCurveInFrame(dc, "repeated x");
}

// A repeated x: the curve steps from the one row to the other there and
// passes through every row, with nothing far off.
TEST_F(TableGraph, RepeatedXDrawsTheCurveThroughBothRows) {
  Tables({{"TABLE TIME TEMP", "0 300", "10 310", "10 320", "20 330", "30 320"}});
  const Recording dc = Draw();
  const auto* curve = dc.curve();
  ASSERT_NE(curve, nullptr);
  const auto& f = PlotFrame;
  auto px = [&](double x) { return f.Left + (f.Right - f.Left) * (x - GraphAxes.XFrom) / GraphAxes.XSpan; };
  auto py = [&](double y) {
    return f.Bottom + (f.Top - f.Bottom) * (y - GraphState.TableYMinimum) / GraphState.TableYSpan;
  };
  for (const CanvasPoint& p : *curve) {
    EXPECT_GE(p.y, f.Top - 1);
    EXPECT_LE(p.y, f.Bottom + 1);
  }
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 300}, {10, 310}, {10, 320}, {20, 330}, {30, 320}}) {
    const double rowX = px(x), rowY = py(y);
    const bool passed = std::any_of(curve->begin(), curve->end(), [&](const CanvasPoint& p) {
      return std::abs(p.x - rowX) <= 2 && std::abs(p.y - rowY) <= 2;
    });
    EXPECT_TRUE(passed) << "the curve misses the row " << x << " " << y;
  }
  EXPECT_TRUE(port_->shown.empty());
}

}  // namespace

// The tick labels under the x axis never touch: between two labels there
// is room (a table of 290 and 310 K is labelled every 2 K, "304.0" beside
// "306.0" with no room would read as one number).
TEST_F(TableGraph, XAxisLabelsStandApart) {
  Tables({{"TABLE TEMP RE1", "290  1.0E9", "310  3.0E9"}});
  for (int right : {779, 600, 500, 420, 360}) {  // graphs of every width
    SCOPED_TRACE(right);
    Recording dc;
    PLOT_TABLE(dc, 40.0f, 0, 459, right, 0, false);
    std::vector<std::pair<int, int>> spans;  // left and right end of each label
    for (const auto& t : dc.texts) {
      if (t.angle != 0 || t.y <= PlotFrame.Bottom || t.text.find('.') == std::string::npos) continue;
      double v = 0;
      if (!sv::ReadNumberText(t.text, v)) continue;
      spans.emplace_back(t.x, t.x + 7 * static_cast<int>(t.text.size()));
    }
    ASSERT_GE(spans.size(), 2u);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_GE(spans[i].first - spans[i - 1].second, 7) << i;
  }
}
