// One number on every path into a case: each spelling of the list, typed
// into a page field or a Table Editor cell on the shown controls, pasted,
// imported from a table file or extracted from a standard file, gives the
// number a run reads, or is refused, naming the row it stands in. A case
// typed under a decimal-comma locale is saved with points and the runner
// runs it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "../app/window_press.h"
#include "../editors/editor_test_support.h"
#include "../support/number_spellings.h"
#include "app/bindings/bindings.h"
#include "app/commands/case_commands.h"
#include "app/commands/page_number_fields.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_template.h"
#include "app/pages/page_transfer.h"
#include "app/commands/file_dialogs.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app/services/timers.h"
#include "runs/run_command.h"
#include "app/dialogs/dialog_values.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"
#include "tables/table_builder.h"
#include "tables/table_builder_grid.h"
#include "tables/table_graph.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

// k(T) of reaction 1 from a table: rows at 290, 300 and 310 K.
std::string RateCase(const std::string& table = "290 1.0\n300 1.0\n310 1.0\n") {
  return "$IDENTIFICATION\nNumbers on every path\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
         "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\nEPS=1.0E-8\n$OUTPUTCONTROL\nPRINTS=4\n"
         "$TABULAR\nTABLE TEMP RE1\n" +
         table + "$MISCELLANEOUS\nTEMP=305\n$END DATA\n";
}

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

bool Mentions(const std::vector<std::string>& shown, const std::string& text) {
  for (const auto& s : shown)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

class NumberPaths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("numberpaths", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = edtest::Script();
    folder_ = apptest::TempDir("numberpaths_case");
  }
  void TearDown() override {
    if (sv::LibrarianShown(sv::Librarian::TableBuilder)) TABLE_BUILDER_SUB(DialogTable[173], 2, dlg_click);
    SetFileChooser({});
    CaseChanged = false;
  }
  void Load(const std::string& text) {
    const fs::path c = folder_ / "numbers.slc";
    std::ofstream(c, std::ios::binary) << text;
    CaseChanged = false;  // the case before is dropped unasked
    // A number a test before left being typed is an edit: its save declined.
    port_->answers = {'N'};
    press::LoadCase(c);
    port_->answers.clear();
    port_->shown.clear();
    port_->asked.clear();
  }
  // The case TEXT loaded by File > Load as Load does, whether the window
  // reads it whole or lists its errors.
  void LoadAny(const std::string& text) {
    const fs::path c = folder_ / "numbers.slc";
    std::ofstream(c, std::ios::binary) << text;
    CaseChanged = false;
    port_->answers = {'N'};
    Choose(c);
    press::Menu(30002);
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
    port_->answers.clear();
    port_->shown.clear();
    port_->asked.clear();
  }
  static void Choose(const fs::path& p) {
    SetFileChooser([p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
  }
  // The rate constant the run reads from row ROW (1-based) of the last
  // table, as the run splits and reads it; none when the row does not read.
  static std::optional<double> RunReadsRow(int row) {
    const auto rows = sv::TableRows(sv::TableCount);
    if (row > static_cast<int>(rows.size())) return std::nullopt;
    std::vector<double> v;
    if (!sv::ReadTableRow(rows[static_cast<std::size_t>(row - 1)], 2, v)) return std::nullopt;
    return v[1];
  }
  // Types TEXT over field ID of DIALOG with the keyboard (an empty TEXT
  // deletes what the field holds), then leaves the field with Tab.
  static void TypeAndLeave(DialogObject& dialog, int id, const std::string& text) {
    press::TypeAndLeave(dialog, id, text);
  }
  // The Table Editor on the rate table of the case loaded, its entry 1
  // entered as it stands: entry 2 is shown.
  static DialogObject& EditTheRateTableAtEntry2() {
    DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
    TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
    DLGSENDEVENT(DialogTable[140], 1419, dlg_click);
    EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
    DialogObject& b = DialogTable[173];
    Press(b, 1459);
    return b;
  }
  static void Press(DialogObject& dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dialog.widget(id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << id << " is hidden or greyed";
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
  }
  std::shared_ptr<edtest::ScriptedPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

// The Final Time field of the Integration Parameters page, typed and left:
// the value of the whole text as the run reads it in "TEND=", or refused.
TEST_F(NumberPaths, EverySpellingTypedIntoAPageField) {
  Load(RateCase());
  press::Tab(111);
  for (const auto& s : numbertest::Spellings()) {
    SCOPED_TRACE("\"" + s.text + "\"");
    sv::RunParameters.TEND = 4.0;
    DLGSETREAL8(DialogTable[111], 1027, "(es14.7)", 4.0);
    port_->shown.clear();
    TypeAndLeave(DialogTable[111], 1027, s.text);
    // The value of a setting is read as the run reads its line: no comma.
    if (s.read && s.text.find(',') == std::string::npos) {
      // "-0": the field takes no sign and reads 0 (numerically the same).
      EXPECT_EQ(sv::RunParameters.TEND, s.value);
    } else {
      // Refused (a blank field too: it holds no time), the time before kept
      // and shown.
      EXPECT_EQ(sv::RunParameters.TEND, 4.0);
      EXPECT_FALSE(port_->shown.empty());
      std::string shown;
      DLGREADTEXT(DialogTable[111], 1027, shown);
      EXPECT_EQ(sv::Trim(shown), "4.0000000E+00");
    }
  }
}

// A case whose value pages show every number field: pulses (so that both
// irradiation times are open), a first and a largest step, a gas constant
// of the user's and a conversion factor of the user's. Every value stands
// away from its field's default and limits (an accuracy and digits of the
// case's own, plot steps): a text taken for a default or a limit shows.
std::string EveryFieldCase() {
  return "$IDENTIFICATION\nEvery number field\n$CHEMICAL REACTIONS\nRE1: A = B; A=1.0\n"
         "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTSTART=0\nTEND=100\nEPS=1.0E-9\nFSTSTP=1.0E-9\nHMAX=2.0\n"
         "$OUTPUTCONTROL\nPRINTS=10\nRADPRS=2\nDIG=8\nLINELE=80\n"
         "$IRRADIATION\nG(B)=1.0\nNRR=2\nRADTIME=1.0E-6\nTTRAIN=10\nTOTALDOSE=20\n"
         "$MISCELLANEOUS\nTEMP=300\nR=8.0\nCONVERT=1.0E-7\n$GRAPHICS\nMAXPLOTSTEPS=500\n$END DATA\n";
}

// The values LOADED (with the conversion flags) shown again, PAGE in front.
void ShowLoadedValues(const sv::RunParametersRecord& loaded, bool convertDefault, bool convertByUnit, int page) {
  sv::RunParameters = loaded;
  sv::FirstStepAuto = sv::MaxStepInfinite = false;
  sv::ConvertDefault = convertDefault;
  sv::ConvertByUnit = convertByUnit;
  SHOW_PARAMETERS();
  press::Tab(page);
}

// Every number field of every page, found from the templates of the pages
// and the bindings of every handler that hears their keys, is in the table
// of number fields (the one text field of those pages aside).
TEST_F(NumberPaths, TheNumberFieldTableHoldsEveryTypedFieldOfThePages) {
  for (int page : PageTemplates) {
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ReadTemplate(page, t, error)) << page << ": " << error;
    for (const ControlRecord& c : t.controls) {
      if (c.cls != ControlClass::Edit) continue;
      bool typedToThePage = false;
      for (const BoundControl& b : BoundControls())
        if (b.templateId == page && b.id == c.id && b.kind == dlg_change) typedToThePage = true;
      if (!typedToThePage || (page == 118 && c.id == 1070)) continue;  // the refreshable's name
      EXPECT_NE(FindPageNumberField(page, c.id), nullptr) << "page " << page << " field " << c.id;
      bool left = false;
      for (const BoundControl& b : BoundControls())
        if (b.templateId == page && b.id == c.id && b.kind == dlg_focusout) left = true;
      EXPECT_TRUE(left) << "page " << page << " field " << c.id << " is never judged when left";
    }
  }
}

// "Max plotsteps" of the Graphics Setup page: each spelling typed key by key
// and the field left with Tab. While typed the field holds what was typed
// and nothing is said; left, a whole positive count is the value, any other
// text is refused with one message and the value before is shown again.
TEST_F(NumberPaths, EverySpellingTypedKeyByKeyIntoMaxPlotsteps) {
  Load(EveryFieldCase());
  press::Tab(143);
  auto* e = qobject_cast<QLineEdit*>(DialogTable[143].widget(1325));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->isVisible() && e->isEnabled());
  std::vector<numbertest::Spelling> spellings = numbertest::Spellings();
  spellings.push_back({"4096", true, 4096});
  spellings.push_back({"0", true, 0});
  for (const auto& s : spellings) {
    if (s.text.empty()) continue;
    SCOPED_TRACE("\"" + s.text + "\"");
    sv::RunParameters.MAXPLOTSTEPS = 300;
    DLGSETIVALUE(DialogTable[143], 1325, 300);
    e->window()->activateWindow();
    apptest::SpinUntil([e] { return QApplication::activeWindow() == e->window(); }, 300);
    e->setFocus();
    e->selectAll();
    port_->shown.clear();
    QTest::keyClicks(e, QString::fromLatin1(s.text.c_str()));
    EXPECT_EQ(e->text().toStdString(), s.text);
    EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
    QTest::keyClick(e, Qt::Key_Tab);
    int n = 0;
    const bool taken = ReadFreeInt(s.text, n) && n >= 1;
    // The field's leaving is handled once the events reach it: late on a
    // loaded machine.
    apptest::SpinUntil([&] { return taken ? sv::RunParameters.MAXPLOTSTEPS == n : !port_->shown.empty(); });
    apptest::Spin(5);
    if (taken) {
      EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, n);
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
    } else {
      EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 300);
      EXPECT_EQ(port_->shown.size(), 1u);
      EXPECT_EQ(sv::Trim(e->text().toStdString()), "300");
    }
  }
}

