// The Table Editor as a user drives it: the five mode radios are one group
// (every mode reachable, nothing carried into the next opening), the kind
// brings its range and mode, New table uses the step or count shown, and
// the entry list shows one selected entry and whole values.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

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
#include "tables/table_builder.h"
#include "tables/table_builder_grid.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

constexpr const char* TimeCase =
    "$IDENTIFICATION\nBuilder modes\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1.0\n"
    "$INTEGRATION\nTEND=100\n$TABULAR\nTABLE TIME TEMP\n0 300\n50 310\n100 320\n$END DATA\n";

constexpr int Modes[] = {1460, 1461, 1448, 1449, 1458};

class BuilderModes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("buildermodes", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = edtest::Script();
    const fs::path c = apptest::TempDir("builder_modes") / "modes.slc";
    std::ofstream(c, std::ios::binary) << TimeCase;
    SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    SetFileChooser({});
  }
  void TearDown() override {
    if (sv::LibrarianShown(sv::Librarian::TableBuilder)) Send(2);
    CaseChanged = false;
  }
  static DialogObject& Dlg() { return DialogTable[173]; }
  static void Send(int id, int kind = dlg_click) { TABLE_BUILDER_SUB(Dlg(), id, kind); }
  static void Put(int id, const std::string& t) { DLGPUTTEXT(Dlg(), id, t); }
  static std::string Text(int id) {
    std::string t;
    DLGREADTEXT(Dlg(), id, t);
    return sv::Trim(t);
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
  std::shared_ptr<edtest::ScriptedPort> port_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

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

}  // namespace
