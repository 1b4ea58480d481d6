// A text typed into a number field of a value page and refused changes
// nothing: not the value (an empty text, or one that reads as 0 only because
// it lies below the least a real holds, is never a default or an automatic
// row; the window refuses what the run refuses, in its words) and not the
// case's changed mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/commands/page_number_fields.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"
#include "tests/app/window_press.h"
#include "tests/editors/editor_test_support.h"

using namespace solvarion::ui;
namespace sv = solvarion;
namespace fs = std::filesystem;

namespace {

// Every number field shown and open (two pulses open both irradiation
// times), each value away from its field's default and limits.
constexpr const char* kCase =
    "$IDENTIFICATION\nRefused texts\n$CHEMICAL REACTIONS\nRE1: A = B; A=1.0\n"
    "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTSTART=0\nTEND=100\nEPS = 1.0E-9 ! tight\nFSTSTP=1.0E-9\nHMAX=2.0\n"
    "$OUTPUTCONTROL\nPRINTS=10\nRADPRS=2\nDIG=8\nLINELE=80\n"
    "$IRRADIATION\nG(B)=1.0\nNRR=2\nRADTIME=1.0E-6\nTTRAIN=10\nTOTALDOSE=20\n"
    "$MISCELLANEOUS\nTEMP=300\nR=8.0\nCONVERT=1.0E-7\n$GRAPHICS\nMAXPLOTSTEPS=500\n$END DATA\n";

std::string Title() {
  std::string t;
  DLGREADTEXT(MainDialog(), 1099, t);
  return sv::Trim(t);
}

double ValueOf(const PageNumberField& f) {
  return f.real ? sv::RunParameters.*f.real : sv::RunParameters.*f.count;
}

std::string Where(const PageNumberField& f, const std::string& text) {
  return "page " + std::to_string(f.page) + " field " + std::to_string(f.id) + " (" + f.key + ") \"" + text + "\"";
}

class PageFieldRefusals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("fieldrefusals", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = edtest::Script();
    folder_ = apptest::TempDir("fieldrefusals_case");
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
  }
  // The case loaded by File > Load, unchanged, with PAGE in front.
  void Load(int page) {
    const fs::path c = folder_ / "fields.slc";
    std::ofstream(c, std::ios::binary) << kCase;
    CaseChanged = false;
    port_->answers = {'N'};
    press::LoadCase(c);
    press::Tab(page);
    port_->answers.clear();
    port_->shown.clear();
    port_->asked.clear();
  }
  // TEXT typed over field F and the field left with Tab; what was said.
  std::vector<std::string> TypeAndLeave(const PageNumberField& f, const std::string& text) {
    port_->shown.clear();
    press::TypeAndLeave(DialogTable[f.page], f.id, text);
    apptest::SpinUntil([&] { return !port_->shown.empty(); }, 500);
    apptest::Spin(5);
    return port_->shown;
  }
  std::shared_ptr<edtest::ScriptedPort> port_;
  fs::path folder_;
  static inline SettingsRecord saved_;
  static inline fs::path dir_;
};

// Every number field, a text it refuses typed and left: one message naming
// the text, the value kept, and the case as unchanged as it was: no mark in
// the title, the status word of before, so that leaving asks nothing. A
// value taken, or a limit put in place of a number, marks the case.
TEST_F(PageFieldRefusals, ARefusedTextLeavesTheCaseUnchanged) {
  int tried = 0;
  for (const PageNumberField& f : PageNumberFields()) {
    for (const std::string text : {"1,0E-7", "25x"}) {
      SCOPED_TRACE(Where(f, text));
      Load(f.page);
      ASSERT_FALSE(CaseChanged);
      const double before = ValueOf(f);
      const std::string status = StatusPartText(1);
      ASSERT_NE(status, "Case changed");
      const std::vector<std::string> said = TypeAndLeave(f, text);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find("\"" + text + "\""), std::string::npos) << said[0];
      EXPECT_EQ(ValueOf(f), before);
      EXPECT_FALSE(CaseChanged);
      EXPECT_EQ(Title(), "Case file");
      apptest::SpinUntil([&] { return StatusPartText(1) == status; }, 500);
      EXPECT_EQ(StatusPartText(1), status);
      ++tried;
    }
  }
  EXPECT_EQ(tried, 2 * static_cast<int>(PageNumberFields().size()));
  const PageNumberField& prints = *FindPageNumberField(117, 1067);
  for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{{"25", 25}, {"250000", 100000}}) {
    SCOPED_TRACE(text);
    Load(117);
    TypeAndLeave(prints, text);
    EXPECT_EQ(sv::RunParameters.PRINTS, value);
    EXPECT_TRUE(CaseChanged);
    EXPECT_EQ(Title(), "Case file   *");
  }
}