// A value the program puts in "Max plotsteps" while a typing there is still
// open (a case loaded, the value shown anew) is the value a refusal brings
// back, not the one from before the typing began.
TEST_F(NumberPaths, ARefusedCountBringsBackTheValueShownSinceTheTypingBegan) {
  Load(EveryFieldCase());
  press::Tab(143);
  auto* e = qobject_cast<QLineEdit*>(DialogTable[143].widget(1325));
  ASSERT_NE(e, nullptr);
  e->window()->activateWindow();
  apptest::SpinUntil([e] { return QApplication::activeWindow() == e->window(); }, 300);
  const auto type = [e](const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(text));
  };
  const int before = sv::RunParameters.MAXPLOTSTEPS;
  type("25");
  ASSERT_EQ(sv::RunParameters.MAXPLOTSTEPS, 25);
  for (const int shown : {300, before}) {
    SCOPED_TRACE(shown);
    sv::RunParameters.MAXPLOTSTEPS = shown;
    DLGSETIVALUE(DialogTable[143], 1325, shown);
    port_->shown.clear();
    type("1.5E-4");
    QTest::keyClick(e, Qt::Key_Tab);
    apptest::SpinUntil([&] { return !port_->shown.empty(); });
    EXPECT_EQ(port_->shown.size(), 1u);
    EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, shown);
    EXPECT_EQ(sv::Trim(e->text().toStdString()), std::to_string(shown));
    type("25");
  }
}

// Each spelling typed key by key into each number field of each value page
// and the field left with Tab: while typed the field holds what was typed
// and nothing is said; left, the value is the number the spelling means, or
// the spelling is refused with one message and the value before stays.
TEST_F(NumberPaths, EverySpellingTypedKeyByKeyIntoEveryNumberFieldOfEveryPage) {
  Load(EveryFieldCase());
  const sv::RunParametersRecord loaded = sv::RunParameters;
  const bool convertDefault = sv::ConvertDefault, convertByUnit = sv::ConvertByUnit;
  // What a count field makes of a whole number N typed into it (the value
  // before is OLD).
  auto countRule = [](int id, long long n, int old) -> long long {
    switch (id) {
      case 1067: return n < 0 ? old : std::min<long long>(n, 100000);
      case 1064: return n < 0 ? old : n;  // more than the prints: kept, the pair told
      case 1071: return n > 12 ? 12 : (n == 1 ? 2 : (n <= 0 ? old : n));  // the run takes no DIG=0
      case 1085: return n > 1023 ? 1023 : std::max<long long>(n, 72);
      case 1325: return n < 1 ? old : n;
      default: return n < 0 ? old : n;
    }
  };
  for (const PageNumberField& f : PageNumberFields()) {
    for (const auto& s : numbertest::Spellings()) {
      if (s.text.empty()) continue;  // a blank field has each field's own meaning
      SCOPED_TRACE("page " + std::to_string(f.page) + " field " + std::to_string(f.id) + " \"" + s.text + "\"");
      ShowLoadedValues(loaded, convertDefault, convertByUnit, f.page);
      const double oldReal = f.real ? loaded.*f.real : 0.0;
      const int oldCount = f.count ? loaded.*f.count : 0;
      auto* e = qobject_cast<QLineEdit*>(DialogTable[f.page].widget(f.id));
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(e->isVisible() && e->isEnabled());
      e->window()->activateWindow();
      apptest::SpinUntil([e] { return QApplication::activeWindow() == e->window(); }, 300);
      e->setFocus();
      e->selectAll();
      port_->shown.clear();
      QTest::keyClicks(e, QString::fromLatin1(s.text.c_str()));
      // While typed: the keys land where they are typed, without a word.
      EXPECT_EQ(e->text().toStdString(), s.text);
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
      QTest::keyClick(e, Qt::Key_Tab);
      apptest::Spin(5);
      // One message; a final time moved may be followed by the run's refusal
      // of the time it had to take (a start beyond any irradiation's end).
      EXPECT_LE(port_->shown.size(), Mentions(port_->shown, "Final time has been") ? 2u : 1u);
      if (f.kind == NumberFieldKind::Real) {
        const double stored = sv::RunParameters.*f.real;
        // The value of a setting is read as the run reads its line: no comma.
        if (s.read && s.text.find(',') == std::string::npos && !(s.value < 0.0)) {
          // A step of 0 is the automatic step: the row says so, the largest
          // step keeps its number for "Enter value".
          if ((f.id == 1025 || f.id == 1026) && s.value == 0.0) {
            EXPECT_TRUE(f.id == 1025 ? sv::FirstStepAuto : sv::MaxStepInfinite);
            if (f.id == 1026) continue;
          } else if (s.value == 0.0 && sv::SettingSignMode(f.key) == sv::SIGN_POSITIVE) {
            // A 0 the run refuses: the accuracy is the default, any other
            // value stays as it was, and one message says so.
            EXPECT_EQ(stored, f.id == 1024 ? 1.0e-5 : oldReal);
            EXPECT_EQ(port_->shown.size(), 1u);
            continue;
          }
          // A final time before the end of the irradiation is moved to it;
          // one at the start is a run of no time, kept (the run judges it).
          const double end = loaded.TSTART + loaded.TTRAIN;
          EXPECT_EQ(stored, f.id == 1027 && s.value < end && s.value != loaded.TSTART ? end : s.value);
        } else {
          EXPECT_EQ(stored, oldReal);
          EXPECT_EQ(port_->shown.size(), 1u);
        }
      } else {
        const int stored = sv::RunParameters.*f.count;
        int n = 0;
        if (ReadFreeInt(s.text, n)) {
          EXPECT_EQ(stored, countRule(f.id, n, oldCount));
        } else {
          EXPECT_EQ(stored, oldCount);
          EXPECT_EQ(port_->shown.size(), 1u);
          EXPECT_EQ(sv::Trim(e->text().toStdString()), std::to_string(oldCount));
        }
      }
    }
  }
  sv::RunParameters = loaded;
  SHOW_PARAMETERS();
}

// The dose-rate conversion of the user, the temperature and the gas
// constant typed in Fortran spellings, the case saved while the last field
// still has the focus: the file holds the numbers typed.
TEST_F(NumberPaths, FortranSpellingsTypedIntoTheMiscellaneousPageAreSaved) {
  Load(EveryFieldCase());
  press::Tab(118);
  TypeAndLeave(DialogTable[118], 1069, "1.0613E-7");
  TypeAndLeave(DialogTable[118], 1068, "1.9872E-3");
  auto* e = qobject_cast<QLineEdit*>(DialogTable[118].widget(1066));
  ASSERT_NE(e, nullptr);
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, "3.1E2");
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(sv::RunParameters.CONVERT, 1.0613e-7);
  EXPECT_EQ(sv::RunParameters.R, 1.9872e-3);
  EXPECT_EQ(sv::RunParameters.TEMP, 310.0);
  const fs::path saved = folder_ / "saved.slc";
  Choose(saved);
  press::Menu(30005);  // Save as
  const auto lines = Lines(saved);
  auto has = [&](const std::string& prefix) {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return l;
    return std::string();
  };
  EXPECT_NE(has("TEMP="), "");
  double v = 0.0;
  ASSERT_TRUE(sv::ReadNumberText(has("TEMP=").substr(5), v)) << has("TEMP=");
  EXPECT_EQ(v, 310.0);
  const std::string convert = has("CONVERT");
  EXPECT_NE(convert.find("1.0613"), std::string::npos) << convert;
  EXPECT_NE(has("R=").find("1.9872"), std::string::npos) << has("R=");
}

// Max plotsteps of Graphics Setup is judged when it is complete: "1500"
// typed key by key is 1500 without a word; "1.5E3" and "0" are refused once,
// when the field is left, and the value before stays (not the "1" of the
// first key).
TEST_F(NumberPaths, MaxPlotstepsAreJudgedWhenTheFieldIsLeft) {
  Load(RateCase());
  press::Tab(143);
  TypeAndLeave(DialogTable[143], 1325, "1500");
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 1500);
  for (const char* bad : {"1.5E3", "1E3", "0", "-5"}) {
    SCOPED_TRACE(bad);
    port_->shown.clear();
    TypeAndLeave(DialogTable[143], 1325, bad);
    EXPECT_EQ(port_->shown, std::vector<std::string>{"You must enter a positive integer value\r\"" + std::string(bad) + "\""});
    EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, 1500);
    std::string shown;
    DLGREADTEXT(DialogTable[143], 1325, shown);
    EXPECT_EQ(sv::Trim(shown), "1500");
  }
}

// "No. of digits" is judged when it is complete: 10 typed key by key is
// 10, without a word at its first digit; a 1 left in the field is refused.
TEST_F(NumberPaths, DigitsAreJudgedWhenTheFieldIsLeft) {
  Load(RateCase());
  press::Tab(117);
  TypeAndLeave(DialogTable[117], 1071, "10");
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(sv::RunParameters.DIG, 10);
  TypeAndLeave(DialogTable[117], 1071, "1");
  EXPECT_EQ(port_->shown, std::vector<std::string>{"Number of digits must be at least 2\r\"1\""});
  EXPECT_EQ(sv::RunParameters.DIG, 2);
  std::string shown;
  DLGREADTEXT(DialogTable[117], 1071, shown);
  EXPECT_EQ(sv::Trim(shown), "2");
  port_->shown.clear();
  TypeAndLeave(DialogTable[117], 1071, "15");
  EXPECT_EQ(port_->shown, std::vector<std::string>{"Number of digits is limited to 12\r\"15\""});
  EXPECT_EQ(sv::RunParameters.DIG, 12);
}

