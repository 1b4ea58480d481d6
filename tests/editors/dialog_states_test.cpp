// Every dialog an editor or a librarian opens keeps what the user typed in
// each of its states, pressed as a user presses it. The dialogs are found
// from the binding table, not from a list of this test: every page button
// bound to a handler that the registration code names an editor or a
// librarian ("..._EDITOR", "..._LIBRARIAN", the Table Editor's builder) is
// pressed, and whatever it opens is tried, so a dialog added later is tried
// too:
// - a refused OK with every field typed (one of them wrong): after the
//   refusal each field holds the same bytes;
// - a stop signal: one save question (Cancel keeps the program, the dialog
//   and its typing) or the end of the program, never a dialog shown again
//   and again;
// - every menu command, tool bar button and job button pressed through the
//   accessibility interface while a modal dialog is open: the case stays as
//   it is under the dialog, which keeps its typing.
#include <gtest/gtest.h>

#include <signal.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bindings/bindings.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/window/message_port.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "case/named_lists.h"
#include "case/tables/table_store.h"
#include "desktop/close_signals.h"
#include "editor_test_support.h"
#include "editors/number_fields.h"
#include "engine/base/common.h"
#include "tests/app/accessible_press.h"
#include "tests/app/program_loop.h"
#include "tests/app/window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// A line in every list an editor edits, a table, a data file.
const char* const EveryListCase =
    "$IDENTIFICATION\n every dialog\n"
    "$CHEMICAL REACTIONS\nRE1: A + B = C ; A = 1.5E3 ! first\nRE2: C = D ; A = 2.0E-2\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-3 ! start\nCON(B) = 2.0E-3\n"
    "$INTEGRATION\nTEND = 100\n"
    "$IRRADIATION\nG(A) = 2.7 ! yield\nG(B) = 0.7\nRADTIME = 1\nTOTALDOSE = 1\n"
    "$OUTPUTCONTROL\nPRINTS = 10\nPRINTONLY(A, B, C)\nDERIVATIVE(C)\nPRINTONLY_RP(KX, KY)\n"
    "$SYMBOLIC CONSTANTS\n#K1 = 1.5E3 ! one\n#K2 = 2.5\n"
    "$REFRESHABLE PARAMETERS\n<KX = 2*A\n<KY = 3\n"
    "$EXCHANGE EQUATIONS\nD(X)/DT = -0.01*X ! out\n"
    "$GRAPHICS\nPE1: A*1E3\nPE2: C*1E3\nDF1: \"everything.csv\"\nPLOT(TIME; PE1, PE2)\nSSD(DF1,PE1)\n"
    "$MISCELLANEOUS\nMAXCON(C, D)\nHCV(A)=4.0\n"
    "$ISOTOPES\nNR1: Co60 = Ni60; K=4.17E-9,DB=0.31 ! cobalt\nACTIVITY(Co60) = 1.0E3\nGB(A) = 2.6\n"
    "$TABULAR\nTABLE TIME TEMP\n0 300\n100 310\n"
    "$ENDDATA\n";

// The handlers the registration code names editors and librarians.
bool EditorRoutine(const std::string& name) {
  return name.find("EDITOR") != std::string::npos || name.find("LIBRARIAN") != std::string::npos ||
         name.find("BUILDER") != std::string::npos;
}

bool IsPage(int templateId) {
  return std::find(PageTemplates.begin(), PageTemplates.end(), templateId) != PageTemplates.end();
}

// A page button and the handler it is bound to.
struct Opener {
  int page = 0, button = 0;
  std::string routine;
};

// Every page control bound to an editor or a librarian for its own event
// (a push button's click; what is no push button is passed over when tried).
std::vector<Opener> EditorOpeners() {
  std::vector<Opener> out;
  for (const BoundControl& c : BoundControls()) {
    if (!IsPage(c.templateId) || c.kind != 0 || c.id == c.templateId || !EditorRoutine(c.routine)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const Opener& o) { return o.page == c.templateId && o.button == c.id; }))
      continue;
    out.push_back({c.templateId, c.id, c.routine});
  }
  return out;
}

