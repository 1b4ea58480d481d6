// The dialogs outside the section editors keep what the user typed when
// their OK is refused: Page Setup, Graphic Details, the Datafile Handler and
// the DF / PE comparison. Each is opened, typed and pressed as a user does;
// after the refusal the dialog is still shown, every field holds the same
// bytes and the keyboard focus is in the field the refusal named, its text
// selected for mending.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/settings_file.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "engine/base/common.h"
#include "tests/app/window_press.h"
#include "tests/editors/editor_test_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// The data file of the case.
fs::path DataFile;

std::string PlotCase() {
  return "$IDENTIFICATION\n refused dialogs\n"
         "$CHEMICAL REACTIONS\nRE1: A = C ; A = 1.5E3\n"
         "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
         "$INTEGRATION\nTEND = 100\n"
         "$GRAPHICS\nPE1: A*1E3\nPE2: C*1E3\nDF1: \"" +
         DataFile.string() +
         "\"\nPLOT(TIME; PE1, PE2)\nSSD(DF1,PE1)\n"
         "$ENDDATA\n";
}

// What field ID shows: its text, or "1"/"0" for a check box.
std::string Shows(DialogObject& d, int id) {
  QWidget* w = d.widget(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? "1" : "0";
  return "?";
}

// The fields of D the user can type into or tick, and what each shows.
std::map<int, std::string> Showing(DialogObject& d) {
  std::map<int, std::string> out;
  for (const ControlRecord& r : d.controls) {
    QWidget* w = d.widget(r.id);
    if (!w || !w->isVisible() || !w->isEnabled()) continue;
    if ((r.cls == ControlClass::Edit && !r.readOnly) || r.cls == ControlClass::ComboBox ||
        r.cls == ControlClass::DropDownList || r.cls == ControlClass::CheckBox)
      out[r.id] = Shows(d, r.id);
  }
  return out;
}

bool ShownNow(DialogObject& d) {
  auto* w = dynamic_cast<DialogWindow*>(d.window());
  return w && w->isVisible() && !w->ending;
}

void Press(DialogObject& d, int id) {
  QWidget* b = d.widget(id);
  ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << "button " << id << " of dialog " << d.templateId;
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// Calls ON for every showing of dialog TEMPLATE while OPEN runs (a showing
// again after a refused OK is a window of its own); any other dialog that
// shows meanwhile is left with its Cancel.
void WhileShown(int templateId, const std::function<void()>& open,
                const std::function<void(DialogObject&, int showing)>& on) {
  QPointer<QWidget> last;
  int showings = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (auto& [id, obj] : DialogTable.all()) {
      QWidget* w = obj->window();
      if (id == templateId || !obj->isModal() || !w || !w->isVisible()) continue;
      if (obj->widget(2)) QTest::keyClick(w, Qt::Key_Escape);
    }
    DialogObject& d = DialogTable[templateId];
    if (!ShownNow(d) || d.window() == last) return;
    last = d.window();
    on(d, ++showings);
  });
  poll.start(5);
  open();
  apptest::Spin(20);
  poll.stop();
}

// One dialog's refusal: how the user opens it, what is typed (one text
// wrong), the field the refusal names and a part of its words.
struct Refusal {
  std::string name;
  int dialog = 0;
  std::function<void()> open;
  std::function<void(DialogObject&)> type;
  int refused = 0;
  std::string says;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

const std::string LongComment(1100, 'c');

std::vector<Refusal> Refusals() {
  return {
      {"PageSetupFontSize", 136, [] { press::Menu(30021); },
       [](DialogObject& d) {
         press::TypeOver(d, 1030, "3.5");
         press::TypeOver(d, 1039, "14");
         press::TypeOver(d, 1037, "F2");
         press::TypeOver(d, 1033, "1.25");
       },
       1037, "Illegal fontsize\r\"F2\""},
      {"PageSetupMargin", 136, [] { press::Menu(30021); },
       [](DialogObject& d) {
         press::TypeOver(d, 1037, "12");
         press::TypeOver(d, 1032, "2,5");
         press::TypeOver(d, 1031, "1.5");
       },
       1032, "Illegal margin\r\"2,5\""},
      {"GraphicDetailsLongComment", 144, [] { press::Click(143, 30023); },
       [](DialogObject& d) {
         QTest::mouseClick(d.widget(1150), Qt::LeftButton, Qt::NoModifier, QPoint(6, d.widget(1150)->height() / 2));
         press::TypeOver(d, 1079, LongComment);
       },
       1079, sv::LineTooLongText},
      {"DatafileHandlerFileGone", 161,
       [] {
         press::Row(143, 1155, 1, true);
       },
       [](DialogObject& d) {
         press::TypeOver(d, 1079, "second series");
         // The file no longer holds two columns when OK is pressed.
         std::ofstream(DataFile, std::ios::binary) << "1\n2\n3\n";
       },
       4, "it may not be used as datafile"},
      {"ComparisonLongComment", 164, [] { press::Click(143, 1272); },
       [](DialogObject& d) {
         press::TypeOver(d, 1276, "DF1");
         press::TypeOver(d, 1275, "PE2");
         press::TypeOver(d, 1277, LongComment);
       },
       1277, sv::LineTooLongText},
  };
}

class RefusedDialogs : public ::testing::TestWithParam<Refusal> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("refuseddialogs", saved_, dir_));
    DataFile = dir_ / "everything.csv";
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    ASSERT_NE(MainWindow(), nullptr);
    port_ = apptest::Record();
    const fs::path c = dir_ / "refused.slc";
    std::ofstream(c, std::ios::binary) << PlotCase();
    fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", DataFile,
                  fs::copy_options::overwrite_existing);
    sv::CaseChanged = false;
    press::LoadCase(c);
    SetFileChooser({});
    press::Tab(143);
  }
  void TearDown() override { sv::CaseChanged = false; }

  static inline fs::path dir_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