// A rate constant typed into entry 2 of the Table Editor, entered and
// accepted: the stored row reads as the spelling meant, or acceptance
// names the entry that does not read.
TEST_F(NumberPaths, EverySpellingTypedIntoATableEditorCell) {
  for (const auto& s : numbertest::Spellings()) {
    SCOPED_TRACE("\"" + s.text + "\"");
    Load(RateCase());
    DialogObject& b = EditTheRateTableAtEntry2();
    ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
    std::string entry;
    DLGREADTEXT(b, 1457, entry);
    ASSERT_EQ(sv::Trim(entry), "2");
    TypeAndLeave(b, 1446, s.text);
    Press(b, 1459);
    if (!s.text.empty() && !s.read) {
      // Refused as it is entered, named; the cell keeps its value and the
      // field the text for mending, which Accept refuses again.
      EXPECT_TRUE(Mentions(port_->shown, "Error reading RE1 value: " + s.text));
      EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), "1.0");
      std::string field;
      DLGREADTEXT(b, 1446, field);
      EXPECT_EQ(field, s.text);
      Press(b, 1);
      EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
      TypeAndLeave(b, 1446, "1.0");  // mended: the value it held
    }
    port_->answers = {'Y'};
    Press(b, 1);
    if (s.read || !s.text.empty()) {
      ASSERT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
      EXPECT_EQ(RunReadsRow(2), s.read ? s.value : 1.0);
    } else {
      EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
      EXPECT_TRUE(Mentions(port_->shown, "Error reading coloumn 2 in entry #2"));
      TABLE_BUILDER_SUB(b, 2, dlg_click);
    }
  }
}

// Pasted (TAB), imported (";") and extracted (blanks) rows.
TEST_F(NumberPaths, EverySpellingPastedImportedAndExtracted) {
  struct Path {
    std::string what;
    std::function<void(const std::string& row2)> bring;
  };
  const std::vector<Path> paths = {
      {"pasted", [&](const std::string& v) {
         QGuiApplication::clipboard()->setText(QString::fromLatin1(("TABLE TEMP RE1\n290\t1.0\n300\t" + v + "\n310\t1.0\n").c_str()));
         DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
       }},
      {"imported", [&](const std::string& v) {
         const fs::path file = folder_ / "table.csv";
         std::ofstream(file, std::ios::binary) << "TEMP;RE1\n290;1.0\n300;" + v + "\n310;1.0\n";
         Choose(file);
         DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
       }},
      {"extracted", [&](const std::string& v) {
         const fs::path file = folder_ / "library.sta";
         std::ofstream(file, std::ios::binary) << "$TABULAR\nTABLE TEMP RE1\n290 1.0\n300 " + v + "\n310 1.0\n$END DATA\n";
         Choose(file);
         DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
         ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableExtraction));
         DLGSENDEVENT(DialogTable[172], 5, dlg_click);  // Accept all
       }},
  };
  for (const Path& p : paths) {
    for (const auto& s : numbertest::Spellings()) {
      SCOPED_TRACE(p.what + " \"" + s.text + "\"");
      Load(RateCase("290 7.0\n310 7.0\n"));
      port_->answers = {'Y', 'Y'};
      p.bring(s.text);
      // In a row a blank separates: "1.5 2" is two values, a row a value
      // too long, refused as any row that is not its values whole.
      if (s.read) {
        ASSERT_EQ(sv::TableCount, 1);
        EXPECT_EQ(RunReadsRow(2), s.value);
        EXPECT_EQ(RunReadsRow(1), 1.0);
      } else {
        // Refused, naming the row as written; the case's table is kept.
        // The row as it was written, its separators unchanged.
        const std::string sep = p.what == "pasted" ? "\t" : p.what == "imported" ? ";" : " ";
        EXPECT_TRUE(Mentions(port_->shown, "Error reading line: 300" + (s.text.empty() ? "" : sep + s.text)))
            << (port_->shown.empty() ? "" : port_->shown.back());
        ASSERT_EQ(sv::TableCount, 1);
        EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 7.0", "310 7.0"}));
      }
    }
  }
}

// The rows of a table as the page shows them are the values a run uses,
// whatever their separator; a paste that ends in a row of empty cells (as
// a spreadsheet copies it) is taken.
TEST_F(NumberPaths, ThePageShowsTheValuesTheRunUses) {
  Load(RateCase("250,1.0E-2\n300\t2,0E-2\n350;3,0E-2\n"));
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  std::vector<std::string> shown;
  int n = 0;
  DLGREADINT(DialogTable[140], 1117, n, dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(DialogTable[140], 1117, t, i);
    shown.push_back(t);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"250\t1.0E-2", "300\t2.0E-2", "350\t3.0E-2"}));
  for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(*RunReadsRow(r), 0.01 * r);
  // The graph of the table reads the same rows.
  ASSERT_TRUE(ReadTableGraphRows(1, false));
  EXPECT_DOUBLE_EQ(TableGraphData.Y1(2), 0.02);
  // Edit puts each value into its own cell.
  DLGSENDEVENT(DialogTable[140], 1419, dlg_click);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  EXPECT_EQ(sv::Trim(BuilderCells(1, 1)), "250");
  EXPECT_EQ(sv::Trim(BuilderCells(2, 1)), "1.0E-2");
  EXPECT_EQ(sv::Trim(BuilderCells(2, 2)), "2.0E-2");
  TABLE_BUILDER_SUB(DialogTable[173], 2, dlg_click);

  // A standard file of TAB-separated rows offers its table.
  const fs::path library = folder_ / "tabs.sta";
  std::ofstream(library, std::ios::binary) << "$TABULAR\nTABLE TEMP RE1\n290\t0,1\n310\t0,3\n$END DATA\n";
  Choose(library);
  DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableExtraction));
  port_->answers = {'Y'};
  DLGSENDEVENT(DialogTable[172], 5, dlg_click);
  EXPECT_EQ(sv::TableRows(sv::TableCount), (std::vector<std::string>{"290 0.1", "310 0.3"}));

  QGuiApplication::clipboard()->setText("TEMP RE1\n290\t0,1\n300\t0,2\n310\t0,3\n\t\n");
  port_->answers = {'Y'};
  DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
  EXPECT_FALSE(Mentions(port_->shown, "Error reading line"));
  EXPECT_EQ(sv::TableRows(sv::TableCount), (std::vector<std::string>{"290 0.1", "300 0.2", "310 0.3"}));
}

// A row with one value more than its table has columns is refused the
// same way on every path (the run, the page and its graph, paste, import,
// extraction), naming the row: no path takes its first values.
TEST_F(NumberPaths, ARowWithAnExtraValueIsRefusedOnEveryPath) {
  const std::vector<std::pair<std::string, std::function<void()>>> paths = {
      {"pasted", [&] {
         QGuiApplication::clipboard()->setText("TABLE TEMP RE1\n290\t1.0E9\t5\n310\t1.0\n");
         DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
       }},
      {"imported", [&] {
         const fs::path file = folder_ / "extra.csv";
         std::ofstream(file, std::ios::binary) << "TEMP;RE1\n290;1.0E9;5\n310;1.0\n";
         Choose(file);
         DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
       }},
      {"extracted", [&] {
         const fs::path file = folder_ / "extra.sta";
         std::ofstream(file, std::ios::binary) << "$TABULAR\nTABLE TEMP RE1\n290 1.0E9 5\n310 1.0\n$END DATA\n";
         Choose(file);
         DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
         ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableExtraction));
         DLGSENDEVENT(DialogTable[172], 5, dlg_click);  // Accept all
       }},
  };
  for (const auto& [what, bring] : paths) {
    SCOPED_TRACE(what);
    Load(RateCase("290 7.0\n310 7.0\n"));
    port_->answers = {'Y', 'Y'};
    bring();
    EXPECT_TRUE(Mentions(port_->shown, "Error reading line: 290")) << (port_->shown.empty() ? "" : port_->shown.back());
    ASSERT_EQ(sv::TableCount, 1);
    EXPECT_EQ(sv::TableRows(1), (std::vector<std::string>{"290 7.0", "310 7.0"}));
  }
  // The page and the table's graph take no part of the row either.
  LoadAny(RateCase("290  1.0E9  7\n310 1.0\n"));
  ASSERT_EQ(sv::TableCount, 1);
  EXPECT_FALSE(sv::CaseLoaded);
  EXPECT_FALSE(RunReadsRow(1).has_value());
  std::string refused;
  EXPECT_FALSE(ReadTableGraphRows(1, false, &refused));
  EXPECT_EQ(refused, "290  1.0E9  7");
  // The page's list shows every value of the row and that the run refuses it.
  DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
  TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
  std::string first;
  DLGREADTEXT(DialogTable[140], 1117, first, 1);
  EXPECT_EQ(first, "290\t1.0E9\t7   (BAD RECORD: not read)");
  // The run refuses the case, naming the row.
  std::ofstream(folder_ / "extra.slc", std::ios::binary) << RateCase("290  1.0  7\n310 1.0\n");
  const std::string command = "cd '" + folder_.string() + "' && '" SOLVARION_RUNNER "' extra.slc >/dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  const auto report = Lines(folder_ / "extra.res");
  const auto at = std::find(report.begin(), report.end(), " TABLE ERROR: BAD RECORD:");
  ASSERT_NE(at, report.end());
  ASSERT_NE(at + 1, report.end());
  EXPECT_EQ(*(at + 1), " 290  1.0  7");
}

