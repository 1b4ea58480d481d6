// The extraction librarian and the type change as a user reaches them from
// the Tabular Data page, each ending with Save as, Load and Go.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "../editors/editor_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;
using sv::CurrentTable;

namespace {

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
std::vector<std::string> Headers() {
  std::vector<std::string> h;
  for (int k = 1; k <= sv::TableCount; ++k) h.push_back(sv::TableHeader(k));
  return h;
}

// k = 1 from the case's own table; k = 0.01 (T - 280) = 0.25 at 305 K from
// the table brought in.
std::string RateCase(const std::string& tables) {
  return "$IDENTIFICATION\nTables brought in\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
         "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\nEPS=1.0E-8\n$OUTPUTCONTROL\nPRINTS=4\n"
         "$TABULAR\nTABLE TEMP RE1\n290 1.0\n310 1.0\n" +
         tables + "$MISCELLANEOUS\nTEMP=305\n$END DATA\n";
}

class TableDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tabledialogs", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = edtest::Script();
    folder_ = apptest::TempDir("tabledialogs_case");
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  void Load(const std::string& text) {
    const fs::path c = folder_ / "case.slc";
    std::ofstream(c, std::ios::binary) << text;
    Choose(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  }
  static void Choose(const fs::path& p) {
    SetFileChooser([p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
  }
  // Save as NAME, load it, Go; the report's lines.
  std::vector<std::string> SaveLoadGo(const std::string& name) {
    const fs::path saved = folder_ / (name + ".slc");
    Choose(saved);
    SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
    Choose(saved);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    QElapsedTimer clock;
    clock.start();
    while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
    return Lines(folder_ / (name + ".res"));
  }
  std::shared_ptr<edtest::ScriptedPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

// A library with two time tables and a rate table: each clash is asked, no
// header is held twice, and the run uses the rate table brought in.
TEST_F(TableDialogs, ExtractionWithAHeaderClash) {
  Load(RateCase("TABLE TIME TEMP\n0 280\n10 290\n"));
  const fs::path library = folder_ / "library.sta";
  std::ofstream(library, std::ios::binary)
      << "$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n\nTABLE TIME TEMP\n0 400\n10 410\n"
         "table temp re1\n290 0.1\n300 0.2\n310 0.3\n$END DATA\n";
  Choose(library);
  DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableExtraction));
  DialogObject& lib = DialogTable[172];
  std::vector<std::string> items;
  int n = 0;
  DLGREADINT(lib, 1438, n, dlg_itemcount);
  for (int k = 1; k <= n; ++k) {
    std::string t;
    DLGREADTEXT(lib, 1438, t, k);
    items.push_back(sv::Trim(t));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"\xA4 TABLE TIME TEMP", "\xA4 TABLE TIME TEMP", "\xA4 TABLE TEMP Re1"}));
  // While the librarian is open the page and Create refuse.
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  // The case's time table: Yes; the second one of the file: No; the rate table: Yes.
  port_->answers = {'Y', 'N', 'Y'};
  DLGSENDEVENT(lib, 5, dlg_click);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TIME TEMP ready to be replaced?",
                                                    "TABLE TIME TEMP ready to be replaced?",
                                                    "TABLE TEMP Re1 ready to be replaced?"}));
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableExtraction));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TEMP Re1"}));
  EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"0 300", "10 310"}));
  EXPECT_EQ(CurrentTable, 0);
  EXPECT_TRUE(CaseChanged);
  const auto report = SaveLoadGo("extracted");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TEMP Re1"}));
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01"));
  // Accept takes the selected items only.
  Choose(library);
  DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
  bool enabled = true;
  DLGREADLOGICAL(lib, 4, enabled, dlg_enabled);
  EXPECT_FALSE(enabled);
  DLGPUTLOGICAL(lib, 1438, true, 3);
  DLGSENDEVENT(lib, 1438, dlg_selchange);
  DLGREADLOGICAL(lib, 4, enabled, dlg_enabled);
  EXPECT_TRUE(enabled);
  port_->answers = {'N'};
  port_->asked.clear();
  DLGSENDEVENT(lib, 4, dlg_click);
  EXPECT_EQ(port_->asked, (std::vector<std::string>{"TABLE TEMP Re1 ready to be replaced?"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TEMP Re1"}));
  // A file without tables opens no librarian.
  const fs::path none = folder_ / "none.sta";
  std::ofstream(none, std::ios::binary) << "$TABULAR\n$END DATA\n";
  Choose(none);
  DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
  EXPECT_EQ(port_->shown.back(), "The file " + none.string() + " contains no tables");
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::TableExtraction));
}

