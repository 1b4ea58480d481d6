// Filled pages pictured, and saving through the pages: untouched pages and
// fields give the same case and the same report.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "tests/app/page_transfer_fixture.h"

using namespace pagetest;

// ---- Pictures of filled pages ----

TEST_F(PageTransfer, FilledPagesArePictured) {
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));
  const std::string folder = SOLVARION_APP_TEST_OUTPUT;
  for (auto [page, name] : {std::pair{105, "reaction_system"}, std::pair{109, "concentrations"},
                            std::pair{111, "integration_parameters"}, std::pair{118, "miscellaneous"},
                            std::pair{106, "irradiation"}, std::pair{143, "graphics_setup"}}) {
    DialogObject& d = Loaded(page);
    ASSERT_TRUE(DLGMODELESS(d, 5));
    SHOW_PARAMETERS();  // column stops need the window
    QWidget* w = d.window();
    ASSERT_NE(w, nullptr);
    w->resize(d.width, d.height);
    apptest::WaitForRedraw();
    if (page == 105) {
      auto* list = qobject_cast<QAbstractItemView*>(d.widget(1012));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->model()->rowCount(), 73);
      EXPECT_EQ(ListColumnStops(d, 1012).size(), 2u);
    }
    const std::string png = folder + "/page_" + name + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(png)));
    EXPECT_TRUE(std::filesystem::exists(png));
    DLGEXIT(d);
    apptest::Spin(5);
  }
}

