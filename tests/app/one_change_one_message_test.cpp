// One change of a value gives one answer: the final time raised to fit the
// irradiation is told once, when the field is left, and not again when the
// page is left after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// Types TEXT over field ID of PAGE with the keyboard, then leaves it with Tab.
void TypeAndLeave(int page, int id, const std::string& text) { press::TypeAndLeave(DialogTable[page], id, text); }

class OneChange : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("one-change", saved_, dir_)); }
  static void TearDownTestSuite() {
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    SetFileChooser({});
    sv::CaseChanged = false;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

TEST_F(OneChange, AFinalTimeRaisedToFitTheIrradiationIsToldOnce) {
  auto port = apptest::Record();
  const fs::path c = dir_ / "pulses.slc";
  std::ofstream(c, std::ios::binary) << "$CHEMICAL REACTIONS\nRE1: A = B; A=0.5\n$CONCENTRATIONS\nCON(A)=1\n"
                                        "$IRRADIATION\nG(A)=1.0\nRADTIME=1.0\nNRR=1\nTTRAIN=2\nTOTALDOSE=1\n"
                                        "$INTEGRATION\nTEND=5\n$ENDDATA\n";
  sv::CaseChanged = false;
  press::LoadCase(c);
  port->shown.clear();
  press::Tab(106);
  TypeAndLeave(106, 1034, "10");
  press::Tab(111);
  const std::string raised = "Final time has been increased to fit Radiation time";
  EXPECT_EQ(std::count(port->shown.begin(), port->shown.end(), raised), 1) << ::testing::PrintToString(port->shown);
  EXPECT_EQ(sv::RunParameters.TEND, 10.0);
  std::string shown;
  DLGREADTEXT(DialogTable[111], 1027, shown);
  EXPECT_EQ(shown, "1.0000000E+01");
}

// Save case as over the case the Text Output page shows: the page shows the
// saved text at once, not the text before until a scroll.
TEST_F(OneChange, TheShownCaseIsShownAnewAfterSaveAsOverIt) {
  auto port = apptest::Record();
  port->answer = 'Y';
  const fs::path c = dir_ / "shown.slc";
  std::ofstream(c, std::ios::binary) << "$CHEMICAL REACTIONS\nRE1: A = B; A=0.5\n$CONCENTRATIONS\nCON(A)=1\n"
                                        "$INTEGRATION\nTEND=5\n$ENDDATA\n";
  sv::CaseChanged = false;
  press::LoadCase(c);
  press::Tab(111);
  TypeAndLeave(111, 1027, "7");
  ASSERT_TRUE(sv::CaseChanged);
  press::Menu(30008);  // the original case file, on the Text Output page
  ASSERT_EQ(ShownTab(), TabOf(107));
  std::string before;
  DLGREADTEXT(DialogTable[107], 1015, before);
  ASSERT_NE(before.find("TEND=5"), std::string::npos) << before;
  SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
  press::Menu(30005);
  ASSERT_FALSE(sv::CaseChanged);
  std::string after;
  DLGREADTEXT(DialogTable[107], 1015, after);
  EXPECT_EQ(after.find("TEND=5"), std::string::npos) << after;
  EXPECT_NE(after.find('7'), std::string::npos) << after;
}

}  // namespace