// Change type of a pasted table: a No to the clash changes nothing; Yes
// retypes the table shown, and the run uses it.
TEST_F(TableDialogs, TypeChangeAllOrNothing) {
  Load(RateCase("TABLE PASTED DATA\n5 6\nTABLE PASTED DATA DATA2\n290 0.1 9\n300 0.2 9\n310 0.3 9\n"));
  ASSERT_EQ(sv::TableCount, 3);
  DLGPUTINT(DialogTable[140], 1499, 4, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  bool visible = false;
  DLGREADLOGICAL(DialogTable[140], 1274, visible, dlg_visible);
  EXPECT_TRUE(visible);
  std::vector<std::string> offered, notes;
  auto retype = [&](DialogObject& d) {
    int count = 0;
    DLGREADINT(d, 1433, count, dlg_itemcount);
    offered.clear();
    for (int k = 1; k <= count; ++k) {
      std::string t;
      DLGREADTEXT(d, 1433, t, k);
      offered.push_back(sv::Trim(t));
    }
    DLGPUTINT(d, 1433, count, dlg_current);  // "TABLE TEMP RExxx"
    TABLE_CHANGE(d, 1433, dlg_selchange);
    std::string t;
    DLGREADTEXT(d, 1437, t);
    notes = {sv::Trim(t)};
    DLGREADTEXT(d, 1438, t);
    notes.push_back(sv::Trim(t));
    DLGSENDEVENT(d, 1, dlg_click);
    if (d.window() && d.window()->isVisible()) DLGSENDEVENT(d, 2, dlg_click);
  };
  {
    port_->answers = {'N'};
    edtest::ModalDriver driver({retype});
    DLGSENDEVENT(DialogTable[140], 1274, dlg_click);
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"TABLE TIME TEMP", "TABLE TIME TEMP TEMP2", "TABLE TEMP RExxx"}));
  EXPECT_EQ(notes, (std::vector<std::string>{"containing 3 coloumns", "only 2 will be used"}));
  EXPECT_EQ(port_->asked.back(), "TABLE TEMP Re1 already loaded - replace?");
  EXPECT_EQ(port_->shown.back(), "Select a proper new tabletype");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TEMP Re1", "TABLE PASTED DATA", "TABLE PASTED DATA DATA2"}));
  // Yes: the table shown (not the first pasted one) becomes the rate table.
  DLGPUTINT(DialogTable[140], 1499, 4, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  {
    port_->answers = {'Y'};
    edtest::ModalDriver driver({retype});
    DLGSENDEVENT(DialogTable[140], 1274, dlg_click);
  }
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE PASTED DATA", "TABLE TEMP Re1"}));
  // Only 2 are used, as the dialog said: the rows hold what the run reads.
  EXPECT_EQ(sv::TableRows(2), (std::vector<std::string>{"290 0.1", "300 0.2", "310 0.3"}));
  // A run takes no untyped table: the other pasted table goes first.
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  port_->answers = {'Y'};
  DLGSENDEVENT(DialogTable[140], 1259, dlg_click);
  ASSERT_EQ(Headers(), (std::vector<std::string>{"TABLE TEMP Re1"}));
  const auto report = SaveLoadGo("retyped");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"TABLE TEMP Re1"}));
  EXPECT_TRUE(Has(report, "  4.0000E+00  3.6788E-01  6.3212E-01"));
}

// A reaction typed into the type change that names none of the case's
// reactions ("RE" and a whole number before the colon) is refused with its
// words, the dialog stays with what was typed, nothing changes. Before,
// "XY1" gave its "1" to a rate table of reaction 1.
TEST_F(TableDialogs, AReactionTypedThatNamesNoneIsRefused) {
  Load(RateCase("TABLE PASTED DATA\n290 0.1\n310 0.3\n"));
  ASSERT_EQ(sv::TableCount, 2);
  DLGPUTINT(DialogTable[140], 1499, 3, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  const auto before = Headers();
  std::string kept;
  auto retype = [&](DialogObject& d) {
    auto* kind = qobject_cast<QComboBox*>(d.widget(1433));
    auto* reaction = qobject_cast<QComboBox*>(d.widget(1074));
    auto* accept = qobject_cast<QAbstractButton*>(d.widget(1));
    ASSERT_TRUE(kind && reaction && reaction->lineEdit() && accept);
    kind->setCurrentIndex(kind->count() - 1);  // "TABLE TEMP RExxx"
    emit kind->activated(kind->count() - 1);
    reaction->lineEdit()->setFocus();
    reaction->lineEdit()->clear();
    edtest::TypeKeys(reaction->lineEdit(), "XY1: A = B");
    accept->click();
    kept = reaction->lineEdit()->text().toStdString();
    qobject_cast<QAbstractButton*>(d.widget(2))->click();
  };
  {
    edtest::ModalDriver driver({retype});
    DLGSENDEVENT(DialogTable[140], 1274, dlg_click);
  }
  ASSERT_FALSE(port_->shown.empty());
  EXPECT_EQ(port_->shown.back(), "Select a proper new tabletype\r\"XY1: A = B\"");
  EXPECT_TRUE(port_->asked.empty());
  EXPECT_EQ(kept, "XY1: A = B");
  EXPECT_EQ(Headers(), before);
}

}  // namespace
