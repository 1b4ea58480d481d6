// The Graphics Setup page after Prev and Next of Graphics Output: the number
// field, the command line and the option boxes show the command that an
// option click and Edit plot then change, and no other command changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../editors/editor_test_support.h"
#include "app/commands/dispatcher.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "graphics/setup/graphic_details.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// Drives the page by calling the program's dialog handlers directly, then compares the plot
// commands the program holds with a copy taken before the test. The program is started once for
// the suite, while every test loads its own case of three PLOT commands, of which the first alone
// carries options. Shown and Text read what the page displays, Commands what is stored, and the
// tests demand that the two agree. As the program outlives a test, SetUp sets the position again
// and TearDown clears the changed mark.
class SetupShown : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("shown", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    const fs::path folder = apptest::TempDir("shown");
    const fs::path c = folder / "s.slc";
    std::ofstream(c) << "$IDENTIFICATION\n test\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n"
                     << "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: A\nPE2: B\n"
                     << "PLOT(TIME;PE1,PE2:XLOG,YLOG,GRID)\nPLOT(TIME;PE1)\nPLOT(PE1;PE2)\n$ENDDATA\n";
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    // The tests count their Next steps from command 1, wherever the test before left the page.
    DLGPUTINT(Page(), 1218, 1, dlg_position);
    SHOW_PARAMETERS();
    CaseChanged = false;
    // Taken after the load, so that later comparisons use the commands as the program holds them,
    // not as the file spells them.
    before_ = Commands();
  }
  void TearDown() override {
    KillTimer(TimerProc::G);
    CaseChanged = false;
  }
  static DialogObject& Page() { return DialogTable[143]; }
  static std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (int k = 1; k <= sv::RunParameters.PlotCommandCount; ++k) out.push_back(sv::Trim(sv::PlotCommandList(k)));
    return out;
  }
  static std::string Text(DialogObject& d, int id) {
    std::string t;
    DLGREADTEXT(d, id, t);
    return sv::Trim(t);
  }
  static bool Box(int id) {
    bool v = false;
    DLGREADLOGICAL(Page(), id, v);
    return v;
  }
  // What the page shows: number, command line and the five boxes.
  static std::string Shown() {
    std::string s = Text(Page(), 1217) + " " + Text(Page(), 1156) + " ";
    // One digit per box in this order, the second being the logarithmic y-axis. XLOG, YLOG and
    // GRID of command 1 give 11100; a command without options gives 00000.
    for (int id : {1220, 1219, 1151, 1150, 1239}) s += Box(id) ? "1" : "0";
    return s;
  }
  static void Main(int id) { SOLVARIONAPPLY_SUB(MainDialog(), id, dlg_click); }
  std::vector<std::string> before_;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(SetupShown, NextAndPrevShowTheCommandTheyStepTo) {
  EXPECT_EQ(Shown(), "1 " + before_[0] + " 11100");
  Main(1153);
  EXPECT_EQ(Shown(), "2 " + before_[1] + " 00000");
  Main(1153);
  EXPECT_EQ(Shown(), "3 " + before_[2] + " 00000");
  Main(1153);  // the last stays
  EXPECT_EQ(Shown(), "3 " + before_[2] + " 00000");
  Main(1152);
  Main(1152);
  EXPECT_EQ(Shown(), "1 " + before_[0] + " 11100");
  // Stepping changes no command.
  EXPECT_EQ(Commands(), before_);
}

TEST_F(SetupShown, AnOptionBoxChangesTheCommandShownAfterNext) {
  Main(1153);
  Main(1153);
  // The user ticks "Logarithmic y-axis" on the page showing command 3.
  DLGPUTLOGICAL(Page(), 1219, true);
  // The tick is put in first, so that the click is handled with the box already in its new state.
  SOLVARIONAPPLY_SUB(Page(), 1219, dlg_click);
  const auto after = Commands();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before_[0]);
  EXPECT_EQ(after[1], before_[1]);
  EXPECT_NE(after[2].find("YLOG"), std::string::npos) << after[2];
  // XLOG and GRID belong to command 1; finding them here would mean that its boxes had leaked into
  // command 3.
  EXPECT_EQ(after[2].find("XLOG"), std::string::npos) << after[2];
  EXPECT_EQ(after[2].find("GRID"), std::string::npos) << after[2];
  EXPECT_EQ(Text(Page(), 1156), after[2]);
  EXPECT_EQ(Text(Page(), 1217), "3");
}

TEST_F(SetupShown, EditPlotOpensTheCommandShownAfterNext) {
  Main(1153);
  std::string opened;
  {
    // The driver has to stand before the call below, which opens a modal dialog: its step reads
    // the command line while the dialog is open, then sends the click that ends it.
    edtest::ModalDriver drv({[&](DialogObject& d) {
      opened = Text(d, 1156);
      DLGSENDEVENT(d, 2, dlg_click);
    }});
    GRAPHIC_DETAILS(Page(), 30023, dlg_click);
  }
  // Rules out an empty text, which would pass the next check unnoticed. Commands 1 and 3 both name
  // PE2, so its absence singles out command 2.
  EXPECT_NE(opened.find("PE1"), std::string::npos);
  EXPECT_EQ(opened.find("PE2"), std::string::npos) << opened;  // command 2 is PLOT(TIME;PE1)
  const auto after = Commands();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before_[0]);
  EXPECT_EQ(after[2], before_[2]);
}