void PrintTo(const Opener& o, std::ostream* out) { *out << o.routine << " " << o.page << "/" << o.button; }

std::string OpenerName(const ::testing::TestParamInfo<Opener>& i) {
  return i.param.routine + "_" + std::to_string(i.param.page) + "_" + std::to_string(i.param.button);
}

// What the case holds, to see that nothing changed it.
std::vector<std::string> CaseNow() {
  std::vector<std::string> all = {sv::Trim(CaseName)};
  for (int l = 0; l <= static_cast<int>(sv::CaseList::PlotCommands); ++l) {
    const auto part = sv::CaseListLines(static_cast<sv::CaseList>(l));
    all.insert(all.end(), part.begin(), part.end());
  }
  const auto nr = sv::NuclearReactionRows();
  all.insert(all.end(), nr.begin(), nr.end());
  for (const auto& e : sv::SymbolEntries()) all.push_back(e.name + "=" + std::to_string(e.value));
  for (const auto& e : sv::RefreshableEntries()) all.push_back(e.name + "=" + e.expression);
  for (int t = 1; t <= sv::TableCount; ++t) all.push_back(sv::TableHeader(t));
  for (int s = 1; s <= sv::RunParameters.ChemicalSpeciesCount; ++s)
    for (int t = 1; t <= 4; ++t) all.push_back(std::to_string(sv::IsotopeYield(t, s).Index));
  return all;
}

// ---- The fields of a dialog, as the user sees and types them ----

// The controls the user can type into or tick: shown, enabled, not read only.
std::vector<int> TypableFields(DialogObject& d) {
  std::vector<int> out;
  for (const ControlRecord& r : d.controls) {
    QWidget* w = d.widget(r.id);
    if (!w || !w->isVisible() || !w->isEnabled()) continue;
    if (r.cls == ControlClass::Edit && !r.readOnly) out.push_back(r.id);
    if (r.cls == ControlClass::ComboBox || r.cls == ControlClass::CheckBox) out.push_back(r.id);
  }
  return out;
}

// What field ID shows: its text, or "1"/"0" for a check box.
std::string Shows(DialogObject& d, int id) {
  QWidget* w = d.widget(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? "1" : "0";
  return "?";
}

std::map<int, std::string> Showing(DialogObject& d, const std::vector<int>& fields) {
  std::map<int, std::string> out;
  for (int id : fields) out[id] = Shows(d, id);
  return out;
}

// Types TEXT over field ID key by key (a check box is clicked instead).
void TypeInto(DialogObject& d, int id, const std::string& text) {
  QWidget* w = d.widget(id);
  if (auto* b = qobject_cast<QCheckBox*>(w)) {
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
    return;
  }
  QWidget* target = w;
  if (auto* c = qobject_cast<QComboBox*>(w)) target = c->lineEdit();
  if (!target) return;
  target->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(target)) e->selectAll();
  if (auto* p = qobject_cast<QPlainTextEdit*>(target)) p->selectAll();
  QTest::keyClick(target, Qt::Key_Delete);
  QTest::keyClicks(target, QString::fromLatin1(text.c_str()));
}

bool IsMultiline(DialogObject& d, int id) { return qobject_cast<QPlainTextEdit*>(d.widget(id)) != nullptr; }

// The text typed into a field the dialog opened with: a number as another
// number (the stored one must not come back), any other text as it stood,
// a blank field a number (a number field then holds one).
std::string Typed(const std::string& opened) {
  const std::string t = sv::Trim(opened);
  if (t.empty()) return "1.5E-3";
  if (RunReadsNumber(t)) return t + "1";
  return t;
}