namespace {
// A table of KIND whose second row is ROW, in a case that reads it.
struct TableKind {
  const char* header;   // the case's table head
  const char* pasted;   // the head line of a paste
  const char* imported; // the type line of a table file
  const char* rows[2];  // the first and the last row (blank-separated)
  int columns;
};
const TableKind RateKind{"TABLE TEMP RE1", "TEMP RE1", "TEMP;RE1", {"290 1.0", "310 1.0"}, 2};
const TableKind TimeKind{"TABLE TIME TEMP", "TIME TEMP", "TIME;TEMP", {"0 290", "2.0E-3 310"}, 2};
const TableKind Time2Kind{"TABLE TIME TEMP TEMP2", "TIME TEMP TEMP2", "TIME;TEMP;TEMP2", {"0 290 280", "2.0E-3 310 300"}, 3};

std::string TableCase(const TableKind& kind, const std::string& row) {
  const bool rate = &kind == &RateKind;
  return std::string("$IDENTIFICATION\nRows read whole\n$CHEMICAL REACTIONS\nRE1: A = B; A=") +
         (rate ? "TABLE" : "1.0") + "\n$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=2.0E-3\n$OUTPUTCONTROL\nPRINTS=2\n" +
         "$TABULAR\n" + kind.header + "\n" + kind.rows[0] + "\n" + row + "\n" + kind.rows[1] + "\n$MISCELLANEOUS\n" +
         (rate ? "TEMP=305" : "TABLETIMETEMP") + "\n$END DATA\n";
}

// ROW with each gap of blanks turned into SEP.
std::string Separated(const std::string& row, const std::string& sep) {
  std::string out;
  bool gap = false;
  for (char c : row) {
    if (c == ' ') {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += sep;
    gap = false;
    out += c;
  }
  return out;
}
}  // namespace

// A row of every table kind, in every column: a blank before an exponent,
// a decimal comma, a trailing letter, a value too many or too few, other
// separators. Each path reads the row whole or refuses it, the same way:
// the runner (naming the row), the window's reader, the Tabular Data page
// and its graph, and the paste, import and extraction of the table.
// One test per table kind: each runs its rows by every path.
class EveryTableKind : public NumberPaths, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTableKind, ARowIsReadWholeOnEveryPath) {
  const TableKind* const kinds[] = {&RateKind, &TimeKind, &Time2Kind};
  struct Variant {
    const TableKind* kind;
    std::string row;
    bool reads;
  };
  const std::vector<Variant> all = {
      {&RateKind, "300 2.0E9", true},        {&RateKind, "300  2.0 E9", false},   {&RateKind, "300 2,0E9", true},
      {&RateKind, "300 2.0E9x", false},      {&RateKind, "300 2.0E9 7", false},   {&RateKind, "300", false},
      {&RateKind, "3.0 E2  2.0E9", false},   {&RateKind, "3,0E2 2.0E9", true},    {&RateKind, "300x 2.0E9", false},
      {&RateKind, "300;2,0E9", true},        {&RateKind, "300\t2.0E9", true},     {&RateKind, "300,2.0E9", true},
      {&RateKind, "300 2.0-9", true},        {&RateKind, "300 1.0E9,5", false},
      {&TimeKind, "1.0E-3 300", true},       {&TimeKind, "1.0 E-3  300", false},  {&TimeKind, "1.0E-3  3.0 E2", false},
      {&TimeKind, "1,0E-3 300", true},       {&TimeKind, "1.0E-3 300 7", false},  {&TimeKind, "1.0E-3", false},
      {&TimeKind, "1.0E-3x 300", false},
      {&Time2Kind, "1.0E-3 300 290", true},  {&Time2Kind, "1.0E-3 300 2.9 E2", false},
      {&Time2Kind, "1.0E-3 300", false},     {&Time2Kind, "1.0E-3 300 290 7", false},
      {&Time2Kind, "1.0E-3 3,0E2 290", true},
  };
  std::vector<Variant> variants;
  for (const Variant& v : all)
    if (v.kind == kinds[GetParam()]) variants.push_back(v);
  ASSERT_FALSE(variants.empty());
  for (const Variant& v : variants) {
    const TableKind& kind = *v.kind;
    SCOPED_TRACE(std::string(kind.header) + ": \"" + v.row + "\"");
    // The runner: the run, or the row named.
    const fs::path file = folder_ / "rows.slc";
    std::ofstream(file, std::ios::binary) << TableCase(kind, v.row);
    const std::string command = "cd '" + folder_.string() + "' && '" SOLVARION_RUNNER "' rows.slc >/dev/null 2>&1";
    const bool ran = std::system(command.c_str()) == 0;
    EXPECT_EQ(ran, v.reads);
    if (!ran) {
      const auto report = Lines(folder_ / "rows.res");
      const auto at = std::find(report.begin(), report.end(), " TABLE ERROR: BAD RECORD:");
      ASSERT_NE(at, report.end());
      ASSERT_NE(at + 1, report.end());
      EXPECT_EQ(*(at + 1), " " + v.row);
    }
    // The window's reader, the page's list and the graph.
    LoadAny(TableCase(kind, v.row));
    EXPECT_EQ(sv::CaseLoaded, v.reads);
    ASSERT_EQ(sv::TableCount, 1);
    DLGPUTINT(DialogTable[140], 1499, 2, dlg_current);
    TABLE_EDITOR_SUB(DialogTable[140], 1499, dlg_selchange);
    std::string shown;
    DLGREADTEXT(DialogTable[140], 1117, shown, 2);
    EXPECT_EQ(shown.find("BAD RECORD") == std::string::npos, v.reads) << shown;
    std::string refused;
    EXPECT_EQ(ReadTableGraphRows(1, kind.columns == 3, &refused), v.reads);
    if (!v.reads) {
      EXPECT_EQ(refused, v.row);
    }
    // Paste, import and extraction into the case with a table of its own.
    const std::string own = kind.columns == 3 ? "1.0E-3 295 285" : &kind == &RateKind ? "300 5.0" : "1.0E-3 295";
    struct Way {
      const char* what;
      std::string sep;
      std::function<void(const std::string& row)> bring;
    };
    const std::vector<Way> ways = {
        {"pasted", "\t", [&](const std::string& row) {
           QGuiApplication::clipboard()->setText(QString::fromLatin1(
               (std::string(kind.pasted) + "\n" + Separated(kind.rows[0], "\t") + "\n" + row + "\n" +
                Separated(kind.rows[1], "\t") + "\n")
                   .c_str()));
           DLGSENDEVENT(DialogTable[177], 1273, dlg_click);
         }},
        {"imported", ";", [&](const std::string& row) {
           const fs::path table = folder_ / "rows.csv";
           std::ofstream(table, std::ios::binary) << std::string(kind.imported) + "\n" + Separated(kind.rows[0], ";") +
                                                         "\n" + row + "\n" + Separated(kind.rows[1], ";") + "\n";
           Choose(table);
           DLGSENDEVENT(DialogTable[177], 1258, dlg_click);
         }},
        {"extracted", " ", [&](const std::string& row) {
           const fs::path library = folder_ / "rows.sta";
           std::ofstream(library, std::ios::binary) << "$TABULAR\n" + std::string(kind.header) + "\n" + kind.rows[0] +
                                                           "\n" + row + "\n" + kind.rows[1] + "\n$END DATA\n";
           Choose(library);
           DLGSENDEVENT(DialogTable[177], 1417, dlg_click);
           ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableExtraction));
           DLGSENDEVENT(DialogTable[172], 5, dlg_click);  // Accept all
         }},
    };
    for (const Way& w : ways) {
      SCOPED_TRACE(w.what);
      const std::string row = Separated(v.row, w.sep);
      Load(TableCase(kind, own));
      ASSERT_TRUE(sv::CaseLoaded);
      const std::vector<std::string> before = sv::TableRows(1);
      port_->answers = {'Y', 'Y'};
      w.bring(row);
      if (v.reads) {
        EXPECT_FALSE(Mentions(port_->shown, "Error reading line")) << (port_->shown.empty() ? "" : port_->shown.back());
        ASSERT_GE(sv::TableCount, 1);
        const auto rows = sv::TableRows(sv::TableCount);
        ASSERT_EQ(rows.size(), 3u);
        std::vector<double> values;
        EXPECT_TRUE(sv::ReadTableRow(rows[1], kind.columns, values)) << rows[1];
      } else {
        // Named as written, and the case's table kept.
        EXPECT_TRUE(Mentions(port_->shown, "Error reading line: " + row))
            << (port_->shown.empty() ? "nothing said" : port_->shown.back());
        ASSERT_EQ(sv::TableCount, 1);
        EXPECT_EQ(sv::TableRows(1), before);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NumberPaths, EveryTableKind, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "Rate" : info.param == 1 ? "Time" : "TimeTwoTemperatures");
                         });

// Completing a generated TIME TEMP TEMP2 table value by value: each value
// lands in the next empty cell of its entry, then of the next entry, and
// no typed value is overwritten.
TEST_F(NumberPaths, GeneratedThreeColumnTableFillsEveryCellOnce) {
  Load(RateCase());
  sv::RunParameters.TEND = 40;
  DLGSENDEVENT(DialogTable[140], 1424, dlg_click);
  DialogObject& b = DialogTable[173];
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  DLGPUTINT(b, 1433, 2, dlg_current);  // TABLE TIME TEMP TEMP2
  TABLE_BUILDER_SUB(b, 1433, dlg_selchange);
  ASSERT_EQ(BuilderColumnNames[3], "TEMP2");
  qobject_cast<QAbstractButton*>(b.widget(1449))->click();  // a number of entries
  TypeAndLeave(b, 1441, "0");
  TypeAndLeave(b, 1084, "40");
  TypeAndLeave(b, 1443, "5");
  Press(b, 3);
  ASSERT_EQ(BuilderEntryCount, 5);
  for (int k = 1; k <= 5; ++k) {
    for (int c = 2; c <= 3; ++c) {
      QWidget* focus = b.window()->focusWidget();
      ASSERT_EQ(focus, b.widget(c == 2 ? 1446 : 1447)) << "entry " << k << " column " << c;
      QTest::keyClicks(focus, QString::number(100 * c + k));
      Press(b, 1459);
    }
  }
  Press(b, 1473);  // Finish Table
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(sv::Trim(BuilderCells(2, k)), std::to_string(200 + k)) << k;
    EXPECT_EQ(sv::Trim(BuilderCells(3, k)), std::to_string(300 + k)) << k;
  }
  std::string guide;
  DLGREADTEXT(b, 1470, guide);
  EXPECT_EQ(sv::Trim(guide), "Verify the table data and Accept");
}

