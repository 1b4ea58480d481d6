// The table builder: its grid and number layouts, the entry editing and its
// edge cases, and a built table accepted into the case, saved, loaded and
// used by a run; the modes, kinds and the entry list as a user meets them.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <map>

#include "../app/window_press.h"
#include "../editors/editor_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/list_view.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/number_text.h"
#include "runs/run_command.h"
#include "tables/table_builder.h"
#include "tables/table_builder_grid.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;
using sv::CurrentTable;

namespace {

void Grid(const std::vector<std::array<std::string, 3>>& rows) {
  BuilderCellRows = 0;
  BuilderEntryCount = 0;
  ENSURE_TABLE_DATA(static_cast<int>(rows.size()));
  BuilderEntryCount = static_cast<int>(rows.size());
  for (int r = 1; r <= BuilderEntryCount; ++r)
    for (int c = 1; c <= 3; ++c) BuilderCells(c, r) = rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
}
std::vector<std::string> Column(int c) {
  std::vector<std::string> v;
  for (int r = 1; r <= BuilderEntryCount; ++r) v.push_back(BuilderCells(c, r));
  return v;
}

TEST(BuilderGrid, RoomAndLayouts) {
  BuilderCellRows = 0;
  BuilderEntryCount = 0;
  ENSURE_TABLE_DATA(5);
  EXPECT_EQ(BuilderCellRows, 5);
  ENSURE_TABLE_DATA(3);
  EXPECT_EQ(BuilderCellRows, 5);
  Grid({{"1", "2", ""}, {"3", "4", ""}});
  ENSURE_TABLE_DATA(3);
  EXPECT_EQ(BuilderCells(1, 2), "3");
  EXPECT_EQ(BuilderCells(1, 3), "");
  for (auto [text, format] : std::vector<std::pair<std::string, std::string>>{{"15", "(f20.0)"},
                                                                              {"12.50", "(f20.2)"},
                                                                              {"1.0000000E+01", "(es20.11E3)"},
                                                                              {"2.5e3", "(es20.3e1)"},
                                                                              {"7", "(f20.0)"},
                                                                              {"0.125", "(f20.3)"},
                                                                              {"1.5E+02", "(es20.5E3)"},
                                                                              {"3.e", "(f20.1)"}})
    EXPECT_EQ(COMMON_FORMAT(text), format) << text;
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{{"   15.", "15"}, {"2.0", "2.0"}, {"  7", "7"}, {"", ""}}) {
    std::string t = in;
    FIX_DOT(t);
    EXPECT_EQ(t, out);
  }
}

TEST(BuilderGrid, InsertAndRemoveStayWithinTheEntries) {
  Grid({{"10", "1.5", "a"}, {"20", "2.5", "b"}});
  InsertBuilderEntry(2);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "15", "20"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1.5", "2.0", "2.5"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"a", "b", "b"}));
  // In front of entry 1: a copy of entry 1, nothing read outside the entries.
  InsertBuilderEntry(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "10", "15", "20"}));
  // Beside an unreadable value the new value is still to be given.
  Grid({{"1.0000000E+01", "-", ""}, {"3.0000000E+01", "300", ""}});
  InsertBuilderEntry(2);
  // The layout has as many characters after the point as the text before.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"1.0000000E+01", "2.00000000000E+001", "3.0000000E+01"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"-", "-", "300"}));
  RemoveBuilderEntry(3);
  RemoveBuilderEntry(9);
  EXPECT_EQ(BuilderEntryCount, 2);
  // The layout is the same whatever decimal sign was typed: the mean of 0,5
  // and 1,0 has the digits it needs after the comma (not a whole number),
  // written with the comma typed.
  for (const char* sign : {".", ","}) {
    auto t = [sign](std::string x) {
      std::replace(x.begin(), x.end(), '.', sign[0]);
      return x;
    };
    Grid({{t("0.5"), t("1.0"), ""}, {t("1.0"), t("2.0"), ""}});
    InsertBuilderEntry(2);
    EXPECT_EQ(Column(1), (std::vector<std::string>{t("0.5"), t("0.75"), t("1.0")})) << sign;
    EXPECT_EQ(Column(2), (std::vector<std::string>{t("1.0"), t("1.5"), t("2.0")})) << sign;
  }
}

// A mean inserted holds the mean: the neighbour's layout with the digits
// the mean needs, whatever layout the neighbour has.
TEST(BuilderGrid, AnInsertedMeanHoldsTheMean) {
  const struct {
    std::array<std::string, 3> before, after, mean;
  } cases[] = {
      {{"290", "1", ""}, {"310", "2", ""}, {"300", "1.5", ""}},
      {{"0", "300", ""}, {"1.0E-3", "310", ""}, {"0.0005", "305", ""}},
      {{"1.0E-3", "1", ""}, {"2.0E-3", "2", ""}, {"1.5000E-03", "1.5", ""}},
      {{"1", "1", ""}, {"2", "1.1", ""}, {"1.5", "1.05", ""}},
      {{"0.1", "1", ""}, {"0.2", "1", ""}, {"0.15", "1", ""}},
  };
  for (const auto& c : cases) {
    Grid({c.before, c.after});
    InsertBuilderEntry(2);
    for (int column = 1; column <= 2; ++column) {
      const std::string text = Column(column)[1];
      EXPECT_EQ(text, c.mean[static_cast<std::size_t>(column - 1)]) << c.before[0] << " " << c.after[0];
      double value = 0, x = 0, y = 0;
      ASSERT_TRUE(sv::ReadNumberText(text, value) && sv::ReadNumberText(c.before[static_cast<std::size_t>(column - 1)], x) &&
                  sv::ReadNumberText(c.after[static_cast<std::size_t>(column - 1)], y));
      EXPECT_NEAR(value, (x + y) * 0.5, 1e-15 * std::abs(x + y)) << text;
    }
  }
}