// A text no number field takes, and no line holds: a decimal comma; for a
// text of several lines, a line longer than a case line.
std::string Wrong(DialogObject& d, int id) { return IsMultiline(d, id) ? std::string(1100, 'x') : "2,75"; }

// Presses the dialog's button ID with the mouse (Cancel: Escape when it is
// not shown).
void PressButton(DialogObject& d, int id) {
  QWidget* b = d.widget(id);
  if (b && b->isVisible() && b->isEnabled()) {
    QTest::mouseClick(b, Qt::LeftButton);
    return;
  }
  if (id == 2 && d.window()) QTest::keyClick(d.window(), Qt::Key_Escape);
}

// A button pressed through the accessibility interface, which clicks it a
// moment later (animated): the click is waited for.
void PressAccessibly(QWidget* button) {
  press::AccessibleButton(button);
  auto* b = qobject_cast<QAbstractButton*>(button);
  apptest::SpinUntil([b] { return !b || !b->isDown(); }, 5000);
  apptest::Spin(5);
}

// ---- Opening a dialog as the user does ----

// Calls ON from the event loop for every dialog window that shows anew (a
// modal one while it is up; an editor shown again after a refusal is a new
// window).
class DialogWatch {
 public:
  explicit DialogWatch(std::function<void(DialogObject&)> on) : on_(std::move(on)) {
    // A window hidden since (a librarian a case took along) shows anew.
    for (auto& [id, obj] : DialogTable.all())
      if (QWidget* w = obj->window(); w && !w->isVisible()) w->setProperty("watched", false);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }
  void poll() {
    for (auto& [id, obj] : DialogTable.all()) {
      if (id == 101 || id == 108 || id == 124 || IsPage(id)) continue;
      QWidget* w = obj->window();
      if (w && !w->isVisible()) w->setProperty("watched", false);  // a librarian hidden again
      if (!w || !w->isVisible() || w->property("watched").toBool()) continue;
      w->setProperty("watched", true);
      on_(*obj);
      return;
    }
  }

 private:
  std::function<void(DialogObject&)> on_;
  QTimer timer_;
};

// Makes the opener's button pressable as a user does: a click on a row of
// the page's lists (the last row first, then the ones above) until the
// button is enabled. False when no row enables it.
bool MakePressable(const Opener& o) {
  DialogObject& page = DialogTable[o.page];
  QWidget* button = page.widget(o.button);
  if (!button || !button->isVisible()) return false;
  if (button->isEnabled()) return true;
  for (const ControlRecord& r : page.controls) {
    auto* view = qobject_cast<QAbstractItemView*>(page.widget(r.id));
    if (r.cls != ControlClass::ListBox || !view || !view->isVisible() || !view->model()) continue;
    for (int row = view->model()->rowCount(); row >= 1; --row) {
      press::Row(o.page, r.id, row);
      apptest::Spin(10);
      if (button->isEnabled()) return true;
    }
  }
  return button->isEnabled();
}

bool IsPushButton(const Opener& o) {
  const ControlRecord* r = DialogTable[o.page].control(o.button);
  return r && r->cls == ControlClass::PushButton;
}

// The suite's case on disk, with the data file it names.
fs::path WriteCase(const fs::path& dir) {
  const fs::path c = dir / "every-dialog.slc";
  std::ofstream(c, std::ios::binary) << EveryListCase;
  std::error_code ec;
  fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", dir / "everything.csv",
                fs::copy_options::overwrite_existing, ec);
  // The librarians read the case itself as their library.
  edtest::ChooseFile(c);
  return c;
}

// ---- Refusals and commands: one program for the suite ----