// Typed under a decimal-comma locale (as a German desktop gives it), saved
// and run by the runner: the case holds points and runs; a value typed
// with the locale's comma is refused as the run refuses it.
TEST_F(NumberPaths, ACaseTypedUnderADecimalCommaLocaleIsSavedWithPointsAndRuns) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here (scripts/setup.sh makes one)";
  Load(RateCase());
  press::Tab(111);
  // The locale's decimal comma is no part of a setting's value: refused.
  TypeAndLeave(DialogTable[111], 1027, "1,5E-4");
  EXPECT_EQ(sv::RunParameters.TEND, 4.0);
  TypeAndLeave(DialogTable[111], 1027, "1.5E-4");
  EXPECT_EQ(sv::RunParameters.TEND, 1.5e-4);
  TypeAndLeave(DialogTable[111], 1024, "1.0E-7");
  const fs::path saved = folder_ / "typed_german.slc";
  Choose(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  std::setlocale(LC_ALL, before.c_str());
  bool tend = false;
  for (const auto& l : Lines(saved)) {
    EXPECT_EQ(l.find(",0"), std::string::npos) << l;
    if (l.rfind("TEND=", 0) == 0) {
      tend = true;
      EXPECT_EQ(l, "TEND=1.5E-04");  // the shortest text of 1.5E-4
    }
  }
  EXPECT_TRUE(tend);
  const std::string command = "cd '" + folder_.string() + "' && '" SOLVARION_RUNNER "' typed_german.slc >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const auto report = Lines(folder_ / "typed_german.res");
  bool end = false;
  for (const auto& l : report) end = end || l.find("End of Chem") != std::string::npos;
  EXPECT_TRUE(end);
}

}  // namespace

namespace {
// Where a key the user presses goes: the widget with the focus (a refusal
// may have sent it to the other field of a pair), else field ID of PAGE.
QWidget* FocusOrField(int page, int id) {
  QWidget* w = QApplication::focusWidget();
  return w ? w : DialogTable[page].widget(id);
}

// The tool bar's Analyze button as shown.
QToolButton* AnalyzeButton() {
  for (int b = 1; b <= 10; ++b)
    if (ToolbarCommand(b) == 1013)
      return qobject_cast<QToolButton*>(ToolBarWindow()->widgetForAction(ToolBarWindow()->actions()[b - 1]));
  return nullptr;
}

}  // namespace

// Every number field of every page, each text of the list typed into it key
// by key and then used without leaving the field: Enter, the tool bar's
// Analyze, Ctrl+F5, the menu's Analyze and Save as. A text the reader
// refuses whole is refused with one message naming it; nothing runs, nothing
// is saved and the value before stays: no prefix of the text ("2" of
// "2,000", "25" of "25x") is ever the value.
TEST_F(NumberPaths, ATextTheReaderRefusesIsRefusedAtEveryUseOfEveryNumberField) {
  Load(EveryFieldCase());
  const sv::RunParametersRecord loaded = sv::RunParameters;
  const bool convertDefault = sv::ConvertDefault, convertByUnit = sv::ConvertByUnit;
  const std::vector<std::string> texts = {"2,000", "1,5", "2,5E-3", "25x", "1.5-3", "1.5D-3", "1E309", ".", "310x",
                                         "1,0E-7", "1.0E-7x"};
  enum class Way { Enter, ToolBar, CtrlF5, Menu, SaveAs };
  const std::vector<std::pair<Way, const char*>> ways = {{Way::Enter, "Enter"},
                                                         {Way::ToolBar, "tool bar Analyze"},
                                                         {Way::CtrlF5, "Ctrl+F5"},
                                                         {Way::Menu, "menu Analyze"},
                                                         {Way::SaveAs, "Save as"}};
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  const fs::path saved = folder_ / "saved.slc", copy = folder_ / "numbers.tmp";
  int chosen = 0;
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    ++chosen;
    return saved.string();
  });
  int tried = 0;
  for (const PageNumberField& f : PageNumberFields()) {
    for (const std::string& text : texts) {
      double real = 0.0;
      int count = 0;
      const bool read = f.kind == NumberFieldKind::Real ? ReadFreeReal(text, real) : ReadFreeInt(text, count);
      if (read) continue;  // the values a text means are the other tests' matter
      for (const auto& [way, wayName] : ways) {
        SCOPED_TRACE("page " + std::to_string(f.page) + " field " + std::to_string(f.id) + " \"" + text + "\" " +
                     wayName);
        ShowLoadedValues(loaded, convertDefault, convertByUnit, f.page);
        press::TypeOver(DialogTable[f.page], f.id, text);
        QWidget* e = DialogTable[f.page].widget(f.id);
        ASSERT_TRUE(CaseChanged);
        port_->shown.clear();
        chosen = 0;
        switch (way) {
          case Way::Enter: QTest::keyClick(e, Qt::Key_Return); break;
          case Way::ToolBar:
            ASSERT_TRUE(analyze->isVisible() && analyze->isEnabled());
            QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
            break;
          case Way::CtrlF5: QTest::keyClick(e, Qt::Key_F5, Qt::ControlModifier); break;
          case Way::Menu: press::Menu(1013); break;
          case Way::SaveAs: press::Menu(30005); break;
        }
        apptest::SpinUntil([&] { return !port_->shown.empty() || RunBusy(); });
        apptest::Spin(5);
        const bool ran = RunBusy() || fs::exists(copy);
        if (RunBusy()) apptest::WaitForRun();
        ++tried;
        EXPECT_FALSE(ran);
        EXPECT_EQ(chosen, 0) << "Save as asked for a file";
        EXPECT_FALSE(fs::exists(saved));
        ASSERT_EQ(port_->shown.size(), 1u) << (port_->shown.empty() ? "nothing said" : port_->shown.back());
        EXPECT_NE(port_->shown[0].find("\"" + text + "\""), std::string::npos) << port_->shown[0];
        if (f.real) {
          EXPECT_EQ(sv::RunParameters.*f.real, loaded.*f.real);
        }
        if (f.count) {
          EXPECT_EQ(sv::RunParameters.*f.count, loaded.*f.count);
        }
        fs::remove(copy);
        fs::remove(saved);
      }
    }
  }
  EXPECT_GT(tried, 250);
  SetFileChooser({});
  sv::RunParameters = loaded;
  SHOW_PARAMETERS();
}

// Every number field of every page, each text of the list typed into it key
// by key and used without leaving the field (Enter, Save as) gives what
// leaving it with Tab gives: the same value, the same message (none or one
// naming the text), and Save as writes the case only when nothing was said.
// A blank, a Fortran spelling or -0 is never judged otherwise because the
// field was not left.
TEST_F(NumberPaths, EveryUseOfAFieldJudgesItsTextAsLeavingItDoes) {
  Load(EveryFieldCase());
  const sv::RunParametersRecord loaded = sv::RunParameters;
  const bool convertDefault = sv::ConvertDefault, convertByUnit = sv::ConvertByUnit;
  const std::vector<std::string> texts = {"1.5-3", "1.5D-3", "-0", "  ", "", " 25 ", "2,000", "1E309"};
  enum class Way { Tab, Enter, SaveAs };
  const fs::path saved = folder_ / "used.slc";
  int chosen = 0;
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    ++chosen;
    return saved.string();
  });
  struct Outcome {
    double real = 0.0;
    int count = 0;
    bool firstAuto = false, maxInfinite = false;
    std::vector<std::string> said;
  };
  int compared = 0;
  for (const PageNumberField& f : PageNumberFields()) {
    for (const std::string& text : texts) {
      const auto first = text.find_first_not_of(' ');
      const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
      const std::string named = trimmed.empty() ? std::string() : "\"" + trimmed + "\"";
      auto use = [&](Way way) {
        Outcome o;
        ShowLoadedValues(loaded, convertDefault, convertByUnit, f.page);
        press::TypeOver(DialogTable[f.page], f.id, text);
        QWidget* e = DialogTable[f.page].widget(f.id);
        port_->shown.clear();
        chosen = 0;
        fs::remove(saved);
        switch (way) {
          case Way::Tab: QTest::keyClick(e, Qt::Key_Tab); break;
          case Way::Enter: QTest::keyClick(e, Qt::Key_Return); break;
          case Way::SaveAs: press::Menu(30005); break;
        }
        if (way == Way::SaveAs) {
          // Written when nothing was said, never when the text was refused
          // (named); a notice of a value moved (a final time before the end
          // of the irradiation) saves the value it says.
          EXPECT_EQ(fs::exists(saved), chosen == 1);
          if (port_->shown.empty()) {
            EXPECT_EQ(chosen, 1);
          }
          if (!named.empty() && Mentions(port_->shown, named)) {
            EXPECT_EQ(chosen, 0);
          }
        }
        if (f.real) o.real = sv::RunParameters.*f.real;
        if (f.count) o.count = sv::RunParameters.*f.count;
        o.firstAuto = sv::FirstStepAuto;
        o.maxInfinite = sv::MaxStepInfinite;
        o.said = port_->shown;
        return o;
      };
      SCOPED_TRACE("page " + std::to_string(f.page) + " field " + std::to_string(f.id) + " \"" + text + "\"");
      const Outcome left = use(Way::Tab);
      EXPECT_LE(left.said.size(), 1u);
      // A text refused is named (a notice of a value moved aside).
      if (!left.said.empty() && !named.empty() && left.said[0].rfind("Final time has been", 0) == std::string::npos) {
        EXPECT_NE(left.said[0].find(named), std::string::npos) << left.said[0];
      }
      for (Way way : {Way::Enter, Way::SaveAs}) {
        SCOPED_TRACE(way == Way::Enter ? "Enter" : "Save as");
        const Outcome used = use(way);
        ++compared;
        EXPECT_EQ(used.real, left.real);
        EXPECT_EQ(std::signbit(used.real), std::signbit(left.real));
        EXPECT_EQ(used.count, left.count);
        EXPECT_EQ(used.firstAuto, left.firstAuto);
        EXPECT_EQ(used.maxInfinite, left.maxInfinite);
        EXPECT_EQ(used.said, left.said);
      }
    }
  }
  EXPECT_GT(compared, 250);
  SetFileChooser({});
  CaseChanged = false;
  sv::RunParameters = loaded;
  SHOW_PARAMETERS();
}