TEST(BuilderGrid, AcceptanceChecks) {
  BuilderColumnNames = {"", "TIME", "TEMP", ""};
  struct Case {
    std::vector<std::array<std::string, 3>> rows;
    bool time;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"5", "300", ""}}, true, "A TIME TEMP table must start at TIME=0"},
      {{{"0", "300", ""}, {"10", "310", ""}, {"10", "320", ""}}, true, "The table independant value must be monotonous"},
      {{{"-1", "300", ""}}, false, "The table independant value must not be negative"},
      {{{"0", "300", ""}, {"10", "310", ""}, {"20", "-", ""}}, true, "Error reading coloumn 2 in entry #3"},
      {{{"0", "300", ""}}, true, ""},
  };
  for (const Case& c : cases) {
    Grid(c.rows);
    std::vector<std::string> lines;
    std::string message;
    const bool ok = BuiltTableLines(c.time, false, lines, message);
    EXPECT_EQ(ok, c.message.empty());
    if (!ok) {
      EXPECT_EQ(message, c.message + "\r- repair before accepting table");
    }
    else EXPECT_EQ(lines, (std::vector<std::string>{"TABLE TIME TEMP", "0 300"}));
  }
}

// ---- The dialog ----

constexpr const char* RateCase =
    "$IDENTIFICATION\nBuilt rate table\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\nEPS=1.0E-8\n$OUTPUTCONTROL\nPRINTS=4\n"
    "$TABULAR\nTABLE TEMP RE1\n290 1.0\n310 1.0\n$MISCELLANEOUS\nTEMP=305\n$END DATA\n";

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}
bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class Builder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("builder", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = edtest::Script();
    folder_ = apptest::TempDir("builder_case");
  }
  void TearDown() override {
    if (sv::LibrarianShown(sv::Librarian::TableBuilder)) Send(2);
    SetFileChooser({});
    CaseChanged = false;
  }
  void Load(const std::string& text) {
    const fs::path c = folder_ / "built.slc";
    std::ofstream(c, std::ios::binary) << text;
    Choose(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  }
  static void Choose(const fs::path& p) {
    SetFileChooser([p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
  }
  static DialogObject& Dlg() { return DialogTable[173]; }
  static void Send(int id, int kind = dlg_click) { TABLE_BUILDER_SUB(Dlg(), id, kind); }
  static void Put(int id, const std::string& t) { DLGPUTTEXT(Dlg(), id, t); }
  static std::string Text(int id) {
    std::string t;
    DLGREADTEXT(Dlg(), id, t);
    return sv::Trim(t);
  }
  static void Edit(int table) {
    DLGPUTINT(DialogTable[140], 1499, table + 1, dlg_current);
    TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
    DLGSENDEVENT(DialogTable[140], 1419, dlg_click);
  }
  std::shared_ptr<edtest::ScriptedPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

TEST_F(Builder, TheBuilderIsFoundOnTheTabularDataPage) {
  Load(RateCase);
  bool visible = false;
  DLGREADLOGICAL(DialogTable[140], 1424, visible, dlg_visible);
  EXPECT_TRUE(visible);
  DLGREADLOGICAL(DialogTable[140], 1419, visible, dlg_visible);
  EXPECT_FALSE(visible);  // Edit needs a table chosen
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  DLGREADLOGICAL(DialogTable[140], 1419, visible, dlg_visible);
  EXPECT_TRUE(visible);
}

// Edit the case's rate table, change its values, accept (replacing it),
// Save as, Load, Go: the run uses the built values.
TEST_F(Builder, EditedTableAcceptedSavedLoadedAndRun) {
  Load(RateCase);
  Edit(1);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(Text(1456), "TEMP");
  EXPECT_EQ(Text(1453), "RE1");
  EXPECT_EQ(Text(1441), "2.90000E+02");
  EXPECT_EQ(Text(1084), "3.10000E+02");
  EXPECT_EQ(Text(1455), "290");
  // k = 0.01 (T - 280): 0.1 at 290, 0.3 at 310; a row for 300 in between.
  Put(1446, "0.1");
  Send(1459);
  EXPECT_EQ(Text(1457), "2");
  Put(1446, "0.3");
  Send(1459);
  port_->answers = {'Y'};
  Send(4);  // insert in front of entry 2: the mean 300 in the layout of 290
  EXPECT_EQ(sv::Trim(BuilderCells(1, 2)), "300");
  EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), "0.2");
  port_->answers = {'Y'};
  Send(1);
  EXPECT_EQ(port_->asked.back(), "TABLE TEMP RE1 already exist - replace?");
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 0.1", "300 0.2", "310 0.3"}));
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(sv::RunParameters.TableLineCount, 4);  // the replaced table's lines are gone

  const fs::path saved = folder_ / "accepted.slc";
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  const auto lines = Lines(saved);
  EXPECT_TRUE(Has(lines, "TABLE TEMP RE1"));
  EXPECT_TRUE(Has(lines, "300 0.2"));
  EXPECT_FALSE(Has(lines, "290 1.0"));
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableHeader(1), "TABLE TEMP Re1");
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  QElapsedTimer clock;
  clock.start();
  while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
  const auto report = Lines(folder_ / "accepted.res");
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01"));
}

