// The Tabular Data page as a user drives it: imports through the chooser
// (file and clipboard), export, removal, and the tables going into the case
// file and into the next run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListView>
#include <QWidget>

#include <algorithm>
#include <filesystem>

#include "../app/app_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "graphics/print_results.h"
#include "runs/run_command.h"
#include "tables/table_state.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;
using sv::CurrentTable;

namespace {

// A first-order decay whose rate constant comes from a table at 305 K.
constexpr const char* RateCase =
    "$IDENTIFICATION\nRate constant from a table\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\nEPS=1.0E-8\n$OUTPUTCONTROL\nPRINTS=4\n"
    "$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\nTABLE TEMP RE1\n290 1.0\n310 1.0\n"
    "$MISCELLANEOUS\nTEMP=305\n$END DATA\n";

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

class TablePage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tablepage", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    folder_ = apptest::TempDir("tablepage_case");
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  // Writes the case and loads it as the user does (File, Load).
  fs::path Load(const std::string& text, const std::string& name = "rate.slc") {
    const fs::path c = folder_ / name;
    std::ofstream(c, std::ios::binary) << text;
    Choose(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    return c;
  }
  static void Choose(const fs::path& p) {
    SetFileChooser([p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
  }
  static DialogObject& Page() { return DialogTable[140]; }
  static void Select(int table) {
    DLGPUTINT(Page(), 1499, table + 1, dlg_current);
    TABLE_EDITOR_SUB(Page(), 1499, dlg_selchange);
  }
  static std::vector<std::string> Selector() {
    int n = 0;
    DLGREADINT(Page(), 1499, n, dlg_itemcount);
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) {
      std::string t;
      DLGREADTEXT(Page(), 1499, t, i);
      items.push_back(sv::Trim(t));
    }
    return items;
  }
  static void SaveAs(const fs::path& p) {
    Choose(p);
    SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  }
  static bool Go() {
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    QElapsedTimer clock;
    clock.start();
    while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
    return !RunBusy();
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

// Export a table, import it again through the chooser, replace the old one.
TEST_F(TablePage, ExportThenImportThroughTheChooser) {
  const fs::path c = Load(RateCase);
  ASSERT_EQ(sv::TableCount, 2);
  EXPECT_EQ(Selector(), (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP", "TABLE TEMP Re1"}));
  Select(2);
  EXPECT_EQ(CurrentTable, 2);
  // Export proposes <case>_table_<header>.csv in the case's folder.
  std::string proposed;
  SetFileChooser([&](bool save, QWidget*, const std::string& p, const std::string& title, const std::string&) {
    EXPECT_TRUE(save);
    EXPECT_EQ(title, "Export table");
    proposed = p;
    return p;
  });
  DLGSENDEVENT(Page(), 1260, dlg_click);
  const fs::path csv = folder_ / "rate_table_TABLE_TEMP_Re1.csv";
  EXPECT_EQ(proposed, csv.string());
  EXPECT_EQ(Lines(csv), (std::vector<std::string>{"TEMP;Re1", "290;1.0", "310;1.0"}));

  // Import it again: the replace question, Yes, one such table (the last).
  port_->answer = 'Y';
  TABLE_ADDER(Page(), 1258, dlg_click);
  ASSERT_NE(DialogTable[177].window(), nullptr);
  EXPECT_TRUE(DialogTable[177].window()->isVisible());
  Choose(csv);
  DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TEMP Re1 already loaded - replace?"}));
  EXPECT_EQ(Selector(), (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP", "TABLE TEMP Re1"}));
  EXPECT_TRUE(CaseChanged);
  ADDTABLE(DialogTable[177], 2, dlg_click);
  EXPECT_FALSE(DialogTable[177].window()->isVisible());
}

// A table pasted on the page replaces the case's table and the next run
// uses it: k = 0.01 (T - 280) gives 0.25 at 305 K, A = exp(-0.25 t).
TEST_F(TablePage, PastedTableIsUsedByTheNextRun) {
  const fs::path c = Load(RateCase);
  QGuiApplication::clipboard()->setText("TABLE TEMP RE1\n290\t0.1\n300\t0.2\n310\t0.3\n");
  port_->answer = 'Y';
  DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
  ASSERT_EQ(port_->asked, (std::vector<std::string>{"TABLE TEMP Re1 already loaded - replace?"}));
  ASSERT_EQ(sv::TableCount, 2);
  EXPECT_EQ(sv::Trim(sv::TableHeader(2)), "TABLE TEMP Re1");
  EXPECT_TRUE(fs::exists(folder_ / "pasted_table.tmp"));
  // Save as, load the saved case, Go.
  const fs::path saved = folder_ / "pasted.slc";
  SaveAs(saved);
  ASSERT_TRUE(fs::exists(saved));
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  ASSERT_TRUE(Go());
  const auto report = Lines(folder_ / "pasted.res");
  EXPECT_TRUE(Has(report, "  1.0000E+00  7.7880E-01  2.2120E-01")) << "exp(-0.25)";
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01")) << "exp(-1)";
}

// Remove on the page, save, load: the table stays removed.
TEST_F(TablePage, RemovedTableStaysRemovedAfterSaveAndLoad) {
  Load(RateCase);
  Select(1);
  port_->answer = 'N';
  DLGSENDEVENT(Page(), 1259, dlg_click);
  EXPECT_EQ(sv::TableCount, 2);
  port_->answer = 'Y';
  Select(1);
  DLGSENDEVENT(Page(), 1259, dlg_click);
  EXPECT_EQ(port_->asked.back(), "Do you really want to remove the TABLE TIME TEMP");
  EXPECT_EQ(sv::TableCount, 1);
  EXPECT_EQ(CurrentTable, 0);
  const fs::path saved = folder_ / "removed.slc";
  SaveAs(saved);
  const auto lines = Lines(saved);
  EXPECT_FALSE(Has(lines, "TABLE TIME TEMP"));
  EXPECT_TRUE(Has(lines, "TABLE TEMP RE1"));  // as written
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(Selector(), (std::vector<std::string>{" Select a table to view", "TABLE TEMP Re1"}));
  // The table RE1 reads its rate constant from stays: the run would stop
  // without it. Told with the run's refusal; nothing is removed.
  Select(1);
  const std::size_t shownBefore = port_->shown.size();
  DLGSENDEVENT(Page(), 1259, dlg_click);
  ASSERT_EQ(port_->shown.size(), shownBefore + 1);
  EXPECT_NE(port_->shown.back().find("The table is not removed."), std::string::npos) << port_->shown.back();
  EXPECT_EQ(sv::TableCount, 1);
  // Once no reaction reads it, removing the only table leaves no tabular section.
  std::string unread = RateCase;
  unread.replace(unread.find("A=TABLE"), 7, "A=1.0");
  Load(unread, "unread.slc");
  for (int k = 0; k < 2; ++k) {
    Select(1);
    DLGSENDEVENT(Page(), 1259, dlg_click);
  }
  EXPECT_EQ(sv::TableCount, 0);
  EXPECT_EQ(sv::RunParameters.TableLineCount, 0);
  SaveAs(folder_ / "none.slc");
  EXPECT_FALSE(Has(Lines(folder_ / "none.slc"), "$Tabular data"));
}

TEST_F(TablePage, ViewOptionsZoomAndRefusals) {
  Load(RateCase);
  Select(1);
  // Graph view: the print tip and Auto follow x-Log.
  DLGPUTLOGICAL(Page(), 1502, true);
  DLGSENDEVENT(Page(), 1502, dlg_click);
  EXPECT_TRUE(TableGraphView);
  DLGPUTLOGICAL(Page(), 1463, true);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  bool enabled = true;
  DLGREADLOGICAL(Page(), 1410, enabled, dlg_enabled);
  EXPECT_FALSE(enabled);
  DLGPUTLOGICAL(Page(), 1463, false);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  DLGREADLOGICAL(Page(), 1410, enabled, dlg_enabled);
  EXPECT_TRUE(enabled);
  // The slider from 0 to 1 around the middle of the full window.
  DLGPUTINT(Page(), 1262, 1000, dlg_pagestep);
  DLGPUTINT(Page(), 1262, 0, dlg_position);
  DLGPUTINT(Page(), 1263, 1, dlg_position);
  TABLE_EDITOR_SUB(Page(), 1263, dlg_change);
  int page = 0, position = 0;
  DLGREADINT(Page(), 1262, page, dlg_pagestep);
  DLGREADINT(Page(), 1262, position, dlg_position);
  EXPECT_EQ(page, 707);
  EXPECT_EQ(position, 147);
  // While the librarian is open the page does nothing.
  sv::LibrarianShown(sv::Librarian::TableExtraction) = true;
  Select(0);
  EXPECT_EQ(CurrentTable, 1);
  sv::LibrarianShown(sv::Librarian::TableExtraction) = false;
  Select(0);
  EXPECT_EQ(CurrentTable, 0);
  DLGPUTLOGICAL(Page(), 1501, true);
  DLGSENDEVENT(Page(), 1501, dlg_click);
  EXPECT_FALSE(TableGraphView);
}

// The graph view's row under the picture: the "x-Log" caption shows whole
// beside the cursor read-outs, in the default window and with the large
// window font.
TEST_F(TablePage, XLogCaptionShowsWhole) {
  Load(RateCase);
  Select(1);
  DLGPUTLOGICAL(Page(), 1502, true);
  DLGSENDEVENT(Page(), 1502, dlg_click);
  const int font = Settings.WindowFontSize;
  for (int size : {8, 12}) {
    Settings.WindowFontSize = size;
    MainWindow()->resize(100, 100);
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
    auto* box = qobject_cast<QCheckBox*>(Page().widget(1463));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisibleTo(Page().window()));
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), box->width() - 20) << "font " << size;
    for (int id : {1262, 1267, 1268, 1271, 1269}) {
      QWidget* w = Page().widget(id);
      if (!w || !w->isVisibleTo(Page().window())) continue;
      EXPECT_FALSE(w->geometry().intersects(box->geometry())) << id << " covers x-Log, font " << size;
    }
  }
  Settings.WindowFontSize = font;
  RESIZE_SOLVARION();
  DLGPUTLOGICAL(Page(), 1501, true);
  DLGSENDEVENT(Page(), 1501, dlg_click);
}

// What a spreadsheet with decimal commas copies: the run uses the numbers
// meant, 0.1 to 0.3, not 1 to 3 (and a third value of 0).
TEST_F(TablePage, DecimalCommasPastedAreTheNumbersMeant) {
  Load(RateCase);
  QGuiApplication::clipboard()->setText("TEMP\tRE1\r\n290\t1,0E-1\r\n300\t2,0E-1\r\n310\t3,0E-1\r\n");
  port_->answer = 'Y';
  DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
  ASSERT_EQ(sv::TableCount, 2);
  EXPECT_EQ(sv::TableRows(2), (std::vector<std::string>{"290 1.0E-1", "300 2.0E-1", "310 3.0E-1"}));
  const fs::path saved = folder_ / "commas.slc";
  SaveAs(saved);
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_TRUE(Go());
  const auto report = Lines(folder_ / "commas.res");
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01")) << "exp(-0.25 * 4)";
}

// Imports that cannot be read leave the store as it was.
TEST_F(TablePage, FailedImportsLeaveTheStore) {
  Load(RateCase);
  const fs::path bad = folder_ / "bad.csv";
  std::ofstream(bad, std::ios::binary) << "TEMP;REX\n300;1\n";
  Choose(bad);
  DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
  EXPECT_EQ(port_->shown.back(), "Illegal table type: TEMP REX");
  QGuiApplication::clipboard()->setText("1\t2\n3\t4\n");
  DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
  EXPECT_EQ(port_->shown.back(), "The table in the ClipBoard is too short");
  EXPECT_EQ(sv::TableCount, 2);
  // A text cell: the row is named, the table of the case stays.
  const fs::path cell = folder_ / "cell.csv";
  std::ofstream(cell, std::ios::binary) << "TEMP;RE1\n290;0.1\n300;n/a\n310;0.3\n";
  Choose(cell);
  port_->asked.clear();
  DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
  EXPECT_EQ(port_->shown.back(), "Error reading line: 300;n/a\rin table file: \r" + cell.string());
  EXPECT_TRUE(port_->asked.empty());
  ASSERT_EQ(sv::TableCount, 2);
  EXPECT_EQ(sv::TableRows(2), (std::vector<std::string>{"290 1.0", "310 1.0"}));
  // A table the run refuses with the case, imported or pasted: the run's
  // message, nothing asked, the tables of the case stay.
  struct Refused {
    const char* what;
    bool pasted;
    std::string text, message;
  };
  const std::vector<Refused> refused{
      {"one row of a table the case reads", false, "TEMP;RE1\n300;1\n", "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS"},
      {"a rate table of no reaction", false, "TEMP;RE7\n290;1\n310;2\n",
       "TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER"},
      {"a rate table of no reaction, pasted", true, "TABLE TEMP RE7\n290\t1\n310\t2\n",
       "TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    port_->asked.clear();
    port_->shown.clear();
    if (r.pasted) {
      QGuiApplication::clipboard()->setText(QString::fromStdString(r.text));
      DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
    } else {
      const fs::path file = folder_ / "refused.csv";
      std::ofstream(file, std::ios::binary) << r.text;
      Choose(file);
      DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
    }
    ASSERT_FALSE(port_->shown.empty());
    EXPECT_EQ(port_->shown.back().rfind(r.message, 0), 0u) << port_->shown.back();
    EXPECT_TRUE(port_->asked.empty());
    ASSERT_EQ(sv::TableCount, 2);
    EXPECT_EQ(sv::TableRows(2), (std::vector<std::string>{"290 1.0", "310 1.0"}));
  }
}

// The rows of list 1117 as the layer reads them and as the window shows them.
std::vector<std::string> ListRows() {
  DialogObject& page = DialogTable[140];
  int n = 0;
  DLGREADINT(page, 1117, n, dlg_itemcount);
  std::vector<std::string> rows;
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(page, 1117, t, i);
    rows.push_back(t);
  }
  if (auto* view = qobject_cast<QListView*>(page.widget(1117))) {
    std::vector<std::string> shown;
    for (int i = 0; i < view->model()->rowCount(); ++i)
      shown.push_back(view->model()->index(i, 0).data().toString().toStdString());
    EXPECT_EQ(shown, rows) << "the window shows other rows than the page holds";
  }
  return rows;
}

// Three kinds of table and one of many rows: each row split into as many
// columns as the head names (at most three), blanks between them dropped.
constexpr const char* ListedTablesCase =
    "$IDENTIFICATION\nListed tables\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\n$OUTPUTCONTROL\nPRINTS=4\n"
    "$TABULAR\nTABLE TIME TEMP\n0   300\n 1.5E-3\t301.25\nTABLE TIME TEMP TEMP2\n0 300 310\n10 1.0D+2 320\n"
    "TABLE TEMP RE1\n290 1.0\n310 1.0\n$END DATA\n";

TEST_F(TablePage, ListShowsTheRowsOfTheChosenTableInColumns) {
  Load(ListedTablesCase);
  ASSERT_EQ(sv::TableCount, 3);
  Select(1);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0\t300", "1.5E-3\t301.25"}));
  Select(2);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0\t300\t310", "10\t1.0D+2\t320"}));
  Select(3);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"290\t1.0", "310\t1.0"}));
  // The prompt chosen: the list keeps the rows it shows.
  Select(0);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"290\t1.0", "310\t1.0"}));

  // A table of many rows: every one of them, in order.
  std::string big = "$IDENTIFICATION\nMany rows\n$TABULAR\nTABLE TIME TEMP\n";
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + " " + std::to_string(300 + i % 7) + "\n";
  Load(big + "$END DATA\n", "many.slc");
  ASSERT_EQ(sv::TableCount, 1);
  Select(1);
  const auto rows = ListRows();
  ASSERT_EQ(rows.size(), 20000u);
  EXPECT_EQ(rows.front(), "0\t300");
  EXPECT_EQ(rows[12345], "12345\t" + std::to_string(300 + 12345 % 7));
  EXPECT_EQ(rows.back(), "19999\t" + std::to_string(300 + 19999 % 7));
}

