// Curve Setup's colour chooser: the custom colours the user sets in the
// chooser are kept for the rest of the program's run and offered again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "../app/app_test_support.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "graphics/curve_setup.h"
#include "graphics/graph_renderer.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

class CurveColours : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("colours", saved_, dir_)); }
  static void TearDownTestSuite() { apptest::StopProgram(saved_); }
  void TearDown() override { SetColourChooser(nullptr); }
  // Opens the chooser through Curve Setup's colour routine; ACT runs on the
  // open chooser, which is then accepted.
  static bool Choose(int& colour, const std::function<void(QColorDialog&)>& act) {
    std::function<void()> answer = [&] {
      auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!d) {
        QTimer::singleShot(10, answer);
        return;
      }
      act(*d);
      d->accept();
    };
    QTimer::singleShot(10, answer);
    return GET_COLOR(DialogTable[183], 1520, colour, 1528);
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(CurveColours, CustomColoursSetInTheChooserAreKept) {
  SetColourChooser(nullptr);  // the program's own chooser
  auto& custom = CurveStyle.CustomColours;
  custom.fill(0);
  custom[0] = RGBValue(255, 255, 255);  // a free first slot: nothing moves
  int colour = RGBValue(0, 0, 255);
  ASSERT_TRUE(Choose(colour, [](QColorDialog& d) {
    QColorDialog::setCustomColor(3, QColor(10, 20, 30));  // the user adds a custom colour
    d.setCurrentColor(QColor(10, 20, 30));
  }));
  EXPECT_EQ(colour, RGBValue(10, 20, 30));
  EXPECT_EQ(custom[3], RGBValue(10, 20, 30));
  // The next opening offers it again.
  QColor offered;
  Choose(colour, [&](QColorDialog&) { offered = QColorDialog::customColor(3); });
  EXPECT_EQ(offered, QColor(10, 20, 30));
}