// After the refused OK the dialog is shown with every field as typed, and
// the field the refusal named has the focus, its text selected. Before,
// Page Setup put the stored values back over every field, the Graphic
// Details dialog took a command too long for the case and the Datafile
// Handler closed with the comment typed.
TEST_P(RefusedDialogs, ARefusedOkKeepsEveryFieldAsTypedAndFocusesTheRefusedOne) {
  const Refusal& r = GetParam();
  const SettingsRecord settings = Settings;
  const auto plots = sv::CaseListLines(sv::CaseList::PlotCommands);
  std::map<int, std::string> typed;
  bool refused = false;
  std::size_t told = 0;
  const auto judge = [&](DialogObject& d) {
    refused = true;
    ASSERT_GT(port_->shown.size(), told) << "no refusal was shown";
    EXPECT_NE(port_->shown.back().find(r.says), std::string::npos) << port_->shown.back();
    EXPECT_TRUE(ShownNow(d)) << "the dialog is not shown after the refusal";
    EXPECT_EQ(Showing(d), typed);
    QWidget* field = d.widget(r.refused);
    QWidget* focus = d.window()->focusWidget();
    auto* combo = qobject_cast<QComboBox*>(field);
    EXPECT_TRUE(focus == field || (combo && focus == combo->lineEdit())) << "focus not in field " << r.refused;
    if (auto* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field)) {
      EXPECT_EQ(e->selectedText(), e->text()) << "the refused text is not selected";
    }
    Press(d, 2);
  };
  WhileShown(r.dialog, r.open, [&](DialogObject& d, int showing) {
    if (showing > 1) return judge(d);
    r.type(d);
    typed = Showing(d);
    told = port_->shown.size();
    Press(d, 1);
    apptest::Spin(10);
    if (ShownNow(d)) judge(d);  // refused in place
  });
  EXPECT_TRUE(refused) << "OK was taken";
  EXPECT_FALSE(QApplication::activeModalWidget());
  // Nothing was stored.
  EXPECT_EQ(Settings.PageMargins, settings.PageMargins);
  EXPECT_EQ(Settings.Fonts[GraphicsFont].Size, settings.Fonts[GraphicsFont].Size);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PlotCommands), plots);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, RefusedDialogs, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return i.param.name; });

// OK with a command composed and not yet accepted stores it as Accept
// would: the user built it and pressed OK. Before, OK dropped it.
TEST_F(RefusedDialogs, TheComparisonsOkTakesTheCommandComposed) {
  WhileShown(164, [] { press::Click(143, 1272); }, [&](DialogObject& d, int) {
    press::TypeOver(d, 1276, "DF1");
    press::TypeOver(d, 1275, "PE2");
    press::TypeOver(d, 1277, "fit");
    Press(d, 1);
  });
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::SSDCommands),
            (std::vector<std::string>{"SSD(DF1,PE1)", "SSD(DF1,PE2)       ! fit"}));
}

// A line selected and OK pressed unchanged stores the list as it was.
TEST_F(RefusedDialogs, TheComparisonsOkWithALineOnlySelectedAddsNothing) {
  WhileShown(164, [] { press::Click(143, 1272); }, [&](DialogObject& d, int) {
    press::Row(164, 1273, 1);
    apptest::Spin(5);
    Press(d, 1);
  });
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::SSDCommands), (std::vector<std::string>{"SSD(DF1,PE1)"}));
}

// The Graphic Details dialog shows its Cancel, as every editor does: it
// closes the dialog and leaves the command as it was.
TEST_F(RefusedDialogs, GraphicDetailsCancelLeavesTheCommandAsItWas) {
  const auto plots = sv::CaseListLines(sv::CaseList::PlotCommands);
  bool shown = false;
  WhileShown(144, [] { press::Click(143, 30023); }, [&](DialogObject& d, int) {
    QWidget* box = d.widget(1220);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    press::TypeOver(d, 1079, "changed");
    QWidget* cancel = d.widget(2);
    shown = cancel && cancel->isVisible() && cancel->isEnabled();
    if (shown) Press(d, 2);
    else QTest::keyClick(d.window(), Qt::Key_Escape);
  });
  EXPECT_TRUE(shown) << "the dialog shows no Cancel";
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PlotCommands), plots);
  EXPECT_FALSE(sv::CaseChanged);
}