// Values typed into the entry fields are the entry's when Accept or Up and
// Down come before Enter; a typed value the run cannot read is refused there.
TEST_F(Builder, AcceptAndUpDownTakeTheTypedValues) {
  Load(RateCase);
  Edit(1);
  ASSERT_EQ(BuilderEntryCount, 2);
  Put(1446, "7.0");
  Send(1464);  // down, without Enter
  EXPECT_EQ(sv::Trim(BuilderCells(2, 1)), "7.0");
  EXPECT_EQ(Text(1455), "310");
  Put(1446, "5.0E9x");
  Send(1463);  // up: refused, named, and the entry stays
  EXPECT_EQ(port_->shown.back(), "Error reading RE1 value: 5.0E9x");
  EXPECT_EQ(Text(1455), "310");
  Put(1446, "5.0E9");
  port_->answers = {'Y'};
  Send(1);  // Accept, without Enter
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 7.0", "310 5.0E9"}));
}

// A value typed into an entry field before any Enter opens Accept Table
// (pressed, not sent), which takes it; nothing typed, Accept stays greyed.
TEST_F(Builder, AValueTypedFirstOpensAcceptWhichTakesIt) {
  Load(RateCase);
  Edit(1);
  ASSERT_EQ(BuilderEntryCount, 2);
  ASSERT_TRUE(apptest::SpinUntil([] { return Dlg().widget(1446)->isVisible(); }));
  EXPECT_FALSE(Dlg().widget(1)->isEnabled());
  press::Type(173, 1446, "5.0E9");
  port_->answers = {'Y'};
  press::Click(173, 1);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 5.0E9", "310 1.0"}));
}

// A table of one entry is refused with the run's message before the replace
// question: the good table of that header stays, the dialog stays open.
TEST_F(Builder, AOneEntryTableNeverReplacesAGoodOne) {
  Load(RateCase);
  Edit(1);
  ASSERT_EQ(BuilderEntryCount, 2);
  port_->answers = {'Y'};
  Send(5);  // remove the current entry
  ASSERT_EQ(BuilderEntryCount, 1);
  port_->asked.clear();
  port_->answers = {'Y'};
  Send(1);
  ASSERT_FALSE(port_->shown.empty());
  EXPECT_EQ(port_->shown.back().rfind("TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS", 0), 0u) << port_->shown.back();
  EXPECT_TRUE(port_->asked.empty());
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 1.0", "310 1.0"}));
}

// Values written with every digit ("%.16E", 22 characters and more) come
// into Edit whole and are accepted as they stand.
TEST_F(Builder, EditKeepsEveryDigitOfLongValues) {
  const std::string t1 = "2.9000000000000000E+02", t2 = "3.1000000000000000E+02";
  const std::string k1 = "1.2345678901234567E-02", k2 = "-1.2345678901234567E+123";
  std::string text = RateCase;
  const std::string rows = "290 1.0\n310 1.0\n";
  text.replace(text.find(rows), rows.size(), t1 + " " + k1 + "\n" + t2 + "  " + k2 + "\n");
  Load(text);
  Edit(1);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(BuilderEntryCount, 2);
  EXPECT_EQ(sv::Trim(BuilderCells(1, 1)), t1);
  EXPECT_EQ(sv::Trim(BuilderCells(2, 1)), k1);
  EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), k2);
  port_->answers = {'Y'};
  Send(1);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder)) << (port_->shown.empty() ? "" : port_->shown.back());
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{t1 + " " + k1, t2 + " " + k2}));
}

TEST_F(Builder, GeneratedTableInCountAndStepModes) {
  Load(RateCase);
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  // Create again while open: the dialog only comes to the front.
  BuilderEntryCount = 7;
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  EXPECT_EQ(BuilderEntryCount, 7);
  // A rate table, 5 entries from 200 to 400.
  DLGPUTINT(Dlg(), 1433, 3, dlg_current);
  DLGPUTLOGICAL(Dlg(), 1449, true);
  Put(1441, "200");
  Put(1084, "400");
  Put(1443, "5");
  Send(1433, dlg_selchange);
  Send(1449);
  Send(3);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"2.0000000E+02", "2.5000000E+02", "3.0000000E+02", "3.5000000E+02",
                                                  "4.0000000E+02"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"-", "-", "-", "-", "-"}));
  // A "-" left blocks the acceptance.
  Send(1);
  EXPECT_EQ(port_->shown.back(), "Error reading coloumn 2 in entry #1\r- repair before accepting table");
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  // Typing in the end field once entries exist leaves their count alone.
  DLGPUTLOGICAL(Dlg(), 1449, true);
  Put(1084, "800");
  Send(1084, dlg_change);
  EXPECT_EQ(BuilderEntryCount, 5);
  for (int k = 1; k <= 5; ++k) {
    Put(1446, std::to_string(k));
    Send(k == 5 ? 1473 : 1459);
  }
  EXPECT_EQ(Text(1470), "Verify the table data and Accept");
  // The rate table names the reaction it is for, as a run reads it.
  port_->answers = {'Y'};
  Send(1);
  EXPECT_EQ(port_->asked.back(), "TABLE TEMP RE1 already exist - replace?");
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(sv::TableHeader(sv::TableCount), "TABLE TEMP RE1");
  EXPECT_EQ(CurrentTable, sv::TableCount);

  // A time table in step mode, 0 to 100 by 30: 0, 30, 60, 90.
  sv::RunParameters.TEND = 100;
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  DLGPUTINT(Dlg(), 1433, 1, dlg_current);
  DLGPUTLOGICAL(Dlg(), 1448, true);
  Put(1084, "100");
  Put(1442, "30");
  Send(1433, dlg_selchange);
  Send(1442, dlg_focusout);
  EXPECT_EQ(Text(1443), "4");
  Send(3);
  ASSERT_EQ(BuilderEntryCount, 4);
  EXPECT_EQ(sv::Trim(BuilderCells(1, 4)), "9.0000000E+01");
  // Step 0: the messages of the mode button (naming the text, which stays
  // for mending) and of the field.
  Put(1442, "0");
  Send(1448);
  EXPECT_EQ(port_->shown.back(), "Table step size must be > 0\r\"0\"");
  EXPECT_EQ(Text(1442), "0");
  Put(1442, "0");
  Send(1442, dlg_focusout);
  EXPECT_EQ(port_->shown.back(), "The table step must be a non-zero positive value\r\"0\"");
  Send(2);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
}

