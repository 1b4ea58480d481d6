// The Tabular Data page acts on what is there now: an empty clipboard
// imports nothing (not the paste before it), and with the last table gone
// "Change type" neither shows nor opens the type dialog; the import chooser
// shows its captions line by line; the graph view shows its read-outs whole.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "../editors/editor_test_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "tables/table_state.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

class TablePageState : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("tablestate", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    Settings.WindowFontSize = 8;
    apptest::StopProgram(saved_);
  }
  void SetUp() override { port_ = edtest::Script(); }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  void Load(const std::string& tables) {
    const fs::path c = apptest::TempDir("tablestate_case") / "state.slc";
    std::ofstream(c, std::ios::binary) << "$IDENTIFICATION\nstate\n$TABULAR\n" + tables + "$END DATA\n";
    SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    SetFileChooser({});
  }
  static DialogObject& Page() { return DialogTable[140]; }
  static void Select(int table) {
    DLGPUTINT(Page(), 1499, table + 1, dlg_current);
    TABLE_EDITOR_SUB(Page(), 1499, dlg_selchange);
  }
  static QWidget* Shown(int id) {
    QWidget* w = Page().widget(id);
    return w && Page().window() && w->isVisibleTo(Page().window()) ? w : nullptr;
  }
  static bool Visible(int id) {
    bool on = false;
    DLGREADLOGICAL(Page(), id, on, dlg_visible);
    return on;
  }
  std::shared_ptr<edtest::ScriptedPort> port_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

TEST_F(TablePageState, EmptyClipboardImportsNothing) {
  Load("TABLE TIME TEMP\n0 300\n10 310\n");
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("TIME\tTEMP\n0\t280\n10\t290\n");
  if (clipboard->text().isEmpty()) GTEST_SKIP() << "no clipboard on this platform";
  port_->answers = {'Y'};
  DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
  ASSERT_EQ(sv::TableCount, 1);
  ASSERT_EQ(sv::TableRows(1).front(), "0 280");
  // The clipboard emptied (or holding only blanks): said so, nothing read.
  for (const QString& text : {QString(), QString(" \n\t\n")}) {
    clipboard->setText(text);
    port_->asked.clear();
    port_->shown.clear();
    port_->answers = {'Y'};
    DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
    EXPECT_TRUE(port_->asked.empty()) << "no replace question for an earlier paste";
    EXPECT_EQ(port_->shown, (std::vector<std::string>{"The ClipBoard is empty - nothing to import"}));
    ASSERT_EQ(sv::TableCount, 1);
    EXPECT_EQ(sv::TableRows(1).front(), "0 280");
  }
}

TEST_F(TablePageState, ChangeTypeGoesWithTheLastTable) {
  Load("TABLE PASTED DATA\n0 280\n10 290\n");
  Select(1);
  EXPECT_TRUE(Visible(1274));
  port_->answers = {'Y'};
  DLGSENDEVENT(Page(), 1259, dlg_click);
  ASSERT_EQ(sv::TableCount, 0);
  EXPECT_FALSE(Visible(1274));
  // Reached all the same (a key, a stale click): no type dialog opens.
  edtest::ModalDriver driver({});
  DLGSENDEVENT(Page(), 1274, dlg_click);
  apptest::Spin(30);
  EXPECT_EQ(driver.shown(), 0);
  EXPECT_EQ(sv::TableCount, 0);
}

// The chooser's buttons give their captions in the lines of the program,
// each line within its button.
TEST_F(TablePageState, ImportChooserCaptionsRunOverLines) {
  DialogObject& chooser = DialogTable[177];
  if (!chooser.window()) DLGMODELESS(chooser, 0);
  const std::vector<std::pair<int, std::vector<std::string>>> captions = {
      {1417, {"Extract a table from a textfile", "or", "a table in another casefile"}},
      {1273, {"Paste table data", "already copied to clipboard", "e.g. from a spreadsheet"}},
      {1258, {"Import a table from a", "semicolon separated file", "e.g. previous Export"}},
  };
  for (const auto& [id, lines] : captions) {
    auto* button = qobject_cast<QPushButton*>(chooser.widget(id));
    ASSERT_NE(button, nullptr);
    const QStringList shown = button->text().split('\n');
    ASSERT_EQ(shown.size(), static_cast<int>(lines.size())) << id;
    const QFontMetrics metrics(button->font());
    for (int i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].toStdString(), lines[static_cast<std::size_t>(i)]);
      EXPECT_LT(metrics.horizontalAdvance(shown[i]), button->width()) << shown[i].toStdString();
    }
    EXPECT_LE(metrics.lineSpacing() * shown.size(), button->height());
  }
}

// The graph view: the x-range read-outs show their values whole, the "10^"
// of a logarithmic axis stands beside them, no control of the bottom row
// lies on another, and the table view's status line does not peek out
// beside the picture.
TEST_F(TablePageState, GraphViewBottomRowShowsEveryValueWhole) {
  Load("TABLE TIME TEMP\n0.002748 300\n50 310\n100 320\n");
  SelectTab(TabOf(140));
  DLGPUTINT(Page(), 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(Page(), 1499, dlg_selchange);
  DLGPUTLOGICAL(Page(), 1502, true);
  DLGSENDEVENT(Page(), 1502, dlg_click);
  DLGPUTLOGICAL(Page(), 1463, true);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  for (int font : {8, 12})
    for (auto [width, height] : {std::pair{800, 630}, std::pair{1024, 768}}) {
      Settings.WindowFontSize = font;
      MainWindow()->resize(width, height);
      RESIZE_SOLVARION();
      // The graph's redraw shows the "10^" read-outs: its timer fires late
      // on a loaded machine.
      apptest::SpinUntil([] { return Shown(1467) && Shown(1468); });
      const std::string what = std::to_string(font) + " " + std::to_string(width) + "x" + std::to_string(height);
      // The widest value the read-outs take.
      for (int id : {1267, 1266}) DLGPUTTEXT(Page(), id, "-2.74800E+00");
      ASSERT_NE(Shown(1023), nullptr) << what;
      EXPECT_EQ(Shown(1261), nullptr) << what << ": the status line beside the picture";
      for (int id : {1267, 1266, 1467, 1468}) {
        auto* label = qobject_cast<QLabel*>(Shown(id));
        ASSERT_NE(label, nullptr) << what << ": " << id;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << what << ": " << id << " cut";
      }
      const std::vector<int> row = {1468, 1267, 1262, 1463, 1271, 1269, 1272, 1270, 1410, 1263, 1467, 1266};
      for (std::size_t i = 0; i < row.size(); ++i)
        for (std::size_t j = i + 1; j < row.size(); ++j) {
          QWidget* a = Shown(row[i]);
          QWidget* b = Shown(row[j]);
          if (!a || !b) continue;
          EXPECT_FALSE(a->geometry().intersects(b->geometry())) << what << ": " << row[i] << " and " << row[j];
        }
    }
  DLGPUTLOGICAL(Page(), 1463, false);
  DLGSENDEVENT(Page(), 1463, dlg_click);
  DLGPUTLOGICAL(Page(), 1501, true);
  DLGSENDEVENT(Page(), 1501, dlg_click);
  EXPECT_NE(Shown(1261), nullptr) << "the table view shows its status line again";
}

}  // namespace