TEST_F(PageTransfer, EveryListPageOfAFullCase) {
  ASSERT_TRUE(sv::LOADCASE(std::string(SOLVARION_TEST_DATA) + "/case/everything.slc", true));
  EXPECT_FALSE(sv::CaseChanged);  // the refresh changes nothing the user has to save
  EXPECT_EQ(Items(142, 1120), std::vector<std::string>{"d(X)/dt\t= -0.01*X+KX*1E-6"});
  EXPECT_EQ(Items(141, 1121), (std::vector<std::string>{"#K1=\t 1.5000000000000000E+03\t! rate constant",
                                                         "#K2=\t 2.5000000000000000E+00"}));
  EXPECT_EQ(Items(138, 1113), std::vector<std::string>{"<KX\t=   2*A ! twice A"});
  EXPECT_EQ(Items(105, 1012).front(), "Re1:A+B=C\tA=1.5E3   \t!  second order");
  // A maximum step of the case's own.
  EXPECT_EQ(Text(111, 1026), "5.00000E+00");
  EXPECT_TRUE(Visible(111, 1026));
  EXPECT_TRUE(Visible(111, 1043));
  EXPECT_FALSE(Visible(111, 1323));
  EXPECT_EQ(Items(117, 1073), std::vector<std::string>{"C"});
  EXPECT_EQ(Text(117, 1158), "Show derivatives of");
  EXPECT_TRUE(Visible(117, 1132));
  EXPECT_FALSE(Enabled(117, 1133));
  // A data file in the case's own folder is named relative to it.
  EXPECT_EQ(Items(143, 1155), std::vector<std::string>{"DF1:\t.\\everything.csv\t! measured C"});
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\tA*1E3", "PE2:\tC*1E3  \t! product"}));
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_FALSE(Enabled(143, 1239));  // X is TIME
  for (int id : {1043, 1272, 1044, 30023}) EXPECT_TRUE(Enabled(143, id)) << id;
  EXPECT_FALSE(Enabled(143, 1045));  // only one plot command
  // The time-temperature table: no temperature field, the table listed.
  EXPECT_EQ(Current(118, 1088), 1);
  EXPECT_EQ(Text(118, 1066), "");
  EXPECT_EQ(Items(140, 1499), (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP"}));
  EXPECT_EQ(Text(140, 1165), "The present case contains 1 table(s)");
  CurrentTable = 1;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing the only table");
  EXPECT_EQ(Text(140, 1261), "with 3 entries");
  EXPECT_EQ(Items(140, 1117), (std::vector<std::string>{"0\t298", "50\t300", "100\t302"}));

  // The page shows "d(X)/dt"; the line is written back as the case wrote it
  // (a run echoes it, and a save must not change the report).
  EXPECT_EQ(Items(142, 1120)[0].rfind("d(X)/dt\t=", 0), 0u) << Items(142, 1120)[0];
  EXPECT_EQ(sv::ExchangeLines(1).rfind("D(X)/DT=", 0), 0u);
  auto dir = apptest::TempDir("pages_full");
  const auto saved = dir / "everything.slc";
  ASSERT_TRUE(sv::SAVECASE(saved.string()));
  std::ifstream in(saved);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nD(X)/DT = -0.01*X + KX*1E-6\n"), std::string::npos) << text;
  EXPECT_NE(text.find("HMAX"), std::string::npos);
}

// ---- Saving through the pages ----

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// The report without the lines that name the file, the date or the time used.
std::vector<std::string> ComparableReport(const std::string& report) {
  std::vector<std::string> out;
  // The case's own files are named after it: the input and the save file.
  for (const auto& l : FileLines(report))
    if (l.find("INPUT DATA FILE") == std::string::npos && l.find(" SAVE FILE:") != 0 &&
        l.find("DATE OF COMPUTATION") == std::string::npos &&
        l.find("CPU TIME") == std::string::npos && l.find("TIME USED") == std::string::npos)
      out.push_back(l);
  return out;
}

std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ": [" + a[i] + "] [" + b[i] + "]";
  return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace

// Loading a case shows it on the pages; leaving the value pages and saving
// reads them back. Untouched pages must give the same case: the saved file
// runs to the same report, and a second load and save reproduce the file.
TEST_F(PageTransfer, UntouchedPagesSaveTheSameCase) {
  const fs::path cwd = fs::current_path();
  std::vector<fs::path> cases;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA})
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") cases.push_back(e.path());
  ASSERT_FALSE(cases.empty());
  int checked = 0;
  for (const auto& source : cases) {
    SCOPED_TRACE(source.string());
    const fs::path dir = apptest::TempDir("pages-roundtrip");
    for (const auto& e : fs::directory_iterator(source.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    const fs::path original = dir / source.filename();
    if (!sv::LOADCASE(original.string(), false)) continue;
    ++checked;
    for (int tab : {4, 12, 14}) {
      int refused = 0;
      SAVEPARAM(tab, refused);
    }
    Messages();
    const fs::path saved1 = dir / "saved1.slc", saved2 = dir / "saved2.slc";
    ASSERT_TRUE(sv::SAVECASE(saved1.string()));
    const sv::RunOutcome a = apptest::RunCaseHere(original.string());
    const sv::RunOutcome b = apptest::RunCaseHere(saved1.string());
    EXPECT_EQ(a.completed, b.completed);
    EXPECT_EQ(FirstDifference(ComparableReport(a.reportPath), ComparableReport(b.reportPath)), "");
    ASSERT_TRUE(sv::LOADCASE(saved1.string(), false));
    ASSERT_TRUE(sv::SAVECASE(saved2.string()));
    EXPECT_EQ(FirstDifference(FileLines(saved1), FileLines(saved2)), "");
  }
  EXPECT_GT(checked, 0);
  fs::current_path(cwd);
}

// A value with more digits than its field shows keeps them when the page is
// left and the case saved without the field being changed; a typed value
// replaces it.
TEST_F(PageTransfer, UntouchedFieldsKeepEveryDigit) {
  const fs::path dir = apptest::TempDir("pages-digits");
  const fs::path path = dir / "digits.slc";
  std::ofstream(path) << "$INTEGRATION\nTSTART=1.23456789012\nTEND=987.654321012\nEPS=1.23456789E-7\n"
                         "FSTSTP=1.1111111111E-9\nHMAX=2.2222222222\n"
                         "$IRRADIATION\nTOTALDOSE=12.3456789\nNRR=2\nTTRAIN=33.3333333333\nRADTIME=4.44444444444\n"
                         "$MISCELL\nR=8.31446261815324\nTEMP=300.12\n$ENDDATA\n";
  const fs::path cwd = fs::current_path();
  ASSERT_TRUE(sv::LOADCASE(path.string(), false));
  auto& p = sv::RunParameters;
  const sv::RunParametersRecord before = p;
  for (int tab : {4, 12, 14}) {
    int refused = 0;
    SAVEPARAM(tab, refused);
    EXPECT_EQ(refused, 0) << tab;
  }
  GET_PARAMETERS();
  struct Value {
    const char* name;
    double now, then;
  };
  for (const Value& v : {Value{"TSTART", p.TSTART, before.TSTART}, {"TEND", p.TEND, before.TEND},
                         {"EPS", p.EPS, before.EPS}, {"FSTSTP", p.FSTSTP, before.FSTSTP},
                         {"HMAX", p.HMAX, before.HMAX}, {"TOTALDOSE", p.TOTALDOSE, before.TOTALDOSE},
                         {"TTRAIN", p.TTRAIN, before.TTRAIN}, {"RADTIME", p.RADTIME, before.RADTIME},
                         {"R", p.R, before.R}, {"TEMP", p.TEMP, before.TEMP}})
    EXPECT_EQ(v.now, v.then) << v.name;
  // A typed value is taken as typed; refreshing shows it and keeps it.
  Type(111, 1027, "5.0E+02");
  Type(106, 1053, "1.5");
  int refused = 0;
  SAVEPARAM(4, refused);
  SAVEPARAM(14, refused);
  EXPECT_EQ(p.TEND, 500.0);
  EXPECT_EQ(p.TOTALDOSE, 1.5);
  EXPECT_EQ(p.TSTART, before.TSTART);
  p.TEND = 1.0 / 3.0;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(111, 1027), "3.3333333E-01");
  GET_PARAMETERS();
  EXPECT_EQ(p.TEND, 1.0 / 3.0);
  fs::current_path(cwd);
}