TEST_F(Builder, NavigationRemovalAndClicksStayWithinTheEntries) {
  std::string table = "$TABULAR\nTABLE TIME TEMP\n";
  for (int k = 0; k < 12; ++k) table += std::to_string(10 * k) + " " + std::to_string(300 + k) + "\n";
  Load("$IDENTIFICATION\nnavigation\n" + table + "$END DATA\n");
  Edit(1);
  EXPECT_EQ(BuilderEntryCount, 12);
  Send(1467);
  EXPECT_EQ(Text(1457), "11");
  Send(1467);
  EXPECT_EQ(Text(1457), "12");
  Send(1464);
  EXPECT_EQ(Text(1457), "12");
  // Remove the last entry: the current entry comes back within the entries.
  port_->answers = {'Y'};
  Send(5);
  EXPECT_EQ(BuilderEntryCount, 11);
  EXPECT_EQ(Text(1457), "11");
  EXPECT_EQ(Text(1455), "100");
  // Remove answered with the default (No) removes nothing.
  port_->answers = {'N'};
  Send(5);
  EXPECT_EQ(BuilderEntryCount, 11);
  // A click below the last item chooses nothing.
  BuilderPressY = 10000;
  Send(1226);
  EXPECT_EQ(Text(1457), "11");
  Send(1465);
  Send(1465);
  EXPECT_EQ(Text(1457), "1");
  // Enter refuses a negative time and keeps the entry.
  Send(1464);
  Send(1464);
  Put(1455, "-1");
  Send(1459);
  EXPECT_EQ(port_->shown.back(), "TIME must be a non-negative real number: -1");
  EXPECT_EQ(Text(1457), "3");
  // The edited table cannot be opened when its header is no table header.
  Send(2);
}

TEST_F(Builder, FreeEditingOfATimeTable) {
  Load(RateCase);
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  DLGPUTLOGICAL(Dlg(), 1460, true);
  Send(1460);
  Put(1441, "0");
  Send(3);
  Put(1446, "300");
  Send(1459);
  EXPECT_EQ(BuilderEntryCount, 2);
  EXPECT_EQ(Text(1469), "Specify next TEMP value");
  Put(1455, "10");
  Put(1446, "310");
  Send(1459);
  EXPECT_EQ(BuilderEntryCount, 3);
  EXPECT_EQ(sv::Trim(BuilderCells(1, 3)), "10");
  EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), "310");
  Send(2);
}

// ---- Modes, kinds and the entry list ----

constexpr const char* TimeCase =
    "$IDENTIFICATION\nBuilder modes\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = C; A=TABLE\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n"
    "$INTEGRATION\nTEND=100\n$TABULAR\nTABLE TIME TEMP\n0 300\n50 310\n100 320\n$END DATA\n";

constexpr int Modes[] = {1460, 1461, 1448, 1449, 1458};

