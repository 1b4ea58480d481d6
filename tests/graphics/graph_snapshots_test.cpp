// The Graphics Output page after Go on the examples: each example is
// loaded, run on the worker thread, and its graph pages drawn on the page
// and into images (kept as PNG files in the build folder's "snapshots" to
// be looked at); every page shows a graph, not a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <filesystem>

#include "../app/app_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "graphics/canvas.h"
#include "graphics/graph_page.h"
#include "graphics/graph_renderer.h"
#include "graphics/painter_canvas.h"
#include "runs/run_command.h"

namespace solvarion::ui {
namespace {

namespace fs = std::filesystem;

class GraphSnapshots : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("snapshots", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  static bool WaitForRun() {
    QElapsedTimer clock;
    clock.start();
    while (RunBusy() && clock.elapsed() < 120000) apptest::Spin(20);
    return !RunBusy();
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

TEST_P(GraphSnapshots, PagesAfterGoShowGraphs) {
  apptest::Record();
  const std::string name = GetParam();
  const fs::path d = apptest::TempDir("snap");
  for (const auto& e : fs::directory_iterator(SOLVARION_EXAMPLES))
    if (e.path().stem() == fs::path(name).stem()) fs::copy_file(e.path(), d / e.path().filename());
  const fs::path c = d / name;
  SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  SetFileChooser({});
  if (RunParameters.PlotCommandCount == 0) {
    // An example without pages gets the one a user adds first: its
    // expressions against time on logarithmic axes.
    std::string line = "PLOT (TIME";
    for (int k = 1; k <= std::min(RunParameters.PELineCount, 8); ++k)
      line += std::string(k == 1 ? "; " : ", ") + "PE" + std::to_string(k);
    PlotCommandList.allocate(1);
    PlotCommandList(1) = line + ": XLOG, YLOG)";
    RunParameters.PlotCommandCount = 1;
    CaseChanged = true;
  }
  if (DataFileCount > 0 && RunParameters.PELineCount > 0) {
    // The measured points beside the computed curve, with markers and grid.
    const int n = RunParameters.PlotCommandCount;
    Array1<std::string> lines;
    lines.allocate(n + 1);
    for (int k = 1; k <= n; ++k) lines(k) = PlotCommandList(k);
    lines(n + 1) = "PLOT (TIME; PE1, DF1: MARK, GRID) ! measured and computed";
    PlotCommandList = lines;
    RunParameters.PlotCommandCount = n + 1;
    CaseChanged = true;
  }
  ASSERT_GT(RunParameters.PlotCommandCount, 0);
  // The warning about an unbalanced system (the water examples allow it
  // with UNBAL) is answered with Continue.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(1);
  });
  answer.start(50);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  // The case is read on a thread of its own before the question comes.
  const bool ended = WaitForRun();
  answer.stop();
  ASSERT_TRUE(ended);
  ASSERT_TRUE(GraphicsTable.allocated());
  SelectTab(TabOf(112));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  ASSERT_TRUE(apptest::WaitForRedraw());
  const fs::path out = fs::path(SOLVARION_APP_TEST_OUTPUT) / "snapshots";
  fs::create_directories(out);
  for (int plot = 1; plot <= RunParameters.PlotCommandCount; ++plot) {
    SCOPED_TRACE(plot);
    DLGPUTINT(DialogTable[143], 1218, plot, dlg_position);
    CurrentPlot = plot;
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      PainterCanvas canvas(painter);
      DrawGraphPicture(canvas, image.width(), image.height());
    }
    EXPECT_FALSE(GraphFrame.NoGraphDrawn);
    const std::string file = fs::path(name).stem().string() + "_" + std::to_string(plot) + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString((out / file).string())));
  }
  // The page's own picture, drawn by its redraw timer.
  if (auto* label = qobject_cast<QLabel*>(DialogTable[112].widget(1023))) {
    const QPixmap pixmap = label->pixmap();
    if (!pixmap.isNull()) pixmap.save(QString::fromStdString((out / (fs::path(name).stem().string() + "_page.png")).string()));
  }
  CaseChanged = false;
}

INSTANTIATE_TEST_SUITE_P(Examples, GraphSnapshots,
                         ::testing::Values("decay-fast.slc", "first-case.slc", "ssd-comparison.slc", "water-gamma-steady.slc",
                                           "water-electron-pulse.slc", "isotope-decay-chain.slc"),
                         [](const auto& info) {
                           std::string n = fs::path(info.param).stem().string();
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace solvarion::ui