// Every number field emptied (or blanked) and left, unless a blank is the
// field's own setting (a step left to the solver, no temperature, the
// conversion factor kept) or the run's ("PRINTS=" is no prints): refused,
// never the default or a limit; the value kept and shown. The relative
// accuracy emptied keeps the case's accuracy, and Save as then writes its
// line as it was written.
TEST_F(PageFieldRefusals, AnEmptiedFieldIsNoNumber) {
  const std::vector<int> blankMeans = {1025, 1026, 1066, 1069};
  int tried = 0;
  for (const PageNumberField& f : PageNumberFields()) {
    if (std::find(blankMeans.begin(), blankMeans.end(), f.id) != blankMeans.end()) continue;
    if (f.id != 1054 && !sv::CheckSettingValue(f.key, "")) continue;
    for (const std::string text : {"", "   "}) {
      SCOPED_TRACE(Where(f, text));
      Load(f.page);
      const double before = ValueOf(f);
      std::string shownBefore;
      DLGREADTEXT(DialogTable[f.page], f.id, shownBefore);
      const std::vector<std::string> said = TypeAndLeave(f, text);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0].find("default"), std::string::npos) << said[0];
      EXPECT_EQ(ValueOf(f), before);
      std::string shown;
      DLGREADTEXT(DialogTable[f.page], f.id, shown);
      EXPECT_EQ(sv::Trim(shown), sv::Trim(shownBefore));
      EXPECT_FALSE(CaseChanged);
      ++tried;
    }
  }
  EXPECT_GT(tried, 20);

  Load(111);
  TypeAndLeave(*FindPageNumberField(111, 1024), "");
  EXPECT_EQ(sv::RunParameters.EPS, 1.0e-9);
  const fs::path saved = folder_ / "saved.slc";
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return saved.string(); });
  port_->shown.clear();
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(saved)) << (port_->shown.empty() ? "nothing said" : port_->shown.front());
  std::ifstream in(saved, std::ios::binary);
  bool kept = false;
  for (std::string l; std::getline(in, l);) kept = kept || l == "EPS = 1.0E-9 ! tight";
  EXPECT_TRUE(kept);
}

// A text that reads as 0 only because its value lies below the least a real
// holds ("1E-400") is judged as the run judges "KEY=1E-400": refused in the
// run's words where the run refuses it (the relative accuracy and the two
// steps, which the page would otherwise take as 0: the default accuracy, a
// step left to the solver), the value and the row kept. A 0 written keeps
// the page's own meaning.
TEST_F(PageFieldRefusals, ATextReadAsZeroByUnderflowIsJudgedAsTheRunJudgesIt) {
  int refused = 0;
  for (const PageNumberField& f : PageNumberFields()) {
    if (f.kind != NumberFieldKind::Real) continue;
    const std::string text = "1E-400";
    const sv::LineVerdict run = sv::CheckSettingValue(f.key, text);
    if (!run) continue;
    SCOPED_TRACE(Where(f, text));
    Load(f.page);
    const double before = ValueOf(f);
    const std::vector<std::string> said = TypeAndLeave(f, text);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind(run.text, 0), 0u) << said[0];
    EXPECT_NE(said[0].find(text), std::string::npos) << said[0];
    EXPECT_EQ(ValueOf(f), before);
    EXPECT_FALSE(sv::FirstStepAuto);
    EXPECT_FALSE(sv::MaxStepInfinite);
    EXPECT_FALSE(CaseChanged);
    ++refused;
  }
  EXPECT_GE(refused, 6);  // EPS, FSTSTP, HMAX, TEMP, R, CONVERT
  Load(111);
  const std::vector<std::string> said = TypeAndLeave(*FindPageNumberField(111, 1024), "0.0E-400");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Relative Accuracy is set to default", 0), 0u) << said[0];
  EXPECT_EQ(sv::RunParameters.EPS, 1.0e-5);
}

}  // namespace

namespace {

// The spin beside "Max plotsteps" stepped (as a screen reader's increase
// does, the focus left in the field) while the field holds a text typed:
// the text is judged whole first. A text that is no number is refused with
// its words, never stepped from the default; a count typed is stepped.
TEST_F(PageFieldRefusals, TheMaxPlotstepsSpinStepsOnlyAWholeCount) {
  auto* spin = qobject_cast<QSpinBox*>(DialogTable[143].widget(1221));
  for (const auto& [text, after] : std::vector<std::pair<std::string, int>>{{"25x", 500}, {"", 500}, {"300", 600}}) {
    SCOPED_TRACE("\"" + text + "\"");
    Load(143);
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isVisible() && spin->isEnabled());
    press::TypeOver(DialogTable[143], 1325, text);
    port_->shown.clear();
    spin->stepUp();
    apptest::Spin(5);
    EXPECT_EQ(sv::RunParameters.MAXPLOTSTEPS, after);
    EXPECT_EQ(spin->value(), 2);
    if (after == 500) {
      ASSERT_EQ(port_->shown.size(), 1u);
      if (!text.empty()) {
        EXPECT_NE(port_->shown[0].find("\"" + text + "\""), std::string::npos) << port_->shown[0];
      }
      EXPECT_FALSE(CaseChanged);
    } else {
      EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
    }
  }
}

}  // namespace