// The Table Editor as a user drives it: the five mode radios are one group
// (every mode reachable, nothing carried into the next opening), the kind
// brings its range and mode, New table uses the step or count shown, and
// the entry list shows one selected entry and whole values.
class BuilderModes : public Builder {
 protected:
  void SetUp() override {
    Builder::SetUp();
    Load(TimeCase);
  }
  static bool Is(int id, int kind = dlg_current) {
    bool on = false;
    DLGREADLOGICAL(Dlg(), id, on, kind);
    return on;
  }
  static std::vector<int> Checked() {
    std::vector<int> on;
    for (int id : Modes)
      if (Is(id)) on.push_back(id);
    return on;
  }
  // A click on a mode radio in the window, as the user gives it.
  static void Click(int id) {
    auto* radio = qobject_cast<QRadioButton*>(Dlg().widget(id));
    ASSERT_NE(radio, nullptr);
    radio->click();
  }
  static void Create() { DLGSENDEVENT(DialogTable[140], 1424, dlg_click); }
  static void Kind(int item) {
    DLGPUTINT(Dlg(), 1433, item, dlg_current);
    Send(1433, dlg_selchange);
  }
  static QTreeWidget* List() { return qobject_cast<QTreeWidget*>(Dlg().widget(1226)); }
  // A click on a button of the builder or the page as the user gives it: a
  // greyed button does nothing.
  static void Press(int id, DialogObject& d = Dlg()) {
    auto* button = qobject_cast<QAbstractButton*>(d.widget(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // The kind chosen in the drop-down list.
  static void PickKind(int item) {
    auto* box = qobject_cast<QComboBox*>(Dlg().widget(1433));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(item - 1);
    emit box->activated(item - 1);
  }
  static std::vector<std::string> KindsOffered() {
    std::vector<std::string> kinds;
    auto* box = qobject_cast<QComboBox*>(Dlg().widget(1433));
    for (int i = 0; box && i < box->count(); ++i) kinds.push_back(box->itemText(i).toStdString());
    return kinds;
  }
  // Types TEXT into field ID, as the keyboard does.
  static void Type(int id, const std::string& text) {
    auto* field = qobject_cast<QLineEdit*>(Dlg().widget(id));
    ASSERT_NE(field, nullptr) << id;
    field->setFocus();
    field->clear();
    edtest::TypeKeys(field, text);
  }
  // A navigation key pressed in field ID; false when the platform gives the
  // field no keyboard focus.
  static bool Key(int id, int key) {
    QWidget* field = Dlg().widget(id);
    if (!field) return false;
    Dlg().window()->activateWindow();
    field->setFocus();
    apptest::Spin(5);
    if (QApplication::focusWidget() != field) return false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
    return true;
  }
};

// Create, then every navigation key and entry button before anything was
// typed, also after a table was edited and cancelled: nothing faults, and
// nothing of the table before shows.
TEST_F(BuilderModes, KeysWithoutEntriesDoNothing) {
  Edit(1);
  ASSERT_EQ(BuilderEntryCount, 3);
  Press(2);
  Press(1424, DialogTable[140]);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  port_->shown.clear();
  EXPECT_EQ(BuilderEntryCount, 0);
  for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Down})
    if (!Key(1441, key)) GTEST_SKIP() << "no keyboard focus on this platform";
  for (int id : {5, 4, 1459, 1473, 1}) {
    port_->answers = {'Y'};
    Press(id);
    EXPECT_FALSE(Is(id, dlg_enabled)) << id;
  }
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
  EXPECT_EQ(BuilderEntryCount, 0);
  for (int id : {1455, 1446}) EXPECT_EQ(Text(id), "") << id;
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  // Entries made, the keys go from one to the next.
  port_->shown.clear();
  Press(1448);
  PickKind(1);
  Type(1442, "25");
  Press(3);
  ASSERT_EQ(BuilderEntryCount, 5);
  port_->shown.clear();
  ASSERT_TRUE(Key(1446, Qt::Key_PageDown));
  EXPECT_EQ(Text(1457), "5");
  EXPECT_EQ(Text(1455), "1.0000000E+02");
  ASSERT_TRUE(Key(1446, Qt::Key_Up));
  EXPECT_EQ(Text(1457), "4");
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
}

// New table is enabled as soon as kind, start, end and step or number of
// entries are given, in step and in count mode alike.
TEST_F(BuilderModes, NewTableOnceTheFieldsAreFilled) {
  struct Case {
    int mode, kind, field;
    std::string value;
    int entries;
  };
  for (const Case& c : std::vector<Case>{{1448, 2, 1442, "25", 5}, {1449, 3, 1443, "5", 5}}) {
    Create();
    EXPECT_EQ(KindsOffered(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TIME TEMP TEMP2", "TABLE TEMP RE2"}));
    Press(c.mode);
    PickKind(c.kind);
    EXPECT_FALSE(Is(3, dlg_enabled)) << "nothing to make yet";
    Type(c.field, c.value);
    EXPECT_TRUE(Is(3, dlg_enabled)) << c.mode;
    Press(3);
    EXPECT_EQ(BuilderEntryCount, c.entries) << c.mode;
    Press(2);
  }
}

// Free editing: the entry Enter adds - a copy of the first value - can be
// removed at once, without a click on its row.
TEST_F(BuilderModes, FreeEditingRemovesTheEntryJustAdded) {
  Create();
  Press(1460);
  Type(1441, "0");
  Press(3);
  ASSERT_EQ(BuilderEntryCount, 1);
  Type(1446, "300");
  Press(1459);
  ASSERT_EQ(BuilderEntryCount, 2);
  Type(1455, "10");
  Type(1446, "310");
  Press(1459);
  ASSERT_EQ(BuilderEntryCount, 3);
  EXPECT_EQ(Text(1457), "3");
  EXPECT_TRUE(Is(5, dlg_enabled));
  port_->answers = {'Y'};
  Press(5);
  EXPECT_EQ(port_->asked.back(), "Do you really want to remove entry #3");
  EXPECT_EQ(BuilderEntryCount, 2);
  EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), "310");
  Press(2);
}

// A rate table is made for a reaction of the case that takes its rate
// constant from a table; the run reads it: k = 0.01 (T - 280) is 0.25 at
// 305 K, so A = exp(-0.25 t).
TEST_F(Builder, RateTableForItsReactionIsRun) {
  Load(RateCase);
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  auto* box = qobject_cast<QComboBox*>(Dlg().widget(1433));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(2).toStdString(), "TABLE TEMP RE1");
  qobject_cast<QAbstractButton*>(Dlg().widget(1449))->click();
  box->setCurrentIndex(2);
  emit box->activated(2);
  Put(1441, "290");
  Put(1084, "310");
  Put(1443, "3");
  qobject_cast<QAbstractButton*>(Dlg().widget(1449))->click();
  qobject_cast<QAbstractButton*>(Dlg().widget(3))->click();
  ASSERT_EQ(BuilderEntryCount, 3);
  for (const char* k : {"0.1", "0.2", "0.3"}) {
    Put(1446, k);
    Send(std::string(k) == "0.3" ? 1473 : 1459);
  }
  port_->answers = {'Y'};
  Send(1);
  ASSERT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_EQ(sv::TableHeader(1), "TABLE TEMP RE1");
  const fs::path saved = folder_ / "built_rate.slc";
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::TableHeader(1), "TABLE TEMP Re1");
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(apptest::WaitForRun());
  const auto report = Lines(folder_ / "built_rate.res");
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01")) << "exp(-1)";
}

