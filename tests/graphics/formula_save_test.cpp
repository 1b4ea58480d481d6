// Save Formula saves what its own page shows, or nothing: the button is
// enabled only once the page has drawn a formula, a blank selection leaves
// nothing of an earlier formula to save, the proposed name of a refreshable
// parameter is the parameter's, and the metafile holds the whole formula.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/commands/tab_switch.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "emf_records.h"
#include "engine/base/common.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/formula/formula_views.h"

namespace fs = std::filesystem;
using namespace solvarion;
using namespace solvarion::ui;

namespace {

class FormulaSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("fsave", savedSettings_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    CaseName = (dir_ / "ox.slc").string();
    chosen_.clear();
    proposals_.clear();
    SetFileChooser([this](bool, QWidget*, const std::string& proposal, const std::string&, const std::string&) {
      proposals_.push_back(proposal);
      return chosen_;
    });
  }
  void TearDown() override {
    SetFileChooser({});
    ui::FormulaTexts.Exchange.clear();
    ui::FormulaTexts.Refreshable.clear();
    ui::FormulaTexts.PlotExpression.clear();
  }
  static void ShowTab(int page) { apptest::ShowTab(page); }
  static bool Enabled(int page) {
    bool on = false;
    DLGREADLOGICAL(DialogTable[page], 1074, on, dlg_enabled);
    return on;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  std::string chosen_;
  std::vector<std::string> proposals_;
  static inline fs::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace

TEST_F(FormulaSave, ABlankSelectionLeavesNothingToSave) {
  // A formula drawn on the Graphics Setup page ...
  ShowTab(143);
  ui::FormulaTexts.PlotExpression = "PE1: k1*OH";
  DRAWEXPRESSION(DialogTable[143], 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  EXPECT_TRUE(Enabled(143));
  // ... then the Exchange Equations page with nothing selected.
  ShowTab(142);
  ui::FormulaTexts.Exchange.clear();
  DRAWEXPRESSION(DialogTable[142], 1016, ui::FormulaTexts.Exchange, 0, 0);
  EXPECT_FALSE(Enabled(142));
  EXPECT_TRUE(FormulaDrawState.RootText.empty());
  EXPECT_EQ(FormulaDrawState.FormulaWidth, 0);
  // Pressed all the same (a shortcut, a stale button): no file, no "saved".
  chosen_ = (dir_ / "stale.emf").string();
  SAVEFORMULA(DialogTable[142], 1074, dlg_click);
  EXPECT_FALSE(fs::exists(dir_ / "stale.emf"));
  for (const std::string& s : port_->status) EXPECT_EQ(s.find(" saved"), std::string::npos) << s;
  // The page's own formula drawn: enabled again.
  ui::FormulaTexts.Exchange = "d(O2)/dt=k*OH";
  DRAWEXPRESSION(DialogTable[142], 1016, ui::FormulaTexts.Exchange, 0, 0);
  EXPECT_TRUE(Enabled(142));
}

TEST_F(FormulaSave, EachPageSavesItsOwnFormula) {
  ShowTab(142);
  ui::FormulaTexts.Exchange = "d(O2)/dt=k*OH";
  DRAWEXPRESSION(DialogTable[142], 1016, ui::FormulaTexts.Exchange, 0, 0);
  // Another page draws last (its redraw timer, a scroll) ...
  ui::FormulaTexts.PlotExpression = "PE1: H2O2*Q";
  DRAWEXPRESSION(DialogTable[143], 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  // ... Save on the Exchange Equations page still saves the exchange equation.
  chosen_ = (dir_ / "own.emf").string();
  SAVEFORMULA(DialogTable[142], 1074, dlg_click);
  ASSERT_TRUE(fs::exists(dir_ / "own.emf"));
  const Emf e = ReadEmf(apptest::ReadAll(dir_ / "own.emf"));
  EXPECT_TRUE(e.whole);
  std::string all;
  for (const auto& t : e.texts) all += t;
  EXPECT_NE(all.find("O"), std::string::npos) << all;
  EXPECT_EQ(all.find("Q"), std::string::npos) << all;
  EXPECT_EQ(port_->status.back(), "2:" + (dir_ / "own.emf").string() + " saved");
}

TEST_F(FormulaSave, RefreshableParameterProposesItsName) {
  ShowTab(138);
  // The page's line as the refreshable editor keeps it.
  ui::FormulaTexts.Refreshable = "<k1=2*k0";
  DRAWEXPRESSION(DialogTable[138], 1016, ui::FormulaTexts.Refreshable, 0, 0);
  SAVEFORMULA(DialogTable[138], 1074, dlg_click);
  ASSERT_EQ(proposals_.size(), 1u);
  EXPECT_EQ(proposals_[0], (dir_ / "ox_Refr_k1.emf").string());
}

TEST_F(FormulaSave, MetafileKeepsTheLastSuperscript) {
  ShowTab(143);
  ui::FormulaTexts.PlotExpression = "PE1: k1*OH^2+Q^3";
  DRAWEXPRESSION(DialogTable[143], 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  chosen_ = (dir_ / "powers.emf").string();
  SAVEFORMULA(DialogTable[143], 1074, dlg_click);
  ASSERT_TRUE(fs::exists(dir_ / "powers.emf"));
  const Emf e = ReadEmf(apptest::ReadAll(dir_ / "powers.emf"));
  ASSERT_TRUE(e.whole);
  int twos = 0, threes = 0;
  std::string all;
  for (const auto& t : e.texts) {
    all += "[" + t + "]";
    twos += t == "2";
    threes += t == "3";
  }
  EXPECT_EQ(twos, 1) << all;
  EXPECT_EQ(threes, 1) << all;
  // The last power begins inside the frame, with room for its digit.
  const std::string b = apptest::ReadAll(dir_ / "powers.emf");
  const int frameRight = I32(b, 32) / 32;  // hundredths of a millimetre, 32 a pixel
  for (std::size_t i = 0; i < e.texts.size(); ++i) {
    if (e.texts[i] == "3") {
      EXPECT_LT(e.textX[i] + 4, frameRight) << e.textX[i] << " " << all;
    }
  }
}

// A tall formula (a fraction of fractions) lies wholly inside the frame of
// its metafile: no text above its top or below its bottom.
TEST_F(FormulaSave, MetafileFrameHoldsATallFormula) {
  ShowTab(143);
  ui::FormulaTexts.PlotExpression = "PE3: (OH/H2O2)/(e[-]/O2[-])";
  DRAWEXPRESSION(DialogTable[143], 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  chosen_ = (dir_ / "tall.emf").string();
  SAVEFORMULA(DialogTable[143], 1074, dlg_click);
  ASSERT_TRUE(fs::exists(dir_ / "tall.emf"));
  const Emf e = ReadEmf(apptest::ReadAll(dir_ / "tall.emf"));
  ASSERT_TRUE(e.whole);
  const std::string b = apptest::ReadAll(dir_ / "tall.emf");
  const int frameTop = I32(b, 28) / 32, frameBottom = I32(b, 36) / 32;
  std::string all;
  for (const auto& t : e.texts) all += "[" + t + "]";
  ASSERT_GE(e.texts.size(), 4u) << all;
  bool open = false;
  for (std::size_t i = 0; i < e.texts.size(); ++i) {
    open = open || e.texts[i] == "(";
    EXPECT_GE(e.textY[i], frameTop) << e.texts[i] << " above the frame: " << all;
    EXPECT_LT(e.textY[i], frameBottom) << e.texts[i] << " below the frame: " << all;
  }
  EXPECT_TRUE(open) << all;
}

// Every piece of a formula lies inside the frame of its metafile: the
// lines too (the root sign raised over a fraction of fractions, the
// fraction bars), not only the texts.
TEST_F(FormulaSave, MetafileFrameHoldsEveryLineOfTheFormula) {
  ShowTab(143);
  for (const char* text : {"PE3: SQRT(OH/(H2O2/(e[-]/O2[-])))^2", "PE4: SQRT(SQRT(A/B)/C)", "PE5: (OH/H2O2)/(e[-]/O2[-])",
                           "PE6: A/(B/(A/(A+B)))", "PE7: 1 + 1/(1 + 1/(1 + A))", "PE8: A^(B/(A/(A+B)))"}) {
    SCOPED_TRACE(text);
    ui::FormulaTexts.PlotExpression = text;
    DRAWEXPRESSION(DialogTable[143], 1016, ui::FormulaTexts.PlotExpression, 0, 0);
    chosen_ = (dir_ / "lines.emf").string();
    fs::remove(dir_ / "lines.emf");
    SAVEFORMULA(DialogTable[143], 1074, dlg_click);
    ASSERT_TRUE(fs::exists(dir_ / "lines.emf"));
    const std::string b = apptest::ReadAll(dir_ / "lines.emf");
    const Emf e = ReadEmf(b);
    ASSERT_TRUE(e.whole);
    ASSERT_FALSE(e.lineY.empty());
    const int frameLeft = I32(b, 24) / 32, frameTop = I32(b, 28) / 32, frameRight = I32(b, 32) / 32,
              frameBottom = I32(b, 36) / 32;
    for (std::size_t i = 0; i < e.lineY.size(); ++i) {
      EXPECT_GE(e.lineY[i], frameTop) << "point " << i;
      EXPECT_LE(e.lineY[i], frameBottom) << "point " << i;
      EXPECT_GE(e.lineX[i], frameLeft) << "point " << i;
      EXPECT_LE(e.lineX[i], frameRight) << "point " << i;
    }
    for (std::size_t i = 0; i < e.texts.size(); ++i) {
      EXPECT_GE(e.textY[i], frameTop) << e.texts[i];
      EXPECT_LT(e.textY[i], frameBottom) << e.texts[i];
    }
  }
}

TEST(SaveFilters, ADescriptionNamingItsMasksIsNotDoubled) {
  EXPECT_EQ(DialogFilter("WMF file (*.emf)|*.emf||"), "WMF file (*.emf)");
  EXPECT_EQ(DialogFilter("Case files|*.slc;*.txt|All|*.*||"), "Case files (*.slc *.txt);;All (*.*)");
  // Masks the description names as the filter writes them are not named twice.
  EXPECT_EQ(DialogFilter("Data file (from Excel) (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*||"),
            "Data file (from Excel) (*.csv *.txt);;All files (*.*)");
}