// A text the reader takes, typed and used by the tool bar's Analyze or
// Ctrl+F5 without leaving the field: the case the run reads holds the
// value of the whole text (a Fortran spelling, blanks around a count).
TEST_F(NumberPaths, AnalyzeWithoutLeavingRunsTheValueOfTheWholeText) {
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  const struct {
    int page, id;
    const char* text;
    const char* key;
    double value;
  } uses[] = {
      {111, 1027, "1.5D2", "TEND=", 150.0},
      {117, 1067, " 25 ", "PRINTS=", 25.0},
      {106, 1054, "3", "NRR=", 3.0},
  };
  for (bool toolBar : {true, false}) {
    for (const auto& u : uses) {
      SCOPED_TRACE(std::string(u.text) + (toolBar ? " tool bar Analyze" : " Ctrl+F5"));
      Load(EveryFieldCase());
      const fs::path copy = folder_ / "numbers.tmp";
      fs::remove(copy);
      press::Tab(u.page);
      press::TypeOver(DialogTable[u.page], u.id, u.text);
      QWidget* e = DialogTable[u.page].widget(u.id);
      if (toolBar) {
        ASSERT_TRUE(analyze->isVisible() && analyze->isEnabled());
        QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
      } else {
        QTest::keyClick(e, Qt::Key_F5, Qt::ControlModifier);
      }
      apptest::SpinUntil([&] { return RunBusy() || fs::exists(copy) || !port_->shown.empty(); });
      ASSERT_TRUE(RunBusy() || fs::exists(copy)) << (port_->shown.empty() ? "nothing said" : port_->shown.back());
      ASSERT_TRUE(apptest::WaitForRun());
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
      std::string line;
      for (const auto& l : Lines(copy))
        if (l.rfind(u.key, 0) == 0) line = l;
      ASSERT_FALSE(line.empty()) << u.key;
      double v = 0.0;
      ASSERT_TRUE(sv::ReadNumberText(line.substr(std::string(u.key).size()), v)) << line;
      EXPECT_EQ(v, u.value) << line;
    }
  }
  CaseChanged = false;
}

namespace {
// The value the run takes for a setting the case leaves out.
std::optional<double> RunDefault(const std::string& key) {
  static const std::map<std::string, double> defaults = {
      {"EPS", 1.0e-5}, {"FSTSTP", 0.0}, {"HMAX", 0.0},     {"TSTART", 0.0},  {"TEND", 0.0},
      {"PRINTS", 0.0}, {"RADPRS", 0.0}, {"DIG", 5.0},      {"LINELE", 72.0}, {"NRR", 0.0},
      {"TOTALDOSE", 0.0}, {"TTRAIN", 0.0}, {"RADTIME", 0.0}, {"TEMP", 298.15}, {"MAXPLOTSTEPS", 2048.0}};
  const auto d = defaults.find(key);
  return d == defaults.end() ? std::nullopt : std::optional<double>(d->second);
}

// The value of setting KEY the run reads from the case FILE, when the run
// takes the line; none when the line is missing (DEFAULTED set) or refused.
std::optional<double> RunReads(const fs::path& file, const std::string& key, bool& defaulted) {
  defaulted = false;
  for (const std::string& l : Lines(file)) {
    if (l.rfind(key + "=", 0) != 0) continue;
    const std::string value = sv::COMPRESS(l.substr(key.size() + 1, l.find('!') - key.size() - 1));
    double v = 0.0;
    if (sv::CheckSettingValue(key, value) || !sv::ReadNumberText(value, v)) return std::nullopt;
    return v;
  }
  defaulted = true;
  return RunDefault(key);
}
}  // namespace

// Every number field of every page × a list of texts × every way of using
// the text (leaving the field, then Save as; the tool bar's Analyze, Ctrl+F5
// and Save as without leaving it): the case the run reads holds the value of
// the whole text and the run takes it, the case whole, or nothing runs and
// nothing is saved and the text is refused with a message naming it (when
// left, the value before is the one saved). A value the run refuses for its
// sign or size (a temperature of 0), with another value (no pulses for a
// dose) or for want of a number (a blank final time) is never taken as
// another (the default, a time moved).
// One test per field: each runs its texts by every way (some 48 uses).
class EveryPageNumberField : public NumberPaths, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryPageNumberField, EveryTextIsTheValueTheRunReadsOrRefusedWhereTyped) {
  Load(EveryFieldCase());
  const sv::RunParametersRecord loaded = sv::RunParameters;
  const bool convertDefault = sv::ConvertDefault, convertByUnit = sv::ConvertByUnit;
  const std::vector<std::string> texts = {"0",   "-0",  "1E-400", "2,000", "1,5", "2,5E-3", "25x", "1.5-3",
                                          "1.5D-3", ".", "",      "   ",   "1E309"};
  enum class Way { LeaveThenSave, ToolBar, CtrlF5, SaveAs };
  const std::vector<std::pair<Way, const char*>> ways = {{Way::LeaveThenSave, "left, then Save as"},
                                                         {Way::ToolBar, "tool bar Analyze"},
                                                         {Way::CtrlF5, "Ctrl+F5"},
                                                         {Way::SaveAs, "Save as"}};
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  // The run's copy is named after the case, which Save as renames.
  const fs::path saved = folder_ / "saved.slc", copy = folder_ / "numbers.tmp", savedCopy = folder_ / "saved.tmp";
  int chosen = 0;
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    ++chosen;
    return saved.string();
  });
  {
    const PageNumberField& f = PageNumberFields().at(GetParam());
    const std::string key = f.key;
    const double before = f.real ? loaded.*f.real : loaded.*f.count;
    for (const std::string& text : texts) {
      const std::string trimmed = sv::Trim(text.substr(std::min(text.find_first_not_of(' '), text.size())));
      double meant = 0.0;
      int count = 0;
      const bool read = f.real ? ReadFreeReal(trimmed, meant) : ReadFreeInt(trimmed, count);
      if (f.count) meant = count;
      for (const auto& [way, wayName] : ways) {
        SCOPED_TRACE("page " + std::to_string(f.page) + " field " + std::to_string(f.id) + " \"" + text + "\" " +
                     wayName);
        ShowLoadedValues(loaded, convertDefault, convertByUnit, f.page);
        for (const fs::path& p : {copy, saved, savedCopy}) fs::remove(p);
        press::TypeOver(DialogTable[f.page], f.id, text);
        QWidget* e = DialogTable[f.page].widget(f.id);
        port_->shown.clear();
        chosen = 0;
        std::vector<std::string> whenLeft;
        switch (way) {
          case Way::LeaveThenSave:
            QTest::keyClick(e, Qt::Key_Tab);
            apptest::Spin(5);
            whenLeft = port_->shown;
            port_->shown.clear();
            press::Menu(30005);
            break;
          case Way::ToolBar:
            ASSERT_TRUE(analyze->isVisible() && analyze->isEnabled());
            QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
            break;
          case Way::CtrlF5: QTest::keyClick(e, Qt::Key_F5, Qt::ControlModifier); break;
          case Way::SaveAs: press::Menu(30005); break;
        }
        apptest::SpinUntil([&] { return !port_->shown.empty() || RunBusy() || fs::exists(saved); });
        const bool ran = RunBusy() || fs::exists(copy) || fs::exists(savedCopy);
        if (RunBusy()) {
          ASSERT_TRUE(apptest::WaitForRun());
        }
        apptest::Spin(5);
        const bool analyzed = way == Way::ToolBar || way == Way::CtrlF5;
        const fs::path used = !analyzed ? saved : fs::exists(savedCopy) ? savedCopy : copy;
        const bool refused = analyzed ? !ran : chosen == 0;
        const std::vector<std::string>& said = way == Way::LeaveThenSave ? whenLeft : port_->shown;
        const bool named = !trimmed.empty() && Mentions(said, "\"" + trimmed + "\"");
        if (refused) {
          // Nothing runs and nothing is saved; the text is named, or the
          // page it stands on says what of its values does not fit.
          EXPECT_FALSE(fs::exists(used));
          EXPECT_FALSE(said.empty());
          if (!trimmed.empty() && !named) {
            int shown = 0;
            DLGREADINT(MainDialog(), 1011, shown, dlg_current);
            EXPECT_EQ(shown, TabOf(f.page)) << (said.empty() ? "nothing said" : said.front());
          }
          continue;
        }
        ASSERT_TRUE(fs::exists(used)) << (port_->shown.empty() ? "nothing said" : port_->shown.back()) << " end "
                                      << static_cast<int>(LastRun.end);
        bool defaulted = false;
        const std::optional<double> runs = RunReads(used, key, defaulted);
        ASSERT_TRUE(runs.has_value()) << key << " is refused by the run or has no default";
        // The case written is taken whole by the run: no value of it refused
        // with another (a dose without pulses, prints in a run of no time).
        if (!analyzed) {
          const sv::CaseRefusal verdict = sv::CheckCaseFile(used.string());
          EXPECT_FALSE(verdict) << verdict.text();
        }
        // A blank field holds no number: the value before stays, unless the
        // field gives a blank its own meaning (a step left to the solver, no
        // temperature, the factor or plot steps kept, no prints).
        if (trimmed.empty() && (f.real ? f.id != 1025 && f.id != 1026 && f.id != 1066 && f.id != 1069
                                       : f.id == 1054)) {
          EXPECT_EQ(*runs, before) << key << " blank";
        }
        // A final time before the end of the irradiation is moved to it, and
        // says so.
        if (Mentions(said, "Final time has been")) continue;
        if (named) {
          // Refused when left: the value before is the one saved (a repair
          // shows and saves the value it names).
          if (*runs != before) {
            EXPECT_EQ(*runs, f.real ? sv::RunParameters.*f.real : sv::RunParameters.*f.count);
          }
          continue;
        }
        if (trimmed.empty()) continue;  // a blank field: the field's own meaning, a value the run takes
        // Nothing said: a value the run would refuse with another is refused
        // where typed, never left for the run to stop at.
        EXPECT_TRUE(said.empty()) << said.front();
        ASSERT_TRUE(read) << "a text that does not read is taken";
        EXPECT_EQ(*runs, meant) << key << (defaulted ? " left out" : "");
      }
    }
  }
  SetFileChooser({});
  CaseChanged = false;
  sv::RunParameters = loaded;
  SHOW_PARAMETERS();
}