class EditorDialogs : public ::testing::TestWithParam<Opener> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("dialogstates", saved_, dir_));
    case_ = WriteCase(dir_);
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    if (!MainWindow()) GTEST_SKIP() << "the program ended in a test before";
    if (!IsPushButton(GetParam())) GTEST_SKIP() << "no push button";
    Load();
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  void Load() {
    port_ = apptest::Record();  // every question is answered No
    CaseChanged = false;
    edtest::ChooseFile(case_);
    press::LoadCase(case_);
    edtest::ChooseFile(case_);
    press::Tab(GetParam().page);
  }
  // Presses the opener; ON is called for each dialog that shows.
  bool Open(const std::function<void(DialogObject&)>& on) {
    if (!MakePressable(GetParam())) return false;
    DialogWatch watch(on);
    press::Click(GetParam().page, GetParam().button);
    apptest::Spin(30);
    watch.poll();
    return true;
  }

  static inline fs::path dir_, case_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

// The opener shows DIALOG: which dialog it is and its fields as opened; no
// dialog when the button opens none (a Remove, a Sort).
struct Found {
  int templateId = 0;
  bool modal = false, hasOk = false, cancelShown = false;
  std::map<int, std::string> opened;
};

}  // namespace

// With every field typed and one of them wrong, OK is refused and every
// field shows the same bytes as before it: nothing is emptied, nothing
// reloaded from the stored line, the wrong text stays for mending. A dialog
// that closes on OK has taken the line (the case changed). Before, the
// Isotopes Editor emptied its dose-rate fields and boxes after a refusal,
// and its Edit, the Primary Yields Editors' and others reloaded the stored
// line over what was typed.
TEST_P(EditorDialogs, ARefusedOkKeepsEveryTypedField) {
  Found found;
  const bool pressed = Open([&](DialogObject& d) {
    if (found.templateId) return;
    QWidget* cancel = d.widget(2);
    found = {d.templateId, d.isModal(), d.control(1) != nullptr, cancel && cancel->isVisible() && cancel->isEnabled(),
             Showing(d, TypableFields(d))};
    PressButton(d, 2);
  });
  if (!pressed) GTEST_SKIP() << "no row of the case enables the button";
  if (!found.templateId || !found.hasOk) GTEST_SKIP() << "no dialog with an OK";
  // A dialog is left as the user sees it can be: the Heat Capacity Editor
  // had no Cancel to press.
  EXPECT_TRUE(found.cancelShown) << "dialog " << found.templateId << " shows no Cancel";
  DialogObject& dialog = DialogTable[found.templateId];
  std::erase_if(found.opened, [&](const auto& f) { return qobject_cast<QCheckBox*>(dialog.widget(f.first)) != nullptr; });
  if (found.opened.empty()) GTEST_SKIP() << "nothing to type into";
  int refusals = 0;
  for (const auto& [wrong, openedText] : found.opened) {
    SCOPED_TRACE("dialog " + std::to_string(found.templateId) + ", field " + std::to_string(wrong) + " wrong");
    Load();
    const std::vector<std::string> before = CaseNow();
    int shows = 0;
    std::size_t told = 0;
    std::map<int, std::string> typed;
    enum { NotPressed, Refused, Left } outcome = NotPressed;
    const auto compare = [&](DialogObject& d) {
      outcome = Refused;
      ++refusals;
      for (const auto& [id, text] : typed) EXPECT_EQ(Shows(d, id), text) << "field " << id << " after the refusal";
      // A refusal that names the wrong text leaves the keyboard focus in
      // its field, the text selected for mending.
      const std::string named = "\"" + Wrong(d, wrong) + "\"";
      if (port_->shown.size() > told && port_->shown.back().find(named) != std::string::npos) {
        QWidget* field = d.widget(wrong);
        auto* combo = qobject_cast<QComboBox*>(field);
        auto* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
        QWidget* focus = d.window()->focusWidget();
        EXPECT_TRUE(focus == field || (line && focus == line)) << "the refused field " << wrong << " has no focus";
        if (line) {
          EXPECT_EQ(line->selectedText(), line->text()) << "the refused text is not selected";
        }
      }
      PressButton(d, 2);
    };
    Open([&](DialogObject& d) {
      if (d.templateId != found.templateId) return PressButton(d, 2);  // a question of its own: left
      if (++shows > 1) return compare(d);
      // Every box ticked the other way, every field typed, one of them wrong.
      for (const ControlRecord& r : d.controls)
        if (auto* box = qobject_cast<QCheckBox*>(d.widget(r.id)); box && box->isVisible() && box->isEnabled())
          TypeInto(d, r.id, "");
      for (const auto& [id, text] : found.opened)
        if (d.widget(id) && d.widget(id)->isEnabled()) TypeInto(d, id, id == wrong ? Wrong(d, id) : Typed(text));
      typed = Showing(d, TypableFields(d));
      QWidget* ok = d.widget(1);
      if (!ok || !ok->isVisible() || !ok->isEnabled()) return PressButton(d, 2);  // no OK to refuse yet
      told = port_->shown.size();
      outcome = Left;
      PressButton(d, 1);
      // A dialog that stays open after OK has refused it in place.
      if (auto* w = dynamic_cast<DialogWindow*>(d.window()); w && w->isVisible() && !w->ending) compare(d);
    });
    if (outcome == Left && CaseNow() == before) {
      EXPECT_EQ(port_->shown.size(), told) << "the dialog refused OK and closed: what was typed is lost: "
                                            << port_->shown.back();
    }
    if (found.modal) {
      EXPECT_FALSE(QApplication::activeModalWidget()) << "the dialog is still open";
    }
    if (QWidget* w = dialog.window(); w && w->isVisible()) PressButton(dialog, 2);
  }
  // The fields of a dialog whose OK takes another thing (a list composed
  // with its own Accept) are no line to refuse.
  if (refusals == 0) GTEST_SKIP() << "OK refused no text typed: dialog " << found.templateId;
}

