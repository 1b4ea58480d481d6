// The Tabular Data page in the graph view: the x-range read-outs show their
// values whole, the "10^" of a logarithmic axis stands beside them (not on
// them), no control of the bottom row lies on another, and the status line
// of the table view does not peek out beside the picture.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <filesystem>
#include <fstream>

#include "../app/app_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/window/layout.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

// One test on a program started once for the suite. It drives the page's own controls through a
// real case load, so it measures the layout that the resize code produces.
class TableGraphReadouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tablereadouts", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    // The test's last pass leaves the font at 12, so the size goes back to 8 before the program
    // stops.
    Settings.WindowFontSize = 8;
    apptest::StopProgram(saved_);
  }
  static DialogObject& Page() { return DialogTable[140]; }
  // Null stands for a missing control, a page without a window and a hidden control alike.
  // isVisibleTo asks about visibility relative to the page's window, so the answer does not depend
  // on that window being on screen.
  static QWidget* Shown(int id) {
    QWidget* w = Page().widget(id);
    return w && Page().window() && w->isVisibleTo(Page().window()) ? w : nullptr;
  }
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

TEST_F(TableGraphReadouts, BottomRowShowsEveryValueWhole) {
  apptest::Record();
  const fs::path c = dir_ / "readouts.slc";
  std::ofstream(c, std::ios::binary) << "$IDENTIFICATION\nread-outs\n$TABULAR\nTABLE TIME TEMP\n0.002748 300\n"
                                        "50 310\n100 320\n$END DATA\n";
  SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  SetFileChooser({});
  SelectTab(TabOf(140));
  // Item 2 is the first table: the list runs one ahead of the table numbers.
  DLGPUTINT(Page(), 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(Page(), 1499, dlg_selchange);
  DLGPUTLOGICAL(Page(), 1502, true);
  DLGSENDEVENT(Page(), 1502, dlg_click);
  // The logarithmic axis needs a first x above 0, which is why the table starts at 0.002748.
  DLGPUTLOGICAL(Page(), 1463, true);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  for (int font : {8, 12})
    for (auto [width, height] : {std::pair{800, 630}, std::pair{1024, 768}}) {
      // The font must be set before the layout is redone, and the events must run before any
      // geometry is read.
      Settings.WindowFontSize = font;
      MainWindow()->resize(width, height);
      RESIZE_SOLVARION();
      apptest::Spin(20);
      const std::string what = std::to_string(font) + " " + std::to_string(width) + "x" + std::to_string(height);
      // The widest value the read-outs take.
      for (int id : {1267, 1266}) DLGPUTTEXT(Page(), id, "-2.74800E+00");
      ASSERT_NE(Shown(1023), nullptr) << what;
      EXPECT_EQ(Shown(1261), nullptr) << what << ": the status line beside the picture";
      for (int id : {1267, 1266, 1467, 1468}) {
        auto* label = qobject_cast<QLabel*>(Shown(id));
        // Stops here on a hidden label, since the next check reads its font and text.
        ASSERT_NE(label, nullptr) << what << ": " << id;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << what << ": " << id << " cut";
      }
      const std::vector<int> row = {1468, 1267, 1262, 1463, 1271, 1269, 1272, 1270, 1410, 1263, 1467, 1266};
      // Starting j at i + 1 takes each pair once: 12 controls give 66 pairs.
      for (std::size_t i = 0; i < row.size(); ++i)
        for (std::size_t j = i + 1; j < row.size(); ++j) {
          QWidget* a = Shown(row[i]);
          QWidget* b = Shown(row[j]);
          // A control hidden in this view cannot collide, so its pairs are skipped.
          if (!a || !b) continue;
          // Rectangles that only touch pass: one covering x 0 to 9 does not intersect one starting
          // at 10.
          EXPECT_FALSE(a->geometry().intersects(b->geometry())) << what << ": " << row[i] << " and " << row[j];
        }
    }
  DLGPUTLOGICAL(Page(), 1463, false);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  DLGPUTLOGICAL(Page(), 1501, true);
  DLGSENDEVENT(Page(), 1501, dlg_click);
  EXPECT_NE(Shown(1261), nullptr) << "the table view shows its status line again";
}

}  // namespace
