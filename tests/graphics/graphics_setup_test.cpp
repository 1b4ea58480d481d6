// The plot commands of the Graphics Setup page and the Graphic Details
// dialog driven through the dialog layer: New plot, Plot all, Edit plot with
// its name lists and options, Delete plot, Delete all, Max plotsteps, and a
// command edited in the dialog surviving Save as and Load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../app/window_press.h"
#include "../editors/editor_test_support.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "graphics/setup/graphic_details.h"
#include "graphics/setup/plot_expression_editor.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class GraphicsSetup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("gsetup", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    CaseChanged = false;
    sv::RunActive = false;
  }
  // A case with the plot expressions PE and the graphics lines GRAPHICS
  // (plot commands, data files); DATA: files to write first (name, text).
  void Load(int pe, const std::vector<std::string>& graphics,
            const std::vector<std::pair<std::string, std::string>>& data = {}) {
    folder_ = apptest::TempDir("gcase");
    for (const auto& [name, text] : data) std::ofstream(folder_ / name) << text;
    const fs::path c = folder_ / "g.slc";
    std::ofstream out(c);
    out << "$IDENTIFICATION\n test\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n"
        << "$INTEGRATION\nTEND=1\n$GRAPHICS\n";
    const char* species[] = {"A", "B", "A+B", "2*A", "A-B", "B*B"};
    for (int k = 1; k <= pe; ++k) out << "PE" << k << ": " << species[(k - 1) % 6] << "\n";
    for (const auto& l : graphics) out << l << "\n";
    out << "$ENDDATA\n";
    out.close();
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    CaseChanged = false;
  }
  static std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (int k = 1; k <= sv::RunParameters.PlotCommandCount; ++k) out.push_back(sv::Trim(sv::PlotCommandList(k)));
    return out;
  }
  static DialogObject& Page() { return DialogTable[143]; }
  static void Click(int id) { GRAPHIC_DETAILS(Page(), id, dlg_click); }
  static std::vector<std::string> Items(DialogObject& d, int id) {
    std::vector<std::string> out;
    int n = 0;
    DLGREADINT(d, id, n, dlg_itemcount);
    for (int i = 1; i <= n; ++i) {
      std::string t;
      DLGREADTEXT(d, id, t, i);
      out.push_back(sv::Trim(t));
    }
    return out;
  }
  static std::string Text(DialogObject& d, int id) {
    std::string t;
    DLGREADTEXT(d, id, t);
    return sv::Trim(t);
  }
  static bool Visible(DialogObject& d, int id) { return d.control(id)->visible; }
  fs::path folder_;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(GraphicsSetup, NewPlotOffersPlotAllOnlyForTheFirstAndCloseDropsTheCommand) {
  Load(2, {});
  auto port = edtest::Script();
  {
    edtest::ModalDriver drv({[](DialogObject& d) {
      EXPECT_TRUE(d.control(3)->visible);
      EXPECT_EQ(Text(d, 1156), "PLOT (TIME;   PE1)");
      // X offers TIME and both expressions, Y1 what X has not taken.
      EXPECT_EQ(Items(d, 1196), (std::vector<std::string>{"TIME", "PE1", "PE2"}));
      EXPECT_EQ(Items(d, 1197), (std::vector<std::string>{"PE1", "PE2"}));
      EXPECT_EQ(Items(d, 1198), (std::vector<std::string>{"", "PE2"}));
      DLGSENDEVENT(d, 1, dlg_click);
    }});
    Click(1043);
    EXPECT_EQ(drv.left(), 0u);
  }
  EXPECT_EQ(Commands(), std::vector<std::string>{"PLOT (TIME;   PE1)"});
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_TRUE(CaseChanged);
  // A second New plot opens on a blank command without Plot all; closing it leaves the list as it was.
  {
    edtest::ModalDriver drv({[](DialogObject& d) {
      EXPECT_FALSE(d.control(3)->visible);
      EXPECT_EQ(sv::RunParameters.PlotCommandCount, 2);
      DLGSENDEVENT(d, 2, dlg_click);
    }});
    Click(1043);
  }
  EXPECT_EQ(Commands(), std::vector<std::string>{"PLOT (TIME;   PE1)"});
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(GraphicsSetup, PlotAllSpreadsTheExpressionsOverCommands) {
  Load(5, {});
  auto port = edtest::Script();
  edtest::ModalDriver drv({[](DialogObject& d) {
    DLGPUTLOGICAL(d, 1220, true);
    GRAPHIC_DETAILS(d, 1220, dlg_click);
    DLGPUTINT(d, 1222, 2, dlg_position);
    GRAPHIC_DETAILS(d, 1222, dlg_change);
    DLGPUTTEXT(d, 1079, "all of them");
    DLGSENDEVENT(d, 3, dlg_click);
  }});
  Click(1043);
  // The first in canonical form with the comment, the others compact.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"PLOT (TIME;   PE1,   PE2:  XLOG) ! all of them",
                                                  "PLOT (TIME;PE3,PE4:XLOG)", "PLOT (TIME;PE5:XLOG)"}));
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(PlotAllCommands(5, false, true, true, true),
            std::vector<std::string>{"PLOT (TIME;PE1,PE2,PE3,PE4,PE5:YLOG,MARK,GRID)"});
  EXPECT_TRUE(PlotAllCommands(3, false, false, false, false).size() == 2u);
}

