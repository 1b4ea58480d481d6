// The message filter: zoom bands and panning on the graph pages, the x and y
// read-outs, the wheel on the Text Output page, F5, and the splitter above a
// formula area.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/layout.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "graphics/print_results.h"

using namespace solvarion::ui;

namespace {

int Read(int page, int id, int kind) {
  int v = 0;
  DLGREADINT(DialogTable[page], id, v, kind);
  return v;
}
std::string Text(int page, int id) {
  std::string t;
  DLGREADTEXT(DialogTable[page], id, t);
  return t;
}

class Mouse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("mouse", savedSettings_, dir_));
  }
  static void TearDownTestSuite() {
    CurrentPlot = 0;
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    CurrentPlot = 1;
    PlotFrame = {50, 350, 650, 50};  // left, bottom, right, top
    GraphState = GraphStateRecord{};
    GraphState.XMinimum = 0.0, GraphState.XSpan = 100.0;
    GraphState.YMinimum = 10.0, GraphState.YSpan = 50.0;
    GraphNoticeShown = false;
    MouseZoomState = 0;
    ZoomBand = {};
    DialogObject& g = DialogTable[112];
    DLGPUTINT(g, 1262, 0, dlg_minimum);
    DLGPUTINT(g, 1262, 1000, dlg_maximum);
    DLGPUTINT(g, 1262, 1000, dlg_pagestep);
    DLGPUTINT(g, 1262, 0, dlg_position);
    DLGPUTINT(g, 1263, 0, dlg_minimum);
    DLGPUTINT(g, 1263, 20, dlg_maximum);
    DLGPUTINT(g, 1263, 0, dlg_position);
  }
  // A press at X0, a drag to X1 and a release there, on page PAGE.
  static void Band(int x0, int x1, int y = 200, int page = 112) {
    CHECKMOUSEACTION({page, MouseKind::Move, x0, y, false, false});
    CHECKMOUSEACTION({page, MouseKind::Press, x0, y, true, false});
    KillTimer(page == 112 ? TimerProc::G : TimerProc::A);  // no redraw pending
    CHECKMOUSEACTION({page, MouseKind::Move, x1, y, true, false});
    CHECKMOUSEACTION({page, MouseKind::Release, x1, y, false, false});
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline std::filesystem::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace

TEST_F(Mouse, BandZoomsInOnlyWhenWiderThanTenPixels) {
  Band(100, 110);  // 10 pixels: nothing
  EXPECT_EQ(Read(112, 1263, dlg_position), 0);
  EXPECT_EQ(Read(112, 1262, dlg_pagestep), 1000);
  EXPECT_EQ(MouseZoomState, 1);
  Band(100, 111);  // 11 pixels: zoomed in
  EXPECT_EQ(Read(112, 1262, dlg_position), 50 * 1000 / 600);
  EXPECT_EQ(Read(112, 1262, dlg_pagestep), 11 * 1000 / 600);
  EXPECT_EQ(Read(112, 1263, dlg_position),
            static_cast<int>(std::log10(1000.0 / (11 * 1000 / 600)) / std::log10(std::sqrt(2.0))));
  EXPECT_EQ(MouseZoomState, 0);
  EXPECT_EQ(ZoomBand.StartX, 0);
  EXPECT_TRUE(TimerPending(TimerProc::G));
  // A band dragged right to left zooms the same way.
  SetUp();
  Band(410, 110);
  EXPECT_EQ(Read(112, 1262, dlg_position), 100);
  EXPECT_EQ(Read(112, 1262, dlg_pagestep), 500);
}

TEST_F(Mouse, ZoomLevelIsCappedAndTooNarrowABandKeepsTheZoom) {
  // Level 14 (width 7 thousandths), a band of 100 pixels: width 1, level 19,
  // shown as 16 on the graph page while the page step keeps the width.
  DLGPUTINT(DialogTable[112], 1263, 14, dlg_position);
  DLGPUTINT(DialogTable[112], 1262, 7, dlg_pagestep);
  DLGPUTINT(DialogTable[112], 1262, 300, dlg_position);
  Band(100, 200);
  EXPECT_EQ(Read(112, 1263, dlg_position), 16);
  EXPECT_EQ(Read(112, 1262, dlg_pagestep), 1);
  EXPECT_EQ(ZoomWidth(14), 7);
  int pos = 0, w = 7, level = 14;
  ASSERT_TRUE(ZoomIn(100, 200, 50, 650, pos, w, level, 20));
  EXPECT_EQ(level, 19);  // the table graph allows 20

  // Level 16 (width 3): a band of 150 pixels gives no width at all; the
  // previous zoom stays and the band is gone.
  DLGPUTINT(DialogTable[112], 1263, 16, dlg_position);
  DLGPUTINT(DialogTable[112], 1262, 3, dlg_pagestep);
  DLGPUTINT(DialogTable[112], 1262, 420, dlg_position);
  Band(100, 250);
  EXPECT_EQ(Read(112, 1263, dlg_position), 16);
  EXPECT_EQ(Read(112, 1262, dlg_position), 420);
  EXPECT_EQ(Read(112, 1262, dlg_pagestep), 3);
  EXPECT_EQ(ZoomBand.StartX, 0);
  EXPECT_EQ(ZoomBand.EndX, 0);
  EXPECT_EQ(MouseZoomState, 0);
  pos = 420, w = 3, level = 16;
  EXPECT_FALSE(ZoomIn(100, 250, 50, 650, pos, w, level, 16));
  EXPECT_EQ(pos, 420);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(level, 16);
  // A plot frame without width does nothing either.
  PlotFrame = {50, 350, 50, 50};
  Band(50, 50);
  EXPECT_EQ(Read(112, 1263, dlg_position), 16);
}

TEST_F(Mouse, ReadoutsClickAndPan) {
  // The read-outs (page 140 has them): linear axes, x from 0 to 100 over the
  // plot, a y span of 50 shows "(F7.2)", spans of 100 and 0.5 "(ES9.2)".
  TableGraphView = true;
  CurrentTable = 1;
  GraphState.TableYMinimum = 10.0;
  const int ox = TablePictureOffset.X, oy = TablePictureOffset.Y;
  for (auto [span, text] : {std::pair{50.0, "10.00"}, std::pair{100.0, "1.00E+01"}, std::pair{0.5, "1.00E+01"}}) {
    GraphState.TableYSpan = span;
    CHECKMOUSEACTION({140, MouseKind::Move, 350 + ox, 350 + oy, false, false});
    EXPECT_EQ(Text(140, 1270), text) << span;
  }
  EXPECT_EQ(Text(140, 1269).substr(0, 2), "50");
  bool visible = false;
  DLGREADLOGICAL(DialogTable[140], 1269, visible, dlg_visible);
  EXPECT_TRUE(visible);
  // Outside the plot: the read-outs are hidden and the state is reset.
  CHECKMOUSEACTION({140, MouseKind::Move, 20 + ox, 200 + oy, false, false});
  DLGREADLOGICAL(DialogTable[140], 1269, visible, dlg_visible);
  EXPECT_FALSE(visible);
  EXPECT_EQ(MouseZoomState, 0);
  TableGraphView = false;
  CurrentTable = 0;

  // On a zoomed graph a click shows the clicked x value and arms the pan.
  DLGPUTINT(DialogTable[112], 1263, 2, dlg_position);
  DLGPUTINT(DialogTable[112], 1262, 200, dlg_position);
  Band(350, 352);
  EXPECT_EQ(MouseZoomState, 3);
  EXPECT_DOUBLE_EQ(ClickedXValue, 50.0 + 2 * 100.0 / 600);
  EXPECT_EQ(Text(112, 1269).find("5.03333E+01"), Text(112, 1269).find_first_not_of(' '));
  EXPECT_EQ(DialogTable[112].widget(1023)->cursor().shape(), Qt::OpenHandCursor);
  // The next press grabs the graph; moving 120 pixels left pans right by
  // 120 x W / 600 thousandths (W = 499 at level 2).
  CHECKMOUSEACTION({112, MouseKind::Press, 400, 200, true, false});
  EXPECT_EQ(MouseZoomState, 4);
  EXPECT_EQ(PanAnchor.Position, 200);
  KillTimer(TimerProc::G);
  CHECKMOUSEACTION({112, MouseKind::Move, 280, 200, true, false});
  EXPECT_EQ(ZoomWidth(2), 499);
  EXPECT_EQ(Read(112, 1262, dlg_position), static_cast<int>(200 + 120.0 * 499 / 600));
  // A redraw is pending: the next move is skipped.
  CHECKMOUSEACTION({112, MouseKind::Move, 100, 200, true, false});
  EXPECT_EQ(Read(112, 1262, dlg_position), 299);
  CHECKMOUSEACTION({112, MouseKind::Release, 100, 200, false, false});
  EXPECT_EQ(MouseZoomState, 0);
  // The right button held does nothing beyond the read-outs.
  CHECKMOUSEACTION({112, MouseKind::Press, 300, 200, true, true});
  EXPECT_EQ(MouseZoomState, 1);
  // Without a plot command nothing happens at all.
  CurrentPlot = 0;
  MouseZoomState = 0;
  CHECKMOUSEACTION({112, MouseKind::Press, 300, 200, true, false});
  EXPECT_EQ(MouseZoomState, 0);
}

TEST_F(Mouse, WheelRefreshAndSplitter) {
  std::string lines;
  for (int i = 1; i <= 300; ++i) lines += "line " + std::to_string(i) + "\n";
  const auto file = dir_ / "wheel.txt";
  std::ofstream(file) << lines;
  ASSERT_TRUE(ShowResultFile(file.string(), "x", false, true));
  DLGPUTINT(DialogTable[107], 1252, 100, dlg_position);
  QWidget* page2 = DialogTable[105].window();
  QWidget* text = DialogTable[107].widget(1015);
  ulong stamp = 1;
  auto wheel = [&](QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    e.setTimestamp(++stamp);
    return CHECKMESSAGE(w, &e);
  };
  // Three notches on the Reaction System page, one on the Text Output page: 12 lines up.
  SelectTab(TabOf(105));
  WheelCount = 0;
  for (int i = 0; i < 3; ++i) wheel(page2, 120);
  EXPECT_EQ(Read(107, 1252, dlg_position), 100);
  SelectTab(TabOf(107));
  EXPECT_TRUE(wheel(text, 120));
  EXPECT_EQ(Read(107, 1252, dlg_position), 88);
  EXPECT_EQ(WheelCount, 0);
  wheel(text, -120);
  EXPECT_EQ(Read(107, 1252, dlg_position), 91);
  // A fine wheel: four turns of 30 make one notch; a sideways turn none.
  for (int i = 0; i < 3; ++i) wheel(text, 30);
  EXPECT_EQ(Read(107, 1252, dlg_position), 91);
  wheel(text, 30);
  EXPECT_EQ(Read(107, 1252, dlg_position), 88);
  wheel(text, 0);
  EXPECT_EQ(Read(107, 1252, dlg_position), 88);

  // F5: a redraw where there is one, else the message.
  SelectTab(TabOf(109));
  REFRESH();
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Nothing to Refresh");
  SelectTab(TabOf(112));
  KillTimer(TimerProc::G);
  REFRESH();
  EXPECT_TRUE(TimerPending(TimerProc::G));

  // The splitter of the Graphics Setup page: dragging it up by 40 pixels
  // enlarges the formula area by 40; it cannot go above 200 pixels below
  // the tab control's top.
  MainWindow()->resize(900, 800);
  RESIZE_SOLVARION();
  SelectTab(TabOf(143));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  QWidget* page = DialogTable[143].window();
  QWidget* area = DialogTable[143].widget(1016);
  ASSERT_TRUE(page && area);
  ASSERT_TRUE(apptest::SpinUntil([&] { return page->isVisible(); }));
  auto mouse = [&](QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPoint at(area->x() + 30, y);
    QMouseEvent e(type, QPointF(at), QPointF(page->mapToGlobal(at)), button, held, Qt::NoModifier);
    CHECKMESSAGE(page, &e);
  };
  const int before = Settings.FormulaPaneSizes[GraphicSetupPane];
  const int line = area->y() - 4;
  mouse(QEvent::MouseMove, line, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(SplitterState.OverSplitter);
  mouse(QEvent::MouseButtonPress, line, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(SplitterState.SplitterDragging);
  mouse(QEvent::MouseMove, line - 40, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, line - 40, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(SplitterState.SplitterDragging);
  EXPECT_EQ(Settings.FormulaPaneSizes[GraphicSetupPane], before + 40);
  // Far up: held at 200 pixels below the tab control's top.
  QWidget* tab = MainDialog().widget(1011);
  const int start = Settings.FormulaPaneSizes[GraphicSetupPane];
  RESIZE_SOLVARION();
  const int line2 = area->y() - 4;
  const int startInTab = tab->mapFromGlobal(page->mapToGlobal(QPoint(0, line2))).y();
  mouse(QEvent::MouseButtonPress, line2, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, line2 - 2000, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, line2 - 2000, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Settings.FormulaPaneSizes[GraphicSetupPane], start + startInTab - 200);
  Settings.FormulaPaneSizes[GraphicSetupPane] = 100;
  SelectTab(1);
}