TEST_F(BuilderModes, TheFiveModesAreOneGroup) {
  Create();
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(Checked(), (std::vector<int>{1461}));
  Click(1448);
  EXPECT_EQ(Checked(), (std::vector<int>{1448}));
  Click(1449);
  EXPECT_EQ(Checked(), (std::vector<int>{1449}));
  EXPECT_TRUE(Is(1443, dlg_visible)) << "count mode: its field shows";
  EXPECT_FALSE(Is(1442, dlg_visible));
  // Nothing of this opening is carried into the next one.
  Send(2);
  Create();
  EXPECT_EQ(Checked(), (std::vector<int>{1461}));
  port_->shown.clear();
  Click(1460);
  Kind(3);
  EXPECT_EQ(Checked(), (std::vector<int>{1460}));
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  Send(2);
  // Edit shows its one mode.
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  DLGSENDEVENT(DialogTable[140], 1419, dlg_click);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(Checked(), (std::vector<int>{1458}));
}

// Step, then Number of entries, then the kind: count mode, five entries.
TEST_F(BuilderModes, CountModeIsReachedAndGenerates) {
  Create();
  Click(1448);
  Click(1449);
  port_->shown.clear();
  Kind(3);
  // The kind brings its range and its mode; only the missing count is named.
  EXPECT_EQ(Text(1441), "2.0000000E+02");
  EXPECT_EQ(Text(1084), "4.0000000E+02");
  EXPECT_EQ(Checked(), (std::vector<int>{1449}));
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"The table must contain at least two points"}));
  Put(1443, "5");
  Click(1449);
  Send(3);
  ASSERT_EQ(BuilderEntryCount, 5);
  EXPECT_EQ(sv::Trim(BuilderCells(1, 5)), "4.0000000E+02");
  EXPECT_TRUE(Is(1459, dlg_enabled));
}

// A number of entries, or a step that makes one, beyond what the memory
// can hold is refused with a message before anything is made; a count
// within it is made.
TEST_F(BuilderModes, ACountBeyondTheMemoryIsRefusedBeforeAnyWork) {
  ASSERT_GT(MaxBuilderEntries(), 1000);
  ASSERT_LT(MaxBuilderEntries(), 2000000000LL);
  Create();
  Click(1448);
  Click(1449);
  Kind(3);
  port_->shown.clear();
  Put(1443, "2000000000");
  Click(1449);
  Send(3);
  // Said when the mode takes the count and again at New table; nothing made.
  ASSERT_FALSE(port_->shown.empty());
  for (const std::string& m : port_->shown)
    EXPECT_EQ(m.rfind("A table of 2000000000 entries does not fit into the memory free for it", 0), 0u) << m;
  EXPECT_LE(BuilderCellRows, 2);
  EXPECT_LE(BuilderEntryCount, 2);
  // A step of 1E-9 over 200 K: 2E11 entries.
  Send(2);
  Create();
  Click(1448);
  Kind(3);
  Click(1448);
  port_->shown.clear();
  Put(1442, "1E-9");
  Click(1448);
  Send(3);
  ASSERT_FALSE(port_->shown.empty());
  EXPECT_NE(port_->shown.back().find("does not fit into the memory"), std::string::npos) << port_->shown.back();
  EXPECT_LE(BuilderCellRows, 2);
  Send(2);
  Create();
  Click(1449);
  Kind(3);
  Put(1443, "1000");
  Click(1449);
  Send(3);
  EXPECT_EQ(BuilderEntryCount, 1000);
}

// The field of the mode is the user's: a count typed (Number of entries),
// then the start and the end typed key by key, and New table makes that
// count from the start to the end; a step typed (Table step) stays while
// the end is typed, and New table steps by it. Before, each key of the end
// made the count anew from an old step (501 entries by 0.4) or the step
// from an old count (200), over what the user had typed.
TEST_F(BuilderModes, ACountOrAStepTypedStaysWhileTheEndIsTyped) {
  const std::vector<std::string> by50 = {"2.0000000E+02", "2.5000000E+02", "3.0000000E+02", "3.5000000E+02",
                                         "4.0000000E+02"};
  for (const int mode : {1449, 1448}) {
    SCOPED_TRACE(mode == 1449 ? "count" : "step");
    if (sv::LibrarianShown(sv::Librarian::TableBuilder)) Press(2);
    Press(1424, DialogTable[140]);
    PickKind(3);
    Press(mode);
    const int field = mode == 1449 ? 1443 : 1442;
    Type(field, mode == 1449 ? "5" : "50");
    Type(1441, "200");
    Type(1084, "400");
    EXPECT_EQ(Text(field), mode == 1449 ? "5" : "50") << "the typed number was replaced";
    Press(3);
    ASSERT_EQ(BuilderEntryCount, 5);
    EXPECT_EQ(Column(1), by50);
  }
}

// A time table: the kind gives 0 to the final time in step mode; a step
// typed and not yet left is the one New table uses.
TEST_F(BuilderModes, TimeTableStepTypedAndNotLeft) {
  Create();
  Click(1449);
  port_->shown.clear();
  Kind(1);
  EXPECT_EQ(Checked(), (std::vector<int>{1448}));
  EXPECT_EQ(Text(1441), "0.0000000E+00");
  EXPECT_EQ(Text(1084), "1.0000000E+02");
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"The table step must be a non-zero positive value"}));
  Put(1442, "25");
  Send(3);
  ASSERT_EQ(BuilderEntryCount, 5);
  EXPECT_EQ(sv::Trim(BuilderCells(1, 2)), "2.5000000E+01");
  EXPECT_TRUE(Is(1459, dlg_enabled)) << "Enter works on the entries made";
  // Without a step New table says why it makes nothing.
  Send(2);
  Create();
  Click(1448);
  Kind(1);
  port_->shown.clear();
  Send(3);
  EXPECT_EQ(port_->shown, (std::vector<std::string>{"The table step must be a non-zero positive value"}));
}