TEST_F(GraphicsSetup, DetailsDialogListsOptionsAndTheRoundTripThroughSaveAsAndLoad) {
  Load(3, {"PLOT (TIME;PE1,PE2:XLOG)", "PLOT (PE1;PE2)", "DF1: \"lab.csv\" ! pulse 3"},
       {{"lab.csv", "t;a;b\n1;2;3\n2;3;4\n3;4;5\n"}});
  ASSERT_EQ(Commands().size(), 2u);
  auto port = edtest::Script();
  DLGPUTINT(Page(), 1218, 1, dlg_position);
  edtest::ModalDriver drv({[](DialogObject& d) {
    // Opening leaves the command as the case holds it (blanks squeezed out
    // by the reader): nothing is changed yet.
    EXPECT_EQ(sv::Trim(sv::PlotCommandList(1)), "PLOT(TIME;PE1,PE2:XLOG)");
    // XLOG: no Uniscale.
    EXPECT_FALSE(d.control(1239)->enabled);
    // The three-column data file: X offers every column, Y1 from the second on.
    EXPECT_EQ(Items(d, 1196), (std::vector<std::string>{"TIME", "PE1", "PE2", "PE3", "DF1(1)", "DF1(2)", "DF1(3)"}));
    EXPECT_EQ(Items(d, 1197), (std::vector<std::string>{"PE1", "PE2", "PE3", "DF1(2)", "DF1(3)"}));
    // Y1's name is not offered to Y2.
    EXPECT_EQ(Items(d, 1198), (std::vector<std::string>{"", "PE2", "PE3", "DF1(2)", "DF1(3)"}));
    // Choose X = DF1(1): the Y lists start again from their defaults; a linear XY graph may be uniscale.
    DLGPUTLOGICAL(d, 1220, false);
    GRAPHIC_DETAILS(d, 1220, dlg_click);
    DLGPUTINT(d, 1196, 5, dlg_current);
    GRAPHIC_DETAILS(d, 1196, dlg_selchange);
    EXPECT_TRUE(d.control(1239)->enabled);
    EXPECT_EQ(Items(d, 1197), (std::vector<std::string>{"PE1", "PE2", "PE3", "DF1(2)", "DF1(3)"}));
    // Y2 = DF1(3), uniscale, a comment.
    DLGPUTINT(d, 1198, 5, dlg_current);
    GRAPHIC_DETAILS(d, 1198, dlg_selchange);
    DLGPUTLOGICAL(d, 1239, true);
    DLGPUTTEXT(d, 1079, "first pulse");
    GRAPHIC_DETAILS(d, 1239, dlg_click);
    EXPECT_EQ(Text(d, 1156), "PLOT (DF1(1);   PE1,   DF1(3):   UNISCALE)");
    // Moving to command 2 shows its own options and leaves command 1 as written.
    DLGPUTINT(d, 1218, 2, dlg_position);
    GRAPHIC_DETAILS(d, 1218, dlg_change);
    bool logX = true;
    DLGREADLOGICAL(d, 1220, logX);
    EXPECT_FALSE(logX);
    EXPECT_EQ(sv::Trim(sv::PlotCommandList(1)), "PLOT (DF1(1);   PE1,   DF1(3):   UNISCALE) ! first pulse");
    DLGPUTINT(d, 1218, 1, dlg_position);
    GRAPHIC_DETAILS(d, 1218, dlg_change);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  Click(30023);
  EXPECT_EQ(drv.left(), 0u);
  const std::string edited = "PLOT (DF1(1);   PE1,   DF1(3):   UNISCALE) ! first pulse";
  EXPECT_EQ(Commands()[0], edited);
  EXPECT_EQ(Text(Page(), 1156), edited);
  EXPECT_TRUE(CaseChanged);
  // Save as, Load: the same command (as the reader keeps it, blanks
  // squeezed out), the same graph.
  const fs::path copy = folder_ / "copy.slc";
  ASSERT_TRUE(sv::SAVECASE(copy.string()));
  CaseName = copy.string();
  sv::LOADCASE(CaseName, false);
  SHOW_PARAMETERS();
  EXPECT_EQ(Commands()[0], "PLOT(DF1(1);PE1,DF1(3):UNISCALE) ! first pulse");
  bool undefined = false;
  std::string line = sv::PlotCommandList(1);
  sv::PlotCommandRecord cmd;
  sv::PLOT2XY_LIST(line, cmd, undefined);
  EXPECT_FALSE(undefined);
  EXPECT_EQ(sv::Trim(cmd.PlotNames[0]), "DF1(1)");
  EXPECT_EQ(sv::Trim(cmd.PlotNames[2]), "DF1(3)");
  EXPECT_TRUE(cmd.Uniscale);
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
}

TEST_F(GraphicsSetup, DeletePlotAndDeleteAllAsk) {
  Load(3, {"PLOT (TIME;PE1)", "PLOT (TIME;PE2)", "PLOT (TIME;PE3)"});
  auto port = edtest::Script({'N'});
  DLGPUTINT(Page(), 1218, 3, dlg_position);
  Click(1044);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you really want to remove the plotcommand: PLOT(TIME;PE3)"});
  EXPECT_EQ(Commands().size(), 3u);
  EXPECT_FALSE(CaseChanged);
  port = edtest::Script({'Y'});
  Click(1044);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"PLOT(TIME;PE1)", "PLOT(TIME;PE2)"}));
  EXPECT_EQ(CurrentPlot, 2);  // the new last one
  EXPECT_TRUE(CaseChanged);
  port = edtest::Script({'Y'});
  Click(1045);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you really want to remove all the plotcommands"});
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(CurrentPlot, 0);
  // Nothing selected: nothing asked.
  port = edtest::Script({'Y'});
  Click(1044);
  Click(1045);
  EXPECT_TRUE(port->asked.empty());
}

