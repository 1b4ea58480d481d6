// The Graphics Output page zoomed in and scrolled along an hour of run time,
// as a user moves the zoom slider and the scroll bar: every x label and the
// cursor read-out show their values, and the bar stops the window at the end
// of the scale.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/base/number_text.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class GraphZoom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("graphzoom", saved_, dir_)); }
  static void TearDownTestSuite() {
    sv::GraphicsTable.release();
    sv::PlotCommandList.release();
    sv::PlotExpressionList.release();
    sv::PlotExpressionCount = 0;
    sv::RunParameters.PELineCount = 0;
    sv::RunParameters.PlotCommandCount = 0;
    CurrentPlot = 0;
    apptest::StopProgram(saved_);
  }
  // Each test starts from the whole scale: no zoom, no scroll.
  void TearDown() override {
    DLGPUTINT(DialogTable[112], 1263, 0, dlg_position);
    DLGPUTINT(DialogTable[112], 1262, 0, dlg_position);
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

std::string Text(int page, int id) {
  std::string t;
  DLGREADTEXT(DialogTable[page], id, t);
  return t;
}

}  // namespace

namespace {

// The results of a run of ROWS + 1 rows from START, STEP apart, with one
// plot expression drawn against time.
void RunResults(int rows, double start, double step) {
  auto& p = sv::RunParameters;
  p.PELineCount = 1;
  p.PlotCommandCount = 1;
  p.PlotStepCount = rows;
  p.TSTART = start;
  p.TEND = start + step * rows;
  sv::GraphicsTable.allocate(0, rows, 0, 1);
  for (int r = 0; r <= rows; ++r) {
    sv::GraphicsTable(r, 0) = start + step * r;
    sv::GraphicsTable(r, 1) = r / 1.2;
  }
  sv::GraphicsTableHeader = "#    TIME   PE1";
  sv::PlotCommandList.allocate(1);
  sv::PlotCommandList(1) = "PLOT (TIME; PE1)";
  sv::PlotExpressionList.allocate(1);
  sv::PlotExpressionList(1) = "PE1: A";
  sv::PlotExpressionCount = 1;
  sv::ForgetPlotExpressionsOfRun();
  CurrentPlot = 1;
  DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
}

}  // namespace