// Entry by entry to Finish: one selected entry, drawn with its whole value.
TEST_F(BuilderModes, TheListShowsWhatItHolds) {
  Create();
  Click(1448);
  Kind(1);
  Put(1442, "10");
  Send(1442, dlg_focusout);
  Send(3);
  ASSERT_EQ(BuilderEntryCount, 11);
  for (int k = 1; k <= 11; ++k) {
    Put(1446, std::to_string(300 + k));
    Send(k == 11 ? 1473 : 1459);
  }
  EXPECT_EQ(Text(1470), "Verify the table data and Accept");
  QTreeWidget* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 11);
  EXPECT_EQ(list->selectedItems().size(), 1);
  // The room the view gives a text: its column less the item's text
  // margins and the grid line on either side.
  const QFontMetrics metrics(list->font());
  const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
  for (int r = 0; r < 11; ++r)
    for (int c = 1; c <= 2; ++c) {
      LVItem item;
      item.item = r;
      item.subItem = c;
      LISTVIEW_GETITEM(list, item);
      EXPECT_FALSE(item.text.empty());
      EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(item.text)), list->columnWidth(c) - margins)
          << item.text << " is cut";
    }
  port_->answers = {'Y'};
  Send(1);
  EXPECT_EQ(port_->asked.back(), "TABLE TIME TEMP already exist - replace?");
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
}

// A start or an end typed stays when the kind is chosen, in every mode; a
// field not typed into shows the kind's range. Before, the kind put its
// remembered range over what the user had typed.
TEST_F(BuilderModes, AStartOrEndTypedStaysWhenTheKindIsChosen) {
  for (const int mode : {1449, 1448, 1460}) {
    SCOPED_TRACE(mode);
    if (sv::LibrarianShown(sv::Librarian::TableBuilder)) Press(2);
    Press(1424, DialogTable[140]);
    Press(mode);
    Type(1441, "250");
    if (mode != 1460) Type(1084, "350");
    PickKind(3);
    EXPECT_EQ(Text(1441), "250");
    EXPECT_EQ(Text(1084), mode == 1460 ? "-" : "350");
    if (mode == 1460) continue;
    // The kind brings count mode: three entries from the typed range.
    Type(1443, "3");
    Press(3);
    ASSERT_EQ(BuilderEntryCount, 3);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"2.5000000E+02", "3.0000000E+02", "3.5000000E+02"}));
  }
  // Only the start typed: the end is the kind's.
  Press(2);
  Press(1424, DialogTable[140]);
  Press(1449);
  Type(1441, "250");
  PickKind(3);
  EXPECT_EQ(Text(1441), "250");
  EXPECT_EQ(Text(1084), "4.0000000E+02");
}

// Every number field of the editor against texts that are no number: the
// kind chosen and New table refuse, naming the field's text, change no
// field, make no entry and put the focus into the field. An emptied start
// or end takes the kind's range when the kind is chosen; New table asks
// for it. Before, an unreadable start or end was replaced by a default or
// the last value read (New table made entries from 200 behind "abc").
TEST_F(BuilderModes, ATextThatIsNoNumberIsRefusedInEveryField) {
  struct Field {
    int id, mode, kind;
    std::string good, refusal;
  };
  const std::vector<Field> fields = {
      {1441, 1449, 3, "5", "Error reading Table start value"},
      {1084, 1449, 3, "5", "Error reading Table end value"},
      {1442, 1448, 1, "25", "The table step must be a non-zero positive value"},
      {1443, 1449, 3, "5", "The table must contain at least two points"},
  };
  for (const Field& f : fields)
    for (const std::string bad : {"abc", "1,5", "2.5E9x", "3.0 E9", ""})
      for (const int action : {1433, 3}) {
        SCOPED_TRACE(std::to_string(f.id) + " '" + bad + "' " + (action == 3 ? "New table" : "kind"));
        if (sv::LibrarianShown(sv::Librarian::TableBuilder)) Press(2);
        Press(1424, DialogTable[140]);
        Press(f.mode);
        PickKind(f.kind);
        Type(f.mode == 1448 ? 1442 : 1443, f.good);
        Type(f.id, bad);
        // The user leaves the field before the action.
        const int elsewhere = f.id == 1441 ? 1084 : 1441;
        Dlg().widget(elsewhere)->setFocus();
        std::map<int, std::string> before;
        for (int id : {1441, 1084, 1442, 1443}) before[id] = Text(id);
        port_->shown.clear();
        if (action == 3)
          Press(3);
        else
          PickKind(f.kind);
        EXPECT_EQ(BuilderEntryCount, 0) << "entries made";
        const bool range = f.id == 1441 || f.id == 1084;
        if (bad.empty() && range) {
          EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
          if (action == 3) {
            EXPECT_EQ(Text(1469), f.id == 1441 ? "Enter Table Start" : "Enter Table End");
          } else {
            // The kind's range, and the step from it and the count.
            before[f.id] = f.id == 1441 ? "2.0000000E+02" : "4.0000000E+02";
            before[1442] = "5.0000000E+01";
          }
        } else {
          EXPECT_EQ(port_->shown, (std::vector<std::string>{f.refusal + (bad.empty() ? "" : "\r\"" + bad + "\"")}));
        }
        for (int id : {1441, 1084, 1442, 1443}) EXPECT_EQ(Text(id), before[id]) << id;
        if (!bad.empty() && range) {
          EXPECT_EQ(Dlg().window()->focusWidget(), Dlg().widget(f.id)) << "focus";
        }
      }
}