// Every menu item, tool bar button and job button pressed through the
// accessibility interface while the dialog is open leaves the case as it
// is and the dialog with its typing; the command is refused with a word.
// A librarian or the Table Editor (no modal dialog) closes with a case that
// goes. Before, New and Load replaced the case under an open editor, whose
// OK then wrote its line into the other case.
TEST_P(EditorDialogs, CommandsThroughTheAccessibilityInterfaceNeverChangeTheCaseUnderIt) {
  const std::vector<std::string> before = CaseNow();
  int commands = 0;
  bool tried = false;
  const bool pressed = Open([&](DialogObject& d) {
    if (tried) return PressButton(d, 2);
    tried = true;
    if (!d.isModal()) return;  // tried below, once the press returned
    for (int id : TypableFields(d))
      if (!qobject_cast<QCheckBox*>(d.widget(id))) TypeInto(d, id, Typed(Shows(d, id)));
    const std::map<int, std::string> typed = Showing(d, TypableFields(d));
    QWidget* window = d.window();
    const auto unchanged = [&](const std::string& what) {
      ++commands;
      EXPECT_EQ(d.window(), window) << what << " closed the dialog";
      EXPECT_TRUE(window->isVisible()) << what;
      EXPECT_EQ(Showing(d, TypableFields(d)), typed) << what << " changed what was typed";
      EXPECT_EQ(CaseNow(), before) << what << " changed the case under the dialog";
      EXPECT_TRUE(MainWindow() && MainWindow()->isVisible()) << what << " ended the program";
      ASSERT_TRUE(port_->status.size() > 0 && port_->status.back().rfind("3:Please close", 0) == 0)
          << what << " said nothing";
    };
    for (const auto& [id, a] : MainDialog().impl->actions) {
      if (!a->isVisible() || !a->isEnabled() || a->menu() || a->isSeparator()) continue;
      press::Accessible(id);
      apptest::Spin(5);
      unchanged("menu item " + std::to_string(id));
    }
    if (QToolBar* bar = ToolBarWindow())
      for (QAction* a : bar->actions()) {
        QWidget* b = bar->widgetForAction(a);
        if (a->isSeparator() || !b || !b->isVisible() || !a->isEnabled()) continue;
        PressAccessibly(b);
        unchanged("tool bar button " + a->toolTip().toStdString());
      }
    for (const ControlRecord& r : DialogTable[154].controls) {
      QWidget* b = DialogTable[154].widget(r.id);
      if (r.cls != ControlClass::PushButton || !b || !b->isEnabled()) continue;
      PressAccessibly(b);
      unchanged("job button " + std::to_string(r.id));
    }
    PressButton(d, 2);
  });
  if (!pressed) GTEST_SKIP() << "no row of the case enables the button";
  if (!tried) GTEST_SKIP() << "the button opens no dialog";
  if (commands > 0) {
    EXPECT_GE(commands, 20);
    EXPECT_EQ(CaseNow(), before) << "the dialog's Cancel changed the case";
    return;
  }
  // A window that blocks no other (a librarian, the Table Editor): a case
  // that goes takes it along.
  for (int command : {30022, 30002}) {
    SCOPED_TRACE("command " + std::to_string(command));
    Load();
    port_->answer = 'Y';  // "Discard it?" of a table not accepted
    DialogObject* shown = nullptr;
    Open([&](DialogObject& d) { shown = &d; });
    ASSERT_NE(shown, nullptr);
    edtest::ChooseFile(case_);
    press::Accessible(command);
    apptest::WaitForTabSwitch();
    EXPECT_FALSE(shown->window() && shown->window()->isVisible()) << "it stayed with another case";
  }
}

