// The balance analyzer, its help and the warning before a run, driven
// through the dialog layer as a user would.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/balance/result_list.h"
#include "case/case_document.h"
#include "editor_test_support.h"
#include "editors/balance_analyzer.h"
#include "engine/base/common.h"
#include "graphics/print_results.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// The text of a PDF file as pdftotext lays it out (empty when unavailable).
std::string PdfText(const fs::path& pdf) {
  std::string text;
  // The path goes into the shell command between single quotes, so it must not hold a single quote
  // itself. popen starts a shell and so succeeds even where pdftotext is not installed; the text
  // then stays empty, because the shell's complaint goes to /dev/null.
  if (FILE* p = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) text += buf;
    pclose(p);
  }
  return text;
}

// The printer dialog answered with a PDF file; CHOSEN false: cancelled.
void PrintInto(const fs::path& pdf, bool chosen = true) {
  // The path and the flag are captured by value, since the runner is called long after PrintInto
  // has returned. It stays installed until another one replaces it, which is why the printing
  // tests end by setting an empty runner.
  SetPrinterDialogRunner([pdf, chosen](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    return chosen;
  });
}

// Fixture for one program start shared by the whole suite. The tests work on global state
// (CaseName, CaseChanged, DialogTable, the run parameters), so each one that needs a case loads
// its own first, and CaseChanged is cleared after each test.
class BalanceDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("balance", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override { CaseChanged = false; }
  // Loads a case whose reaction section holds LINES; returns its folder.
  fs::path Load(const std::vector<std::string>& lines, const std::string& misc = "") {
    const fs::path folder = apptest::TempDir("bcase");
    const fs::path c = folder / "b.slc";
    std::ofstream out(c);
    out << "$IDENTIFICATION\n test\n$CHEMICAL REACTIONS\n";
    for (const auto& l : lines) out << l << "\n";
    out << "$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n";
    if (!misc.empty()) out << "$MISCELLANEOUS\n" << misc << "\n";
    out << "$ENDDATA\n";
    // Closed before LOADCASE opens the same file; otherwise the text could still sit in the
    // stream's buffer and the case would be read incomplete.
    out.close();
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    CaseChanged = false;
    return folder;
  }
  static std::vector<std::string> Items(DialogObject& d, int list) {
    std::vector<std::string> out;
    int n = 0;
    DLGREADINT(d, list, n, dlg_itemcount);
    for (int i = 1; i <= n; ++i) {
      std::string t;
      DLGREADTEXT(d, list, t, i);
      out.push_back(t);
    }
    return out;
  }
  // A step that notes the items of LIST and then presses BUTTON.
  static edtest::Step Look(int list, std::vector<std::string>& seen, int button = 2) {
    // SEEN is held by reference and must outlive the driver that runs the step; LIST and BUTTON
    // are copied, as they are gone once Look returns. The items are read before the click because
    // the click may close the dialog.
    return [list, &seen, button](DialogObject& d) {
      seen = Items(d, list);
      DLGSENDEVENT(d, button, dlg_click);
    };
  }
  // Static because the suite-wide setup fills them: StartProgram sets both, and TearDownTestSuite
  // hands saved_ back to StopProgram.
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

TEST_F(BalanceDialogs, AnalyzerListsTheResultAndWritesTheReport) {
  const fs::path folder = Load({"RE1: H2O = H + OH; A=1", "RE2: OH + H = H2O2; A=1", "!RE3: H2 = H + H; A=1"});
  // With any earlier log gone, the check that it exists further down proves that this analysis
  // wrote it.
  fs::remove(folder / "Analysis.log");
  auto port = edtest::Script();
  std::vector<std::string> seen;
  // The driver has to be in place before the command is called, since a modal dialog holds the
  // caller until some step presses a button.
  edtest::ModalDriver driver({Look(1516, seen)});
  DialogObject& page = DialogTable[105];
  REACTIONS_EDITOR(page, 1073, dlg_click);  // "Stoichiometric Balance Check"
  EXPECT_EQ(driver.templates, std::vector<int>{179});
  // Unbalanced reactions come first, whatever their order in the case, and a separator closes each
  // group. In RE2 hydrogen agrees (two on both sides) and only oxygen differs, 1 against 2, so
  // only O is named. The disabled RE3 is in neither group.
  EXPECT_EQ(seen, (std::vector<std::string>{"\t\tList of obviously unbalanced reactions",
                                            "Re2:\tOH+H\t=   H2O2\t      1*O    <>   2*O", "--------------",
                                            "\t\tList of balanced reactions", "Re1:\tH2O\t=   H+OH\t",
                                            "--------------"}));
  using sv::balance::BalanceClass;
  // The classes keep the order of the case, unlike the list, and the disabled third reaction has
  // an entry too. Index 1 is therefore RE2, although it heads the list.
  EXPECT_EQ(LastBalanceAnalysis.BalanceClasses,
            (std::vector<BalanceClass>{BalanceClass::Balanced, BalanceClass::Unbalanced, BalanceClass::Balanced}));
  ASSERT_TRUE(fs::exists(folder / "Analysis.log"));
  const std::string log = apptest::ReadAll(folder / "Analysis.log");
  EXPECT_NE(log.find("Reaction analysis of the case " + CaseName + "\n"), std::string::npos);
  EXPECT_NE(log.find("------ Unbalanced reaction: Re2:OH+H=H2O2;A=1      1*O    <>   2*O\n"), std::string::npos);
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(BalanceDialogs, EmptyReactionListIsNotAnalysed) {
  const fs::path folder = Load({});
  fs::remove(folder / "Analysis.log");
  edtest::Script();
  std::vector<std::string> seen;
  edtest::ModalDriver driver({Look(1516, seen)});
  BALANCE_ANALYSIS();
  EXPECT_EQ(seen, std::vector<std::string>{"The reactions list is empty"});
  EXPECT_FALSE(fs::exists(folder / "Analysis.log"));
}

TEST_F(BalanceDialogs, HelpShowsItsTwentyLines) {
  edtest::Script();
  std::vector<std::string> seen;
  edtest::ModalDriver driver({Look(1518, seen)});
  BALANCE_HELP(DialogTable[180]);
  // An ASSERT, because the checks below index up to element 19 and would read past the end of a
  // shorter list.
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[0], "");
  EXPECT_EQ(seen[1], "Mass balance in Solvarion");
  EXPECT_EQ(seen[3],
            "In Solvarion it is allowed to use names like \"product\" or \"DUMMY\" as well as standard chemical "
            "notation.");
  EXPECT_EQ(seen[8], std::string(55, '_'));
  EXPECT_EQ(seen[19], "In any reaction, the same symbol must occur on one side only.");
  EXPECT_EQ(driver.left(), 0u);
}

// Without UNBAL the user can analyse, read the help or leave; leaving
// cancels the run and shows the Reaction System page.
TEST_F(BalanceDialogs, WarningWithoutUnbalOffersNoContinue) {
  // B stands on the left side only, which is enough to make the system unbalanced.
  Load({"RE1: A + B = A; A=1"});
  ASSERT_TRUE(sv::UnbalancedSystem);
  ASSERT_FALSE(sv::RunParameters.UNBAL);
  auto port = edtest::Script();
  // Starts as the opposite of the expected value, so the test cannot pass unless the step really
  // read the button's state.
  bool continueEnabled = true;
  std::string note;
  std::vector<std::string> analysed, help;
  auto warning = [&](int button) {
    // BUTTON is copied, being a parameter of the outer lambda that no longer exists when the step
    // runs; the test's own variables are reached by reference.
    return [&, button](DialogObject& d) {
      DLGREADLOGICAL(d, 1, continueEnabled, dlg_enabled);
      DLGREADTEXT(d, 1519, note);
      DLGSENDEVENT(d, button, dlg_click);
    };
  };
  // Five showings in turn: the warning (3 opens the analyzer), the analyzer (closed with 2), the
  // warning again (4 opens the help), the help (closed with 2), and the warning a last time, left
  // with 2.
  edtest::ModalDriver driver({warning(3), Look(1516, analysed), warning(4), Look(1518, help), warning(2)});
  // Begins on another page, so that finding page 105 current at the end shows that the handler
  // switched to it.
  SelectTab(TabOf(109));
  bool stop = false;
  BALANCE_HANDLER(stop, false);
  EXPECT_TRUE(stop);
  EXPECT_EQ(driver.templates, (std::vector<int>{178, 179, 178, 180, 178}));
  EXPECT_FALSE(continueEnabled);
  EXPECT_EQ(note, "Continuing with an unbalanced system is disabled.");
  EXPECT_FALSE(analysed.empty());
  EXPECT_EQ(help.size(), 20u);
  EXPECT_EQ(CurrentTab, TabOf(105));
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(BalanceDialogs, WarningWithUnbalContinues) {
  Load({"RE1: A + B = A; A=1"}, "UNBAL");
  ASSERT_TRUE(sv::RunParameters.UNBAL);
  edtest::Script();
  bool continueEnabled = false;
  std::string note;
  edtest::ModalDriver driver({[&](DialogObject& d) {
    DLGREADLOGICAL(d, 1, continueEnabled, dlg_enabled);
    DLGREADTEXT(d, 1519, note);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  // Preset to true, so the handler itself must clear it for the run to go on.
  bool stop = true;
  BALANCE_HANDLER(stop, true);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(continueEnabled);
  EXPECT_EQ(note, "If you continue with an unbalanced system, it may be unstable.");
}

// A warning that cannot be shown used to let the unbalanced run go on.
TEST_F(BalanceDialogs, WarningThatCannotBeShownStopsTheRun) {
  // UNBAL is set here so that the stop can only come from the failed showing and not from a ban on
  // continuing.
  Load({"RE1: A + B = A; A=1"}, "UNBAL");
  auto port = edtest::Script();
  DialogObject& warning = DialogTable[178];
  ASSERT_TRUE(DLGMODELESS(warning, 0));  // its window already exists: no modal showing
  bool stop = false;
  BALANCE_HANDLER(stop, true);
  // The dialog objects are shared by the suite, so the window is closed before the checks and does
  // not stay open for the next test.
  DLGEXIT(warning);
  EXPECT_TRUE(stop);
  EXPECT_EQ(port->shown, std::vector<std::string>{"The reaction system is not balanced."});
}

// Go on an unbalanced system asks first: Exit starts no run and shows the
// Reaction System page; Continue (with UNBAL) runs.
TEST_F(BalanceDialogs, GoWarnsBeforeRunningAnUnbalancedSystem) {
  const fs::path folder = Load({"RE1: A + B = A; A=1"});
  ASSERT_TRUE(sv::UnbalancedSystem);
  auto port = edtest::Script();
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  SelectTab(TabOf(109));
  CurrentTab = TabOf(109);
  {
    // The driver must live through the waiting loop below: the question appears while events are
    // being processed there, after SOLVARIONGO has returned.
    edtest::ModalDriver driver({edtest::Press(2)});
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    // The case is read on a thread of its own first; the question follows.
    QElapsedTimer clock;
    // The limit of 60 seconds keeps a run that hangs from blocking the suite. The loop also ends
    // on that limit, so RunBusy is checked again afterwards to tell the two endings apart.
    clock.start();
    while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
    EXPECT_EQ(driver.templates, std::vector<int>{178});
  }
  EXPECT_FALSE(RunBusy());
  EXPECT_FALSE(sv::RunActive);
  EXPECT_TRUE(sv::StopRequest);
  EXPECT_FALSE(fs::exists(folder / "b.res"));
  EXPECT_EQ(CurrentTab, TabOf(105));

  const fs::path unbal = Load({"RE1: A + B = A; A=1"}, "UNBAL");
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  {
    edtest::ModalDriver driver({edtest::Press(1)});
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    QElapsedTimer clock;
    clock.start();
    while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
    EXPECT_EQ(driver.templates, std::vector<int>{178});
  }
  EXPECT_FALSE(RunBusy());
  const std::string report = apptest::ReadAll(unbal / "b.res");
  EXPECT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos);
  // The flag is global and was set by the refused run above; it is cleared so that later tests do
  // not begin with a stop request.
  sv::StopRequest = false;
}

// Print prints the list and shows the analyzer again, analysed anew; a
// cancelled printer choice ends the command.
TEST_F(BalanceDialogs, AnalyzerPrintsItsListPageByPage) {
  std::vector<std::string> lines;
  // Enough reactions to fill more than one A4 page, which the search for "page 2" relies on. All
  // are the same unbalanced reaction under different numbers.
  for (int n = 1; n <= 90; ++n) lines.push_back("RE" + std::to_string(n) + ": OH + H = H2O2; A=1");
  const fs::path folder = Load(lines);
  auto port = edtest::Script();
  const fs::path pdf = folder / "list.pdf";
  PrintInto(pdf);
  std::vector<std::string> first, second;
  {
    // The first step presses the print button, 30018, and the second closes the analyzer when it
    // comes back. Each showing fills its own vector, so the two lists can be compared.
    edtest::ModalDriver driver({Look(1516, first, 30018), Look(1516, second)});
    BALANCE_ANALYSIS();
    EXPECT_EQ(driver.templates, (std::vector<int>{179, 179}));
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 93u);  // title, 90 reactions, two separators
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = PdfText(pdf);
  // Without pdftotext the contents go unchecked, and the existence of the PDF is all that is
  // tested.
  if (!text.empty()) {
    EXPECT_NE(text.find("Solvarion"), std::string::npos);
    EXPECT_NE(text.find("Reaction list with balance check"), std::string::npos);
    EXPECT_NE(text.find("page 1"), std::string::npos);
    EXPECT_NE(text.find("page 2"), std::string::npos);
    EXPECT_NE(text.find("List of obviously unbalanced reactions"), std::string::npos);
    EXPECT_NE(text.find("Re90:"), std::string::npos);
    // A regular expression, as the number of blanks between the columns depends on the page
    // layout. The plus and star of the reaction text are escaped because they are operators in the
    // pattern.
    EXPECT_TRUE(std::regex_search(text, std::regex("Re1: +OH\\+H += +H2O2 +1\\*O +<> +2\\*O")));
  }
  EXPECT_TRUE(port->shown.empty());

  PrintInto(folder / "none.pdf", false);
  {
    std::vector<std::string> seen;
    edtest::ModalDriver driver({Look(1516, seen, 30018)});
    BALANCE_ANALYSIS();
    // One showing only: after the cancelled choice the analyzer does not come back, unlike after a
    // completed print.
    EXPECT_EQ(driver.templates, std::vector<int>{179});
  }
  EXPECT_EQ(port->shown, std::vector<std::string>{"Nothing printed"});
  SetPrinterDialogRunner({});
}

TEST_F(BalanceDialogs, HelpPrintsOnceAndIsNotShownAgain) {
  auto port = edtest::Script();
  const fs::path pdf = apptest::TempDir("bhelp") / "help.pdf";
  PrintInto(pdf);
  std::vector<std::string> seen;
  // A single step is enough here, since the help, unlike the analyzer, ends once it has printed.
  edtest::ModalDriver driver({Look(1518, seen, 30018)});
  BALANCE_HELP(DialogTable[180]);
  EXPECT_EQ(driver.templates, std::vector<int>{180});
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = PdfText(pdf);
  if (!text.empty()) {
    EXPECT_NE(text.find("Mass balance in Solvarion"), std::string::npos);
    EXPECT_NE(text.find("In any reaction, the same symbol must occur on one side only."), std::string::npos);
  }
  EXPECT_TRUE(port->shown.empty());
  SetPrinterDialogRunner({});
}

}  // namespace
