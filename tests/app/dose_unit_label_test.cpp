// The Irradiation page names the unit the case's doses are in: "krad" for a
// case with DOSEUNIT = K, "Gy" otherwise, as the report's tables do.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_support.h"
#include "case/case_document.h"
#include "window_press.h"

namespace fs = std::filesystem;

namespace {

// Starts the program once for the whole suite, so the folder and the saved settings are static and
// shared. Teardown removes the file chooser and clears the changed mark before the program is
// stopped.
class DoseUnitLabel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("doseunit", saved_, dir_)); }
  static void TearDownTestSuite() {
    solvarion::ui::SetFileChooser({});
    solvarion::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  static inline fs::path dir_;
  static inline solvarion::ui::SettingsRecord saved_;
};

}  // namespace

TEST_F(DoseUnitLabel, TheTotalDoseIsLabelledInTheCasesUnit) {
  struct Row {
    const char* misc;
    const char* unit;
  };
  // The last row repeats the first: after two cases in Gy the label has to return to krad, so it
  // must follow each load. A case with no DOSEUNIT line gets Gy.
  const Row rows[] = {{"DOSEUNIT = K\n", "krad"}, {"DOSEUNIT = G\n", "Gy"}, {"", "Gy"}, {"DOSEUNIT = K\n", "krad"}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.unit);
    // The counter gives every row its own file, dose1.slc to dose4.slc.
    const fs::path c = dir_ / ("dose" + std::to_string(++n) + ".slc");
    std::ofstream(c, std::ios::binary | std::ios::trunc)
        << "$IDENTIFICATION\n Dose unit\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n"
        << "$CONCENTRATIONS\nCON(A) = 1.0E-3\n$INTEGRATION\nTEND = 1\n$IRRADIATION\nG(A) = 1.0\nTOTALDOSE = 10\n"
        << "$MISCELLANEOUS\n" << r.misc << "$ENDDATA\n";
    apptest::Record();
    solvarion::CaseChanged = false;
    press::LoadCase(c);
    // The page is brought up before its label is looked up, since visibility is checked too.
    press::Tab(106);
    auto* label = qobject_cast<QLabel*>(solvarion::ui::DialogTable[106].widget(1490));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().trimmed().toStdString(), r.unit);
    EXPECT_TRUE(label->isVisible());
    // The text must fit the label's inner width in its own font, or the longer "krad" would be cut
    // off.
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
  }
}
