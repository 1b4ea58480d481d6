// The table graph keeps its curves inside the frame on every device: the
// drawing sets the clip itself, so a canvas that honours clips (window,
// printer, metafile) shows nothing of a curve beyond the frame, zoomed in
// or for a table with a repeated x.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/message_filter.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "graphics/canvas.h"
#include "graphics/clip_geometry.h"
#include "tables/table_graph.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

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

class TableGraphClip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tablegraphclip", saved_, dir_)); }
  static void TearDownTestSuite() { apptest::StopProgram(saved_); }
  void SetUp() override {
    port_ = apptest::Record();
    DLGPUTLOGICAL(DialogTable[140], 1463, false);
  }
  static void Table(const std::vector<std::string>& rows) {
    sv::TableLines.release();
    sv::TableStore.TableFirstLine.release();
    sv::TableStore.TableRowCount.release();
    sv::TableCount = 0;
    sv::RunParameters.TableLineCount = 0;
    sv::AppendTable("TABLE TIME TEMP", rows);
    sv::CurrentTable = 1;
    DrawnTable = 0;
  }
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
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

// Zoomed in on the middle of the table: the closing segment to the last row
// lies far right of the frame.
TEST_F(TableGraphClip, ZoomedInTheCurveStopsAtTheFrame) {
  std::vector<std::string> rows;
  for (int k = 0; k <= 10; ++k) rows.push_back(std::to_string(10 * k) + " " + std::to_string(300 + (k % 3) * 20));
  Table(rows);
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
  Table({"0 300", "10 310", "10 320", "20 330", "30 320"});
  View(0, 0, 1000);
  ClippingRecorder dc;
  PLOT_TABLE(dc, 40.0f, 0, 459, 779, 0, false);
  ExpectCurveInFrame(dc, "repeated x");
}

}  // namespace