TEST_F(GraphicsSetup, MaxPlotstepsTakesPositiveIntegersOnly) {
  Load(1, {"PLOT (TIME;PE1)"});
  auto port = edtest::Script();
  auto type = [](const std::string& text) {
    DLGPUTTEXT(Page(), 1325, text);
    GRAPHIC_DETAILS(Page(), 1325, dlg_change);
  };
  auto leave = [] { GRAPHIC_DETAILS(Page(), 1325, dlg_focusout); };
  type("12");
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 12);
  EXPECT_EQ(Text(MainDialog(), 1099), "Case file   *");
  leave();
  // The field is judged when it is left, not at each key (an unfinished
  // "1.5E3" is no error while it is typed): "12x", 0 and -5 are said once
  // each when left, and the value before stays.
  for (const char* bad : {"12x", "0", "-5"}) {
    type(bad);
    EXPECT_EQ(Text(Page(), 1325), bad);
    EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 12);
    leave();
    EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 12);
    EXPECT_EQ(Text(Page(), 1325), "12");
  }
  // Each refusal names the text typed.
  EXPECT_EQ(port->shown, (std::vector<std::string>{"You must enter a positive integer value\r\"12x\"",
                                                   "You must enter a positive integer value\r\"0\"",
                                                   "You must enter a positive integer value\r\"-5\""}));
  // The spin halves and doubles within 2 and 16384 and returns to its middle.
  auto step = [](int position) {
    DLGPUTINT(Page(), 1221, position, dlg_position);
    GRAPHIC_DETAILS(Page(), 1221, dlg_change);
  };
  type("2048");
  step(3);
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 4096);
  EXPECT_EQ(Page().control(1221)->position, 2);
  type("16384");
  step(3);
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 16384);
  type("3");
  step(1);
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 2);
  // Saved with the case.
  type("500");
  const fs::path copy = folder_ / "steps.slc";
  ASSERT_TRUE(sv::SAVECASE(copy.string()));
  sv::LOADCASE(copy.string(), false);
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 500);
}