INSTANTIATE_TEST_SUITE_P(NumberPaths, EveryPageNumberField, ::testing::Range<std::size_t>(0, PageNumberFields().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           const PageNumberField& f = PageNumberFields().at(info.param);
                           return "Page" + std::to_string(f.page) + "Field" + std::to_string(f.id);
                         });

namespace {
// A click on tab TAB (from 1) of the main window's tab bar; the tab shown
// after it.
int ClickTab(int tab) {
  auto* bar = MainDialog().widget(1011)->findChild<QTabBar*>();
  if (!bar) return 0;
  const QRect r = bar->tabRect(tab - 1);
  if (bar->rect().contains(r)) QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
  else bar->setCurrentIndex(tab - 1);
  apptest::Spin(20);
  return ShownTab();
}

// A case without irradiation whose final time may meet its start.
std::string NoIrradiationCase(int prints) {
  return "$IDENTIFICATION\nNo irradiation\n$CHEMICAL REACTIONS\nRE1: A = B; A=1.0\n$CONCENTRATIONS\nCON(A)=1.0\n"
         "$INTEGRATION\nTEND=4\n$OUTPUTCONTROL\nPRINTS=" +
         std::to_string(prints) + "\n$END DATA\n";
}
}  // namespace

// A value that the run refuses together with another (a dose without
// pulses, more irradiation prints than prints, a final time at the start
// with prints or an irradiation beyond it) is told when its field is left,
// in the run's words and naming the text, and kept: the user goes on to the
// other value. Until then the page is not left, and Analyze, Ctrl+F5 and
// Save as do nothing but say why. The next value typed makes a pair the run
// takes: it is saved, and the run takes the saved case. A final time at the
// start with neither prints nor an irradiation is a run of no time, taken.
TEST_F(NumberPaths, APairTheRunRefusesIsToldWhereTypedAndNeitherRunNorSaved) {
  const struct {
    std::string caseText;
    int page, id;
    const char* text;
    const char* message;  // blank: the pair is one the run takes
    int fixPage, fixId;
    const char* fix;
    const char* commandMessage = nullptr;  // what the commands say, when the page's own check says it first
  } pairs[] = {
      {EveryFieldCase(), 106, 1053, "0", "BOTH TOTALDOSE AND RADTIME MUST BE > 0", 106, 1053, "5"},
      {EveryFieldCase(), 106, 1054, "0", "IRRADIATION DATA FOUND BUT NO PULSES DEFINED", 106, 1054, "4"},
      {EveryFieldCase(), 106, 1034, "0", "TTRAIN MUST BE SPECIFIED WHEN NRR > 1 IS SET", 106, 1034, "20",
       "Time of final Radiation must be > 0.0"},
      {EveryFieldCase(), 111, 1027, "0", "END OF IRRADIATION IS BEYOND TEND", 111, 1027, "50"},
      {EveryFieldCase(), 117, 1067, "0", "RADPRS MUST NOT EXCEED PRINTS", 117, 1064, "0"},
      {EveryFieldCase(), 117, 1064, "15", "RADPRS MUST NOT EXCEED PRINTS", 117, 1064, "2"},
      {EveryFieldCase(), 111, 1027, "-0", "END OF IRRADIATION IS BEYOND TEND", 111, 1027, "50"},
      {NoIrradiationCase(4), 111, 1027, "0", "TEND = TSTART BUT PRINTS > 0", 111, 1027, "2"},
      {NoIrradiationCase(0), 111, 1027, "0", "", 0, 0, "", nullptr},
  };
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  const fs::path saved = folder_ / "pair.slc", copy = folder_ / "numbers.tmp";
  int chosen = 0;
  auto saveAs = [&] {
    // A load answers the file dialog with its case: Save as is answered anew.
    SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
      ++chosen;
      return saved.string();
    });
    chosen = 0;
    fs::remove(saved);
    port_->shown.clear();
    press::Menu(30005);
    apptest::SpinUntil([&] { return !port_->shown.empty() || fs::exists(saved); });
    apptest::Spin(5);
    return chosen == 1 && fs::exists(saved);
  };
  for (const auto& p : pairs) {
    const std::string told = p.commandMessage ? p.commandMessage : p.message;
    SCOPED_TRACE("page " + std::to_string(p.page) + " field " + std::to_string(p.id) + " \"" + p.text + "\"");
    Load(p.caseText);
    press::Tab(p.page);
    TypeAndLeave(DialogTable[p.page], p.id, p.text);
    if (std::string(p.message).empty()) {
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
      ASSERT_TRUE(saveAs()) << (port_->shown.empty() ? "nothing said" : port_->shown.front());
      const sv::CaseRefusal verdict = sv::CheckCaseFile(saved.string());
      EXPECT_FALSE(verdict) << verdict.text();
      continue;
    }
    // Told at once, the text named; the value kept in the field.
    ASSERT_EQ(port_->shown.size(), 1u);
    EXPECT_EQ(port_->shown[0].rfind(p.message, 0), 0u) << port_->shown[0];
    EXPECT_NE(port_->shown[0].find("\"" + std::string(p.text) + "\""), std::string::npos) << port_->shown[0];
    std::string shown;
    DLGREADTEXT(DialogTable[p.page], p.id, shown);
    double typed = 0.0, held = -1.0;
    ASSERT_TRUE(ReadFreeReal(p.text, typed));
    EXPECT_TRUE(ReadFreeReal(shown, held) && held == typed) << shown;
    // The page stays in front; nothing runs, nothing is saved.
    port_->shown.clear();
    EXPECT_EQ(ClickTab(2), TabOf(p.page));
    EXPECT_FALSE(port_->shown.empty());
    // Every press says why, the tool bar's again after Ctrl+F5.
    for (int use = 0; use < 3; ++use) {
      port_->shown.clear();
      fs::remove(copy);
      if (use != 1) QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
      else QTest::keyClick(FocusOrField(p.page, p.id), Qt::Key_F5, Qt::ControlModifier);
      apptest::SpinUntil([&] { return !port_->shown.empty() || RunBusy(); });
      const bool ran = RunBusy() || fs::exists(copy);
      if (RunBusy()) apptest::WaitForRun();
      EXPECT_FALSE(ran) << (use != 1 ? "tool bar Analyze" : "Ctrl+F5");
      ASSERT_FALSE(port_->shown.empty()) << (use != 1 ? "tool bar Analyze" : "Ctrl+F5");
      EXPECT_NE(port_->shown.front().find(told), std::string::npos) << port_->shown.front();
      EXPECT_EQ(ShownTab(), TabOf(p.page));
    }
    EXPECT_FALSE(saveAs());
    EXPECT_EQ(chosen, 0) << "Save as asked for a file";
    ASSERT_FALSE(port_->shown.empty());
    EXPECT_NE(port_->shown.front().find(told), std::string::npos) << port_->shown.front();
    // The other value mends the pair: nothing said, the page left, the case
    // saved as the run takes it.
    if (ShownTab() != TabOf(p.fixPage)) press::Tab(p.fixPage);
    port_->shown.clear();
    TypeAndLeave(DialogTable[p.fixPage], p.fixId, p.fix);
    EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
    EXPECT_TRUE(saveAs()) << (port_->shown.empty() ? "nothing said" : port_->shown.front()) << " chosen " << chosen;
    const sv::CaseRefusal verdict = sv::CheckCaseFile(saved.string());
    EXPECT_FALSE(verdict) << verdict.text();
    EXPECT_EQ(ClickTab(2), 2);
  }
  SetFileChooser({});
  CaseChanged = false;
}