TEST_F(GraphZoom, LabelsAndReadoutFitAndTheBarStopsAtTheEnd) {
  RunResults(120, 0.0, 30.0);
  SelectTab(TabOf(112));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  auto* slider = qobject_cast<QAbstractSlider*>(DialogTable[112].widget(1263));
  auto* bar = qobject_cast<QAbstractSlider*>(DialogTable[112].widget(1262));
  QWidget* picture = DialogTable[112].widget(1023);
  ASSERT_TRUE(slider && bar && picture);
  ASSERT_TRUE(apptest::SpinUntil([&] { return picture->isVisible(); }));
  for (int i = 0; i < 6; ++i) slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_TRUE(apptest::WaitForRedraw());
  ASSERT_EQ(slider->value(), 6);
  bool atEnd = false;
  for (int step = 0; step < 40 && !atEnd; ++step) {
    atEnd = bar->value() == bar->maximum();
    picture->repaint();
    SCOPED_TRACE("scrolled to " + std::to_string(bar->value()));
    ASSERT_FALSE(GraphFrame.NoGraphDrawn);
    const auto& g = GraphAxes;
    // The window stays on the scale (0 .. the full span).
    EXPECT_GE(g.XFrom, 0.0);
    EXPECT_LE(g.XFrom + g.XSpan, g.XFullSpan * (1 + 1e-9));
    for (double x = g.XFrom; x <= g.XFrom + g.XSpan; x += g.XSpan / 8)
      EXPECT_EQ(LabelText(g.XLabelFormat, x).find('*'), std::string::npos) << x;
    // The pointer at the right edge of the frame: its x reads in full.
    const QPoint at(GraphFrame.PlotRight - 1, (GraphFrame.PlotTop + GraphFrame.PlotBottom) / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(picture->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    CHECKMESSAGE(picture, &move);
    const std::string readout = Text(112, 1269);
    EXPECT_FALSE(readout.empty());
    EXPECT_EQ(readout.find('*'), std::string::npos) << readout;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_TRUE(apptest::WaitForRedraw());
  }
  EXPECT_TRUE(atEnd) << "the bar reaches its end";
}

namespace {

// The text of field ID of the graph page fits its width: nothing cut at
// either end.
void ExpectShownWhole(int id) {
  auto* label = qobject_cast<QLabel*>(DialogTable[112].widget(id));
  ASSERT_NE(label, nullptr) << id;
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
      << id << " \"" << label->text().toStdString() << "\"";
}

// TEXT read as a number, and half the unit of its last digit.
struct ReadNumber {
  double value = 0.0, halfUnit = 0.0;
  bool ok = false;
};
ReadNumber Read(const std::string& text) {
  ReadNumber r;
  const auto point = text.find('.'), e = text.find('E');
  if (point == std::string::npos || e == std::string::npos || e < point) return r;
  r.ok = sv::ReadNumberText(text, r.value);
  const int exponent = std::atoi(text.c_str() + e + 1);
  r.halfUnit = 0.5 * std::pow(10.0, exponent - static_cast<int>(e - point - 1));
  return r;
}

}  // namespace

// A short run late in time, zoomed to every level: the pointer's x
// read-out and the window's ends are whole numbers with their exponent
// letter, shown whole in their fields, each the value it stands for to the
// digits it shows, and the ends of a window at 3600 s tell its start from
// its end even at the deepest zoom.
TEST_F(GraphZoom, ReadoutsOfALateShortRunAreWholeNumbers) {
  // At the window's smallest size and at a larger one, in the window font.
  struct Window {
    int width, height;
  };
  for (const Window w : {Window{800, 630}, Window{1024, 768}})
  for (const double start : {3600.0, 1e5}) {
    SCOPED_TRACE(std::to_string(start) + " in " + std::to_string(w.width) + "x" + std::to_string(w.height));
    Settings.WindowFontSize = 8;
    MainWindow()->resize(w.width, w.height);
    RESIZE_SOLVARION();
    RunResults(100, start, 1e-6);
    DLGPUTINT(DialogTable[112], 1263, 0, dlg_position);
    DLGPUTINT(DialogTable[112], 1262, 0, dlg_position);
    // The page entered afresh draws the run's graph.
    SelectTab(1);
    CHANGETABSUB(MainDialog(), 1011, dlg_click);
    SelectTab(TabOf(112));
    CHANGETABSUB(MainDialog(), 1011, dlg_click);
    auto* slider = qobject_cast<QAbstractSlider*>(DialogTable[112].widget(1263));
    QWidget* picture = DialogTable[112].widget(1023);
    ASSERT_TRUE(slider && picture);
    ASSERT_TRUE(apptest::SpinUntil([&] { return picture->isVisible(); }));
    for (int level = 0; level <= 16; level += 2) {
      SCOPED_TRACE(level);
      while (slider->value() < level) slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      // Drawn at this zoom: the window lies on the run, the whole run's
      // width over the zoom (a factor of the square root of 2 a level).
      const double zoom = std::pow(std::sqrt(2.0), level);
      ASSERT_TRUE(apptest::SpinUntil([&] {
        return !GraphFrame.NoGraphDrawn && GraphAxes.XFrom >= start - 1e-4 && GraphAxes.XFrom < start + 1e-4 &&
               std::abs(GraphAxes.XSpan * zoom / GraphAxes.XFullSpan - 1.0) < 1e-3;
      }));
      const auto& g = GraphAxes;
      for (int id : {1267, 1266}) ExpectShownWhole(id);
      const ReadNumber from = Read(Text(112, 1267)), to = Read(Text(112, 1266));
      ASSERT_TRUE(from.ok && to.ok) << Text(112, 1267) << " | " << Text(112, 1266);
      EXPECT_NEAR(from.value, g.XFrom, from.halfUnit * 1.000001) << Text(112, 1267);
      EXPECT_NEAR(to.value, g.XFrom + g.XSpan, to.halfUnit * 1.000001) << Text(112, 1266);
      if (start < 1e4) {
        EXPECT_LT(from.value, to.value);
      }
      const int width = GraphFrame.PlotRight - GraphFrame.PlotLeft;
      for (const int x : {GraphFrame.PlotLeft, GraphFrame.PlotLeft + width / 2, GraphFrame.PlotRight}) {
        const QPoint at(x, (GraphFrame.PlotTop + GraphFrame.PlotBottom) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(picture->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        CHECKMESSAGE(picture, &move);
        const std::string text = Text(112, 1269);
        const ReadNumber shown = Read(text);
        ASSERT_TRUE(shown.ok) << text;
        ExpectShownWhole(1269);
        const double expected = g.XFrom + g.XSpan * (x - GraphFrame.PlotLeft) / width;
        EXPECT_NEAR(shown.value, expected, shown.halfUnit * 1.000001 + g.XSpan / width) << text;
      }
    }
  }
}