INSTANTIATE_TEST_SUITE_P(Openers, EditorDialogs, ::testing::ValuesIn(EditorOpeners()), OpenerName);

namespace {

// ---- Stop signals: one program for each test ----

bool Ended() { return !MainWindow() || !MainWindow()->isVisible(); }

// Counts the showings of the windows of one dialog; beyond a few it stops
// a dialog shown again and again (its Cancel), so that the test ends.
class ShowingCount final : public QObject {
 public:
  explicit ShowingCount(int templateId) : id_(templateId) { qApp->installEventFilter(this); }
  ~ShowingCount() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = dynamic_cast<DialogWindow*>(o);
    if (e->type() == QEvent::Show && w && w->object().templateId == id_) {
      ++count;
      if (count > 3) DLGSETRESULT(w->object(), 2);
    }
    return false;
  }

 private:
  int id_;
};

class EditorDialogSignals : public ::testing::TestWithParam<Opener> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("dialogsignals", saved_, dir_));
    started_ = true;
    if (!IsPushButton(GetParam())) GTEST_SKIP() << "no push button";
    port_ = apptest::Record();
    signals_ = std::make_unique<CloseSignals>();
    case_ = WriteCase(dir_);
    press::LoadCase(case_);
    edtest::ChooseFile(case_);
    press::Tab(GetParam().page);
  }
  void TearDown() override {
    signals_.reset();
    SetFileChooser({});
    CaseChanged = false;
    if (started_) apptest::StopProgram(saved_);
  }
  // The dialog the opener shows, with its fields typed; nullopt when it
  // shows none. Called from inside the dialog (a modal one) or after the
  // press (a librarian): ACT.
  bool OpenAndType(const std::function<void(DialogObject&)>& act) {
    if (!MakePressable(GetParam())) return false;
    bool done = false;
    DialogWatch watch([&](DialogObject& d) {
      if (done) return;
      done = true;
      for (int id : TypableFields(d))
        if (!qobject_cast<QCheckBox*>(d.widget(id))) TypeInto(d, id, Typed(Shows(d, id)));
      act(d);
    });
    press::Click(GetParam().page, GetParam().button);
    // A modal dialog was tried inside the press; a librarian shows now.
    apptest::Spin(20);
    watch.poll();
    return done;
  }

  fs::path dir_, case_;
  SettingsRecord saved_;
  bool started_ = false;
  std::shared_ptr<apptest::RecordingPort> port_;
  std::unique_ptr<CloseSignals> signals_;
};

}  // namespace