// An edited table whose first or last value is no number shows it as it is
// written in the start and end fields, as its entry holds it (Accept names
// it), never as a 0.
TEST_F(BuilderModes, AnEditedTableShowsAFirstValueThatIsNoNumberAsWritten) {
  Load("$IDENTIFICATION\nBuilder modes\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = C; A=TABLE\n"
       "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=100\n$TABULAR\nTABLE TEMP RE2\n2x0 1\n300 2\n4OO 3\n$END DATA\n");
  ASSERT_EQ(sv::TableCount, 1);
  Edit(1);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(Text(1441), "2X0");  // as the entry holds it
  EXPECT_EQ(Text(1084), "4OO");
}

// The count follows from a step and a range that read: an end typed beside
// a start that is no number makes no count.
TEST_F(BuilderModes, NoCountFollowsFromAStartThatIsNoNumber) {
  Create();
  Press(1448);
  PickKind(1);
  Type(1442, "25");
  Type(1441, "abc");
  const std::string count = Text(1443);
  Type(1084, "200");
  EXPECT_EQ(Text(1443), count);
  EXPECT_EQ(Text(1441), "abc");
}

}  // namespace

namespace {

// The list's column titles, "#" first.
std::vector<std::string> ColumnTitles(QTreeWidget* list) {
  std::vector<std::string> titles;
  for (int c = 0; list && c < list->columnCount(); ++c) titles.push_back(list->headerItem()->text(c).toStdString());
  return titles;
}

// After New table the guide asks for what comes next; after Cancel, Create
// names the list's columns after the kind it offers, not after the table
// made before.
TEST_F(BuilderModes, TheGuideAndTheColumnsSpeakOfTheTableAtHand) {
  Create();
  EXPECT_EQ(Text(1469), "Select the proper Table Type");
  Click(1448);
  Kind(3);  // TABLE TEMP RE2
  Put(1441, "300");
  Send(1441, dlg_focusout);
  Put(1084, "400");
  Send(1084, dlg_focusout);
  Put(1442, "25");
  Send(1442, dlg_focusout);
  Send(3);
  ASSERT_EQ(BuilderEntryCount, 5);
  EXPECT_EQ(Text(1469), "Specify first RE2 value");
  EXPECT_EQ(ColumnTitles(List()), (std::vector<std::string>{"#", "TEMP", "RE2"}));
  Press(2);  // Cancel
  Create();
  EXPECT_EQ(Text(1469), "Select the proper Table Type");
  EXPECT_EQ(ColumnTitles(List()), (std::vector<std::string>{"#", "TIME", "TEMP"}));
  Press(2);
}

}  // namespace

// The Table Editor belongs to its case: another case coming in (File > Load)
// asks first when it holds a table not accepted, and closes it; nothing of
// it can be accepted into the next case. No keeps the case and the editor.
TEST_F(Builder, TheTableEditorGoesWithItsCase) {
  Load(RateCase);
  Edit(1);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  Put(1446, "0.7");
  Send(1459);  // an entry changed: a table the user has not accepted
  const fs::path other = folder_ / "other.slc";
  std::ofstream(other, std::ios::binary) << "$IDENTIFICATION\nAnother case\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n"
                                            "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\n$END DATA\n";
  // No: the load stops before its dialog; the case and the editor stay.
  port_->asked.clear();
  port_->answers = {'N'};
  Choose(other);
  press::Menu(30002);
  ASSERT_FALSE(port_->asked.empty());
  EXPECT_EQ(port_->asked[0], "The Table Editor holds a table that is not accepted\rDiscard it?");
  EXPECT_EQ(sv::Trim(CaseName), (folder_ / "built.slc").string());
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  ASSERT_NE(Dlg().window(), nullptr);
  EXPECT_TRUE(Dlg().window()->isVisible());
  // Yes: the other case comes in and the editor is closed.
  port_->asked.clear();
  port_->answers = {'Y'};
  Choose(other);
  press::Menu(30002);
  EXPECT_EQ(sv::Trim(CaseName), other.string());
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_FALSE(Dlg().window()->isVisible());
  EXPECT_EQ(sv::TableCount, 0);
  EXPECT_FALSE(CaseChanged);
  // An editor opened on a table and left as it was goes without a question.
  Load(RateCase);
  Edit(1);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  port_->asked.clear();
  Choose(other);
  press::Menu(30002);
  EXPECT_TRUE(port_->asked.empty());
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(sv::TableCount, 0);
  // A value typed into an entry field and not entered is what Accept and
  // Up/Down would take: the case leaving asks for it too, and No keeps it.
  Load(RateCase);
  Edit(1);
  ASSERT_TRUE(apptest::SpinUntil([] { return Dlg().widget(1446)->isVisible(); }));
  press::Type(173, 1446, "0.7");
  port_->asked.clear();
  port_->answers = {'N'};
  Choose(other);
  press::Menu(30002);
  ASSERT_FALSE(port_->asked.empty());
  EXPECT_EQ(port_->asked[0], "The Table Editor holds a table that is not accepted\rDiscard it?");
  EXPECT_EQ(sv::Trim(CaseName), (folder_ / "built.slc").string());
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(Text(1446), "0.7");
}