// Ticking Grid, then Markers, on the shown page rewrites the command and
// keeps its long comment whole, in its bytes, through Save as and Load.
TEST_F(GraphicsSetup, TickedOptionsKeepALongCommentWholeThroughSaveAs) {
  const std::string mu = "\xC2\xB5";
  const std::string comment = "!" + std::string(79, 'a') + mu + " A in " + mu +
                              "mol/L \xE2\x80\x94 a long comment that goes well past eighty bytes so that a cut would show " +
                              mu + mu + mu + mu + " end";
  Load(1, {"PLOT (TIME; PE1) " + comment});
  auto port = edtest::Script();
  press::Tab(143);
  // The command as written, the options put in.
  for (const auto& [box, command] :
       {std::pair{1151, "PLOT (TIME; PE1:GRID)"}, std::pair{1150, "PLOT (TIME; PE1:MARK,GRID)"}}) {
    SCOPED_TRACE(command);
    press::Click(143, box);
    apptest::Spin(5);
    const fs::path copy = folder_ / "ticked.slc";
    ASSERT_TRUE(sv::SAVECASE(copy.string()));
    const std::vector<std::string> saved = edtest::FileLines(copy);
    EXPECT_NE(std::find(saved.begin(), saved.end(), std::string(command) + " " + comment), saved.end());
  }
  CaseName = (folder_ / "ticked.slc").string();
  sv::LOADCASE(CaseName, false);
  EXPECT_EQ(sv::PlotCommandList(1), "PLOT(TIME;PE1:MARK,GRID) " + comment);
  EXPECT_TRUE(port->shown.empty());
}

TEST(GraphicsOutputTemplate, ReadOutsAndLimitFieldsArePlaced) {
  apptest::App();
  DialogObject page;
  ASSERT_TRUE(DLGLOAD(112, page));
  for (int id : {1266, 1267, 1269, 1270, 1271, 1272, 1467, 1468}) ASSERT_NE(page.control(id), nullptr) << id;
  EXPECT_TRUE(page.control(1266)->visible);
  EXPECT_TRUE(page.control(1266)->centred);
  EXPECT_TRUE(page.control(1267)->centred);
  for (int id : {1269, 1270, 1271, 1272, 1467, 1468}) EXPECT_FALSE(page.control(id)->visible) << id;
  EXPECT_EQ(page.control(1271)->text, "X:");
  EXPECT_EQ(page.control(1272)->text, "Y:");
  EXPECT_EQ(page.control(1467)->text, "10^");
}

TEST_F(GraphicsSetup, ThePageAsAUserSeesIt) {
  Load(4, {"PLOT (TIME;PE1,PE2:GRID)", "DF1: \"lab.csv\" ! pulse 3"}, {{"lab.csv", "t;a;b\n1;2;3\n2;3;4\n"}});
  auto port = edtest::Script();
  for (int i = 0; i < 50; ++i) {
    SelectTab(TabOf(143));
    apptest::Spin(20);
    int tab = 0;
    DLGREADINT(MainDialog(), 1011, tab, dlg_current);
    if (tab == TabOf(143)) break;
  }
  sv::PlotExpressionList(2) = "PE2: (k1*A+k2*B)/(1+k3/k4)^2 ! weighted";
  SHOW_PARAMETERS();
  DLGPUTLOGICAL(Page(), 1063, true, 2);
  PLOTEXPRESSION_EDITOR(Page(), 1063, dlg_selchange);
  EXPECT_EQ(Items(Page(), 1155), std::vector<std::string>{"DF1:\t.\\lab.csv\t! pulse 3"});
  EXPECT_EQ(Text(Page(), 1156), "PLOT(TIME;PE1,PE2:GRID)");
  EXPECT_TRUE(Page().control(1074)->enabled);
  Page().window()->grab().save(QString::fromStdString(std::string(SOLVARION_APP_TEST_OUTPUT) + "/graphics_setup_page.png"));
  EXPECT_TRUE(port->shown.empty());
}