// Nothing changed: SIGTERM with the dialog open ends the program, asks
// nothing (once, answered No, when the typing already changed the case)
// and shows the dialog no more. Before, the Isotopes Editor's Add
// came back again and again (hundreds of windows) at full speed and the
// program never ended.
TEST_P(EditorDialogSignals, AnUnchangedCaseEndsAtOnce) {
  int templateId = 0;
  std::unique_ptr<ShowingCount> shows;
  bool opened = false, changed = false;
  const bool ended = apptest::RunProgramUntilItEnds([&] {
    opened = OpenAndType([&](DialogObject& d) {
      templateId = d.templateId;
      changed = CaseChanged;  // a text typed on a page is a change (the identification)
      shows = std::make_unique<ShowingCount>(d.templateId);
      ASSERT_EQ(::raise(SIGTERM), 0);
    });
    if (!opened) QCoreApplication::exit(0);
  });
  if (!opened) GTEST_SKIP() << "the button opens no dialog";
  EXPECT_TRUE(ended) << "the program did not end within a minute";
  EXPECT_TRUE(Ended());
  // The save question (answered No) only for a change typed already.
  EXPECT_EQ(port_->asked.size(), changed ? 1u : 0u);
  if (shows) {
    EXPECT_LE(shows->count, 1) << "dialog " << templateId << " was shown again and again";
  }
}

// A changed case: SIGTERM asks the save question once; Cancel keeps the
// program, the dialog and what was typed into it.
TEST_P(EditorDialogSignals, AChangedCaseAsksOnceAndCancelKeepsTheDialog) {
  CaseChanged = true;
  port_->answer = 'C';
  std::map<int, std::string> typed, after;
  bool open = false;
  const bool opened = OpenAndType([&](DialogObject& d) {
    typed = Showing(d, TypableFields(d));
    ASSERT_EQ(::raise(SIGTERM), 0);
    apptest::SpinUntil([&] { return !port_->asked.empty(); }, 10000);
    apptest::Spin(20);
    open = d.window() && d.window()->isVisible();
    after = Showing(d, TypableFields(d));
    if (d.isModal()) PressButton(d, 2);
  });
  if (!opened) GTEST_SKIP() << "the button opens no dialog";
  ASSERT_EQ(port_->asked.size(), 1u) << "one save question";
  EXPECT_EQ(port_->asked.front().rfind("Do you want to save the case file", 0), 0u) << port_->asked.front();
  EXPECT_TRUE(open) << "the dialog went";
  EXPECT_EQ(after, typed) << "what was typed went";
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(CaseChanged);
}

INSTANTIATE_TEST_SUITE_P(Openers, EditorDialogSignals, ::testing::ValuesIn(EditorOpeners()), OpenerName);

namespace {

class MessageBoxSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("boxsignals", saved_, dir_));
    signals_ = std::make_unique<CloseSignals>();
  }
  void TearDown() override {
    signals_.reset();
    apptest::Record();
    apptest::StopProgram(saved_);
  }
  fs::path dir_;
  SettingsRecord saved_;
  std::unique_ptr<CloseSignals> signals_;
};

}  // namespace

// A message box of the program's own open when SIGTERM comes (a file dialog
// is such a box too): the program ends.
TEST_F(MessageBoxSignals, TheProgramEnds) {
  sv::SetMessagePort(std::make_shared<DesktopMessagePort>());
  bool up = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (up || !QApplication::activeModalWidget()) return;
    up = true;
    ::raise(SIGTERM);
  });
  look.start(5);
  EXPECT_TRUE(apptest::RunProgramUntilItEnds([] { sv::WARN("A box the signal finds open"); }));
  EXPECT_TRUE(up);
  EXPECT_TRUE(Ended());
}