// Each spelling typed into each column of entry 2 of the Table Editor and
// entered: every column reads it alike, by the one reader of a cell (a
// decimal comma is a point, the first column too); a text that is no number
// is refused naming it, and the entry keeps what it held.
TEST_F(NumberPaths, EveryColumnOfATableEditorEntryReadsAlike) {
  for (const int column : {1, 2}) {
    const int field = column == 1 ? 1455 : 1446;
    for (const auto& s : numbertest::Spellings()) {
      SCOPED_TRACE("column " + std::to_string(column) + " \"" + s.text + "\"");
      Load(RateCase());
      DialogObject& b = EditTheRateTableAtEntry2();
      ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::TableBuilder));
      const std::string before = sv::Trim(BuilderCells(column, 2));
      port_->shown.clear();
      TypeAndLeave(b, field, s.text);
      Press(b, 1459);
      std::string entry;
      DLGREADTEXT(b, 1457, entry);
      if (s.read && !(column == 2 && s.text.empty())) {
        // Taken as typed, nothing said, and on to entry 3.
        EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
        EXPECT_EQ(sv::Trim(BuilderCells(column, 2)), s.text);
        EXPECT_EQ(sv::Trim(entry), "3");
      } else if (!s.text.empty()) {
        // Refused, the text named; the entry keeps its value and stays.
        ASSERT_EQ(port_->shown.size(), 1u);
        EXPECT_NE(port_->shown[0].find(s.text), std::string::npos) << port_->shown[0];
        EXPECT_EQ(sv::Trim(BuilderCells(column, 2)), before);
        EXPECT_EQ(sv::Trim(entry), "2");
      } else if (column == 1) {
        // An empty first value is no entry.
        ASSERT_EQ(port_->shown.size(), 1u);
        EXPECT_EQ(port_->shown[0], "TEMP must be a positive real number");
      }
      TABLE_BUILDER_SUB(b, 2, dlg_click);
    }
  }
  // A decimal comma in the first column, accepted: the row the run reads.
  Load(RateCase());
  DialogObject& b = EditTheRateTableAtEntry2();
  TypeAndLeave(b, 1455, "290,5");
  Press(b, 1459);
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  port_->answers = {'Y'};
  Press(b, 1);
  ASSERT_FALSE(sv::LibrarianShown(sv::Librarian::TableBuilder));
  std::vector<double> v;
  ASSERT_TRUE(sv::ReadTableRow(sv::TableRows(sv::TableCount).at(1), 2, v));
  EXPECT_EQ(v[0], 290.5);
}

// The relative accuracy of a case (written "EPS = 1.0E-9 ! tight", or in a
// Fortran spelling) is kept whatever text that is no number is typed over
// it and however the text is used: refused and named, never the default;
// the case saved after holds its line as written.
TEST_F(NumberPaths, ATextThatIsNoNumberNeverSetsTheAccuracyToTheDefault) {
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  const fs::path saved = folder_ / "accuracy.slc", copy = folder_ / "numbers.tmp";
  for (const std::string line : {"EPS = 1.0E-9 ! tight", "eps = 1.0D-9"}) {
    std::string text = RateCase();
    text.replace(text.find("EPS=1.0E-8"), 10, line);
    for (const std::string typed : {"1,0E-7", "1.0E-7x", "abc", "1.5 2"}) {
      for (const char* way : {"Tab", "Ctrl+F5", "tool bar Analyze", "Save as"}) {
        SCOPED_TRACE(line + " | \"" + typed + "\" | " + way);
        Load(text);
        ASSERT_EQ(sv::RunParameters.EPS, 1.0e-9);
        press::Tab(111);
        press::TypeOver(DialogTable[111], 1024, typed);
        QWidget* e = DialogTable[111].widget(1024);
        port_->shown.clear();
        fs::remove(saved);
        fs::remove(copy);
        int chosen = 0;
        SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
          ++chosen;
          return saved.string();
        });
        const std::string w = way;
        if (w == "Tab") QTest::keyClick(e, Qt::Key_Tab);
        else if (w == "Ctrl+F5") QTest::keyClick(e, Qt::Key_F5, Qt::ControlModifier);
        else if (w == "Save as") press::Menu(30005);
        else QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
        apptest::SpinUntil([&] { return !port_->shown.empty() || RunBusy(); });
        const bool ran = RunBusy() || fs::exists(copy);
        if (RunBusy()) apptest::WaitForRun();
        EXPECT_FALSE(ran);
        EXPECT_EQ(chosen, 0);
        ASSERT_EQ(port_->shown.size(), 1u);
        EXPECT_NE(port_->shown[0].find("\"" + typed + "\""), std::string::npos) << port_->shown[0];
        EXPECT_EQ(port_->shown[0].find("default"), std::string::npos) << port_->shown[0];
        EXPECT_EQ(sv::RunParameters.EPS, 1.0e-9);
        std::string field;
        DLGREADTEXT(DialogTable[111], 1024, field);
        EXPECT_EQ(sv::Trim(field), "1.00000E-09");
        // Saved now, the case keeps its line as written.
        port_->shown.clear();
        press::Menu(30005);
        ASSERT_TRUE(fs::exists(saved)) << (port_->shown.empty() ? "nothing said" : port_->shown.front());
        const auto lines = Lines(saved);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
        SetFileChooser({});
      }
    }
  }
}

// A setting's line the window cannot read ("TOTALDOSE = 2,5") gives the
// case no value: Save as writes it back where it stood and refuses nothing;
// Analyze and the page's own check name the line, not the dose and pulses
// the missing value would make; a final time missing so is never moved. A
// value typed into the field replaces the line: the case saved then holds
// one line of the setting, and the runner takes it.
TEST_F(NumberPaths, ALineTheWindowCannotReadGivesNoValueAndBlocksNoSave) {
  QToolButton* analyze = AnalyzeButton();
  ASSERT_NE(analyze, nullptr);
  const fs::path saved = folder_ / "unread.slc", copy = folder_ / "numbers.tmp";
  const auto said = [&] {
    std::string t;
    for (const auto& l : port_->shown) t += "[" + l + "]";
    for (const auto& l : port_->asked) t += "[asked: " + l + "]";
    return t;
  };
  const auto saveAs = [&] {
    // A load answers the file dialog with its case: Save as is answered anew.
    SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
      return saved.string();
    });
    fs::remove(saved);
    port_->shown.clear();
    press::Menu(30005);
    apptest::SpinUntil([&] { return !port_->shown.empty() || fs::exists(saved); });
    return fs::exists(saved);
  };
  const auto count = [&](const std::string& key) {
    int n = 0;
    for (const auto& l : Lines(saved)) n += sv::CAPS_COPY(sv::COMPRESS(l)).rfind(key + "=", 0) == 0;
    return n;
  };
  struct Unread {
    std::string from, to;  // the line of EveryFieldCase and the one put in its place
    int page, field;
    const char* key;
    const char* fix;
  };
  for (const Unread& u : std::vector<Unread>{{"TOTALDOSE=20", "TOTALDOSE = 2,5 ! the dose", 106, 1053, "TOTALDOSE", "5"},
                                            {"TEND=100", "TEND = 1,5E2", 111, 1027, "TEND", "150"},
                                            {"TTRAIN=10", "TTRAIN = 1O", 106, 1034, "TTRAIN", "10"}}) {
    SCOPED_TRACE(u.to);
    std::string text = EveryFieldCase();
    text.replace(text.find(u.from), u.from.size(), u.to);
    LoadAny(text);
    ASSERT_FALSE(sv::CaseLoaded);
    // No value: the field shows none of the line.
    std::string shown;
    DLGREADTEXT(DialogTable[u.page], u.field, shown);
    EXPECT_EQ(shown.find("2,5"), std::string::npos);
    // Other work (the prints) is saved: Save as writes the case, the line
    // where it stood, nothing said.
    press::Tab(117);
    TypeAndLeave(DialogTable[117], 1067, "12");
    ASSERT_TRUE(port_->shown.empty()) << said();
    ASSERT_TRUE(saveAs()) << said();
    EXPECT_TRUE(port_->shown.empty()) << said();
    const auto lines = Lines(saved);
    EXPECT_NE(std::find(lines.begin(), lines.end(), u.to), lines.end());
    EXPECT_EQ(count(u.key), 1);
    EXPECT_EQ(count("PRINTS"), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PRINTS=12"), lines.end());
    // Analyze, and the page left: the line named, nothing run, no time moved.
    for (int use = 0; use < 2; ++use) {
      port_->shown.clear();
      fs::remove(copy);
      if (use == 0) {
        QTest::mouseClick(analyze, Qt::LeftButton, Qt::NoModifier, analyze->rect().center());
      } else {
        if (ShownTab() != TabOf(u.page)) press::Tab(u.page);
        port_->shown.clear();
        EXPECT_EQ(ClickTab(2), TabOf(u.page));
      }
      apptest::SpinUntil([&] { return !port_->shown.empty() || RunBusy(); });
      const bool ran = RunBusy() || fs::exists(copy);
      if (RunBusy()) apptest::WaitForRun();
      EXPECT_FALSE(ran);
      ASSERT_FALSE(port_->shown.empty());
      EXPECT_NE(said().find(sv::Trim(u.to.substr(0, u.to.find('!')))), std::string::npos)
          << said();
      for (const char* other : {"BOTH TOTALDOSE", "END OF IRRADIATION", "Final time has been", "TTRAIN MUST BE",
                                "Time of final Radiation"})
        EXPECT_EQ(said().find(other), std::string::npos) << said();
    }
    if (std::string(u.key) == "TEND") {
      EXPECT_EQ(sv::RunParameters.TEND, 0.0);
    }
    // The value typed replaces the line.
    if (ShownTab() != TabOf(u.page)) press::Tab(u.page);
    port_->shown.clear();
    TypeAndLeave(DialogTable[u.page], u.field, u.fix);
    EXPECT_TRUE(port_->shown.empty()) << said();
    ASSERT_TRUE(saveAs()) << said();
    EXPECT_EQ(count(u.key), 1);
    const auto after = Lines(saved);
    EXPECT_EQ(std::find(after.begin(), after.end(), u.to), after.end());
    const sv::CaseRefusal verdict = sv::CheckCaseFile(saved.string());
    EXPECT_FALSE(verdict) << verdict.text();
  }
  SetFileChooser({});
  CaseChanged = false;
}
