// The graphics pages as a user sees them after Go, after Next and with a long
// plot expression, at the smallest and a common window size and the three
// window font sizes: the x-range read-outs show their whole value, the
// Graphics Setup labels their whole caption, and the formula areas keep a
// usable scroll bar and the height the settings give them.
#include <gtest/gtest.h>

#include <QTest>

#include <QCoreApplication>
#include <QWheelEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands/case_commands.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/commands/tab_switch.h"
#include "app/pages/page_transfer.h"
#include "app/window/layout.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// A wrapped label shows all its lines, any other label all its text.
void ExpectWhole(int page, int id, const std::string& what) {
  auto* label = qobject_cast<QLabel*>(DialogTable[page].widget(id));
  ASSERT_NE(label, nullptr) << what << " " << id;
  const QString text = label->text();
  const QFontMetrics metrics(label->font());
  if (label->wordWrap())
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what << ": " << id << " \"" << text.toStdString() << "\"";
  else
    EXPECT_LE(metrics.horizontalAdvance(text), label->width()) << what << ": " << id << " \"" << text.toStdString() << "\"";
}

class GraphicsPagesLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("gplayout", saved_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    Settings.WindowFontSize = 8;
    apptest::StopProgram(saved_);
  }
  void SetUp() override { apptest::Record(); }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  // The sums-of-squares example with three pages and a long second
  // expression, loaded as a user loads it.
  static void Load() {
    const fs::path d = apptest::TempDir("gpcase");
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/ssd-comparison.csv", d / "ssd-comparison.csv");
    std::string text = apptest::ReadAll(std::string(SOLVARION_EXAMPLES) + "/ssd-comparison.slc");
    std::string more = "PE2: SQRT(H2O2*1E6+OH*1E6)/(1+H2O2*1E6)";
    for (int i = 0; i < 12; ++i) more += "+OH*H2O2*" + std::to_string(i + 2) + "E3";
    // The plot expressions stand together (a second group would replace the first).
    text.insert(text.find("DF1:"), more + "\n");
    text.insert(text.find("$ENDDATA"), "PLOT(TIME; PE2: YLOG)\nPLOT(TIME; PE1, PE2)\n");
    const fs::path c = d / "ssd-comparison.slc";
    std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
    SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    SetFileChooser({});
  }
  static bool Go() {
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    return apptest::WaitForRun();
  }
  static void Show(int page) {
    apptest::ShowTab(page);
    apptest::WaitForRedraw();
  }
  static void LayOut(int s, int width, int height) {
    Settings.WindowFontSize = s;
    MainWindow()->resize(width, height);
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
  }
  static std::string Text(int page, int id) {
    std::string t;
    DLGREADTEXT(DialogTable[page], id, t);
    return sv::Trim(t);
  }
  static void Grab(const std::string& name) {
    MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/" + QString::fromStdString(name) + ".png");
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(GraphicsPagesLayout, AfterGoNextAndALongExpression) {
  Load();
  ASSERT_TRUE(CaseLoaded);
  ASSERT_TRUE(Go());
  ASSERT_TRUE(sv::GraphicsTable.allocated());
  for (int s : {8, 10, 12}) {
    for (auto [w, h] : {std::pair{800, 630}, std::pair{1024, 768}}) {
      LayOut(s, w, h);
      const std::string what = "S=" + std::to_string(s) + " " + std::to_string(MainWindow()->width()) + "x" +
                               std::to_string(MainWindow()->height());
      // Graphics Output after Go, then after Next: the limits read in full.
      DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);
      SHOW_PARAMETERS();
      Show(112);
      for (int step = 0; step < 2; ++step) {
        const std::string state = what + (step ? " after Next" : " after Go");
        ASSERT_FALSE(Text(112, 1267).empty()) << state;
        EXPECT_NE(Text(112, 1267).find('E'), std::string::npos) << state << " " << Text(112, 1267);
        for (int id : {1266, 1267}) ExpectWhole(112, id, state);
        if (step == 0) Grab("graphics_output_" + std::to_string(s) + "_" + std::to_string(w));
        if (step == 0) {
          SOLVARIONAPPLY_SUB(MainDialog(), 1153, dlg_click);  // Next
          apptest::WaitForRedraw();
        }
      }
      // Graphics Setup showing the command Next stepped to, with the long expression selected.
      Show(143);
      EXPECT_EQ(Text(143, 1217), "2") << what;
      DLGPUTLOGICAL(DialogTable[143], 1063, false, 1);
      DLGPUTLOGICAL(DialogTable[143], 1063, true, 2);
      CallHandler("PLOTEXPRESSION_EDITOR", DialogTable[143], 1063, dlg_selchange);
      apptest::WaitForRedraw();
      for (int id : {1051, 1068, 1306, 1305, 1326}) ExpectWhole(143, id, what + " setup");
      QWidget* bar = DialogTable[143].widget(1211);
      ASSERT_NE(bar, nullptr);
      EXPECT_TRUE(bar->isVisible()) << what << ": the long expression scrolls";
      EXPECT_GE(std::min(bar->width(), bar->height()), 12) << what << ": scroll bar";
      EXPECT_EQ(DialogTable[143].widget(1016)->height(), Settings.FormulaPaneSizes[GraphicSetupPane]) << what;
      // The mouse wheel over the formula moves it along.
      int before = 0, after = 0;
      DLGREADINT(DialogTable[143], 1211, before, dlg_position);
      QWidget* area = DialogTable[143].widget(1016);
      const QPointF at(area->width() / 2.0, area->height() / 2.0);
      QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(area, &wheel);
      apptest::WaitForRedraw();
      DLGREADINT(DialogTable[143], 1211, after, dlg_position);
      EXPECT_GT(after, before) << what << ": wheel";
      // The bar moves the formula sideways: its right arrow steps it on.
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
      apptest::WaitForRedraw();
      int stepped = 0;
      DLGREADINT(DialogTable[143], 1211, stepped, dlg_position);
      EXPECT_GT(stepped, after) << what << ": the bar's right arrow";
      // With no expression selected there is nothing to move: no bar.
      DLGPUTLOGICAL(DialogTable[143], 1063, false, 2);
      CallHandler("PLOTEXPRESSION_EDITOR", DialogTable[143], 1063, dlg_selchange);
      ASSERT_TRUE(apptest::WaitForRedraw());
      EXPECT_FALSE(bar->isVisible()) << what << ": no expression selected";
      DLGPUTLOGICAL(DialogTable[143], 1063, true, 2);
      CallHandler("PLOTEXPRESSION_EDITOR", DialogTable[143], 1063, dlg_selchange);
      apptest::WaitForRedraw();
      DLGPUTINT(DialogTable[143], 1211, 0, dlg_position);
      Grab("graphics_setup_" + std::to_string(s) + "_" + std::to_string(w));
    }
  }
}