// The list follows every change of the store: a table replaced by an
// import, a table removed, another case loaded, a new case; it never shows
// rows of a table that is gone.
TEST_F(TablePage, ListFollowsTheStoreAndKeepsNoStaleRows) {
  Load(ListedTablesCase);
  Select(1);
  ASSERT_EQ(ListRows().size(), 2u);

  // The chosen table replaced through the import chooser.
  const fs::path csv = folder_ / "replacement.csv";
  std::ofstream(csv, std::ios::binary) << "TIME;TEMP\n0;400\n5;410\n9;420\n";
  port_->answer = 'Y';
  TABLE_ADDER(Page(), 1258, dlg_click);
  Choose(csv);
  DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
  ADDTABLE(DialogTable[177], 2, dlg_click);
  const auto tables = Selector();
  const auto at = std::find(tables.begin(), tables.end(), "TABLE TIME TEMP");
  ASSERT_NE(at, tables.end());
  Select(static_cast<int>(at - tables.begin()));
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0\t400", "5\t410", "9\t420"}));

  // Removed: its rows go with it.
  DLGSENDEVENT(Page(), 1259, dlg_click);
  EXPECT_EQ(CurrentTable, 0);
  EXPECT_TRUE(ListRows().empty());

  // Another case loaded while a table is shown: none of its rows stay.
  Select(1);
  ASSERT_FALSE(ListRows().empty());
  CaseChanged = false;
  Load(RateCase, "other.slc");
  const std::vector<std::string> rateRows{"0\t300", "10\t310"};
  const auto shown = ListRows();
  EXPECT_TRUE(shown.empty() || shown == rateRows) << "rows of the case before are still shown";
  Select(1);
  EXPECT_EQ(ListRows(), rateRows);

  // A new case has no tables and shows no rows.
  CaseChanged = false;
  SOLVARIONCASEFILE(MainDialog(), 30022, dlg_click);
  EXPECT_EQ(sv::TableCount, 0);
  EXPECT_TRUE(ListRows().empty());
}

// A run reloads the case: the rows shown before it are shown after it.
TEST_F(TablePage, ListKeepsItsRowsThroughARun) {
  Load(RateCase);
  Select(1);
  const auto before = ListRows();
  ASSERT_EQ(before, (std::vector<std::string>{"0\t300", "10\t310"}));
  ASSERT_TRUE(Go());
  apptest::SpinUntil([] { return !RunBusy(); });
  EXPECT_EQ(ListRows(), before);
}

}  // namespace
