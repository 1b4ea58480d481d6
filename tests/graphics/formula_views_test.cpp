// Formula views in the running program: the expression area of the Graphics
// Setup page with its scroll bar, the reaction rows of the Reaction System
// page, Save Formula's metafiles read back, and its failure message; plus
// snapshots of formula areas for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "emf_records.h"
#include "app/commands/file_dialogs.h"
#include "app/commands/tab_switch.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "graphics/canvas.h"
#include "graphics/formula/expression_items.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/formula/formula_views.h"
#include "graphics/formula/reaction_view.h"
#include "graphics/painter_canvas.h"

namespace fs = std::filesystem;
using namespace solvarion;
using namespace solvarion::ui;

namespace {

void SetSpecies(const std::vector<std::string>& names) {
  SpeciesNames.allocate(0, static_cast<int>(names.size()));
  SpeciesNames(0) = "TIME";
  for (std::size_t i = 0; i < names.size(); ++i) SpeciesNames(static_cast<int>(i) + 1) = names[i];
  RunParameters.SpeciesCount = static_cast<int>(names.size());
}

std::string Output(const std::string& name) { return std::string(SOLVARION_APP_TEST_OUTPUT) + "/" + name; }

// A formula area as the pages show it, WIDTH by HEIGHT, into NAME.png.
void Snapshot(const std::string& name, int width, int height, const std::function<void(Canvas&)>& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PainterCanvas dc(painter);
    draw(dc);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(0, 0, width - 1, height - 1);
  }
  image.save(QString::fromStdString(Output(name + ".png")));
}

class FormulaViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("formulas", savedSettings_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    ReactionList.release();
    ReactionCount = 0;
    SetSpecies({});
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    CaseName = (dir_ / "ox.slc").string();
  }
  // Shows PAGE; the start-up's own deferred steps may still switch tabs
  // on a busy machine, so the switch is repeated until it holds.
  static void ShowTab(int page) {
    for (int i = 0; i < 50; ++i) {
      SelectTab(TabOf(page));
      apptest::Spin(20);
      int tab = 0;
      DLGREADINT(MainDialog(), 1011, tab, dlg_current);
      if (tab == TabOf(page)) return;
    }
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline fs::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace

TEST(FormulaSnapshots, ExpressionsAndReactions) {
  apptest::App();
  SetSpecies({"OH", "H2O2", "O2[-]", "Fe[+++]", "e[-]", "H[+]"});
  const std::vector<std::string> expressions = {
      "PE1: (k1*OH+k2)/(1+(k3/k4)/(k5+k6))",
      "d(OH)/dt=-k1*e[-]*OH*exp(-Ea/(R*TEMP))+2.5E-3*sqrt(H2O2/O2[-])",
      "k = A*TEMP^B^2*log10(H[+])/(1-x)^2",
      "Fe[+++]",
  };
  int n = 0;
  for (const std::string& e : expressions) {
    Snapshot("formula_expression_" + std::to_string(++n), 720, 120, [&](Canvas& dc) {
      const std::string root = PrepareExpression(dc, e, "Arial", 12);
      const int y = (120 - LevelHeights(0)) / 2;
      const int w = DrawExpressionPass(dc, root, 15, y);
      EXPECT_GT(w, 20) << e;
      EXPECT_GE(FormulaDrawState.TopY, 5) << e;
    });
  }
  ReactionList.allocate(1, 6);
  const char* lines[] = {"RE1: e[-] + H2O2 = OH + OH[-]; A=1.1E10",   "RE2: 2*e[-] = H2 + 2*OH[-]; A=5.5E9",
                         "RE3: Fe[+++] + e[-] = Fe[++]; A=1E10",      "",
                         "!RE5: OH + O2[-] = OH[-] + O2; A=1.07E10",  "RE6: H[+] + OH[-] = H2O; A=1.4E11"};
  for (int i = 0; i < 6; ++i) ReactionList(i + 1) = lines[i];
  ReactionCount = 6;
  ListSelections.ReactionDrawing = 3;
  Snapshot("formula_reactions", 560, 200, [&](Canvas& dc) {
    MakeReactionFonts(dc, "Arial", 12);
    DrawReactionRows(dc, 1, 200);
  });
  // Five non-blank lines, the third selected; the disabled one exported without width.
  EXPECT_GT(ReactionFormulaWidth, 100);
  ListSelections.ReactionDrawing = 4;
  Snapshot("formula_reactions_disabled", 560, 200, [&](Canvas& dc) {
    MakeReactionFonts(dc, "Arial", 12);
    DrawReactionRows(dc, 1, 200);
  });
  EXPECT_EQ(ReactionFormulaWidth, 0);
  ListSelections.ReactionDrawing = 0;
  ReactionList.release();
  ReactionCount = 0;
  SetSpecies({});
}

TEST_F(FormulaViews, ExpressionAreaScrollBarAndSaveFormula) {
  SetSpecies({"OH", "H2O2"});
  ShowTab(143);
  DialogObject& page = DialogTable[143];
  // A blank text leaves a white area.
  DRAWEXPRESSION(page, 1016, "   ", 0, 0);
  EXPECT_EQ(apptest::InkOf(page.widget(1016)), 0);
  // A short formula: drawn, no scroll bar.
  ui::FormulaTexts.PlotExpression = "PE1: k1*OH/(H2O2+1)";
  DRAWEXPRESSION(page, 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  EXPECT_GT(apptest::InkOf(page.widget(1016)), 50);
  EXPECT_FALSE(page.control(1211)->visible);
  EXPECT_GT(FormulaDrawState.FormulaWidth, 50);
  EXPECT_GE(FormulaDrawState.TopY, 5);
  page.window()->grab().save(QString::fromStdString(Output("formula_graphics_setup.png")));

  // A formula wider than the area: the scroll bar with its range; one step is 10 pixels.
  std::string wide = "PE2: ";
  for (int i = 1; i <= 40; ++i) wide += (i > 1 ? "+k" : "k") + std::to_string(i) + "*OH";
  DRAWEXPRESSION(page, 1016, wide, 0, 0);
  const int area = page.widget(1016)->width();
  const int W = FormulaDrawState.FormulaWidth;
  ASSERT_GT(W, area);
  EXPECT_TRUE(page.control(1211)->visible);
  EXPECT_EQ(page.control(1211)->maximum, W / 10 + 1);
  EXPECT_EQ(page.control(1211)->pagestep, (area + 1) / 10);
  DLGPUTINT(page, 1211, 3, dlg_position);
  SCROLL_EXPRESSION(page, 1211, dlg_change);
  EXPECT_EQ(FormulaDrawState.LastExpressionText, wide);
  // Back to a short one: it starts at the left edge again.
  DRAWEXPRESSION(page, 1016, ui::FormulaTexts.PlotExpression, 0, 0);
  EXPECT_FALSE(page.control(1211)->visible);
  EXPECT_EQ(page.control(1211)->position, 0);

  // Save Formula: the proposal, the metafile and its texts.
  std::string proposed;
  SetFileChooser([&](bool save, QWidget*, const std::string& proposal, const std::string& title, const std::string& filter) {
    proposed = proposal;
    EXPECT_TRUE(save);
    EXPECT_EQ(title, "Solvarion WMF Imagefile");
    EXPECT_EQ(filter, "WMF file (*.emf)|*.emf||");
    return (dir_ / "pe1").string();  // no extension: ".emf" is added
  });
  SAVEFORMULA(page, 1074, dlg_click);
  EXPECT_EQ(proposed, (dir_ / "ox_PE1.emf").string());
  const fs::path file = dir_ / "pe1.emf";
  ASSERT_TRUE(fs::exists(file));
  const std::string b = apptest::ReadAll(file);
  const Emf e = ReadEmf(b);
  ASSERT_TRUE(e.whole);
  EXPECT_EQ(e.types.front(), 1u);
  EXPECT_EQ(U32(b, 40), 0x464D4520u);  // " EMF"
  // Frame: the formula's width and the area height, 32 hundredths of a millimetre a pixel.
  EXPECT_EQ(I32(b, 32), (FormulaDrawState.FormulaWidth + 10) * 32);  // 5 pixels either side
  EXPECT_EQ(I32(b, 36), Settings.FormulaPaneSizes[GraphicSetupPane] * 32);
  EXPECT_EQ(e.types.back(), 14u);
  // The typeset pieces: the label, the middle dot, the numerator, the
  // species H2O2 of the denominator with its counts, the spaced plus.
  const std::vector<std::string> want = {"PE1", "\xB7", "OH", "H", "2", "O", " +", "1"};
  for (const std::string& w : want)
    EXPECT_NE(std::find(e.texts.begin(), e.texts.end(), w), e.texts.end()) << "[" << w << "]";
  EXPECT_TRUE(std::count(e.types.begin(), e.types.end(), 4u) + std::count(e.types.begin(), e.types.end(), 87u) >= 1);
  EXPECT_FALSE(port_->status.empty());
  EXPECT_EQ(port_->status.back(), "2:" + file.string() + " saved");
  fs::copy_file(file, Output("formula_pe1.emf"), fs::copy_options::overwrite_existing);

  // A file that cannot be made: said so, never " saved".
  port_->status.clear();
  port_->shown.clear();
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return (dir_ / "missing" / "f.emf").string();
  });
  SAVEFORMULA(page, 1074, dlg_click);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Unable to create file: " + (dir_ / "missing" / "f.emf").string() + "\rNo such file or directory");
  for (const std::string& s : port_->status) EXPECT_EQ(s.find(" saved"), std::string::npos) << s;
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  // Cancelled: nothing written, nothing said.
  port_->shown.clear();
  SetFileChooser([](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return std::string(); });
  SAVEFORMULA(page, 1074, dlg_click);
  EXPECT_TRUE(port_->shown.empty());
  SetFileChooser({});
  SetSpecies({});
}

// A formula deeper than the area is drawn whole, smaller: nothing reaches
// the area's top or bottom rows. One the run refuses (a parenthesis never
// closed) is shown as written, not typeset, and offers no Save Formula.
TEST_F(FormulaViews, ADeepFormulaIsShownWholeAndARefusedOneAsWritten) {
  SetSpecies({"OH", "H2O2"});
  ShowTab(143);
  DialogObject& page = DialogTable[143];
  auto* label = qobject_cast<QLabel*>(page.widget(1016));
  ASSERT_NE(label, nullptr);
  auto inkInRows = [&](int from, int to) {
    const QImage image = label->pixmap().toImage();
    int ink = 0;
    for (int y = std::max(from, 0); y < std::min(to, image.height()); ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return ink;
  };
  std::string deep = "PE3: a";
  for (int i = 0; i < 12; ++i) deep += "/(b" + std::to_string(i) + "+1";
  deep += std::string(12, ')');
  const int h = label->height();
  // Deep below the line (a denominator of denominators) or above it (a
  // numerator of numerators): whole, inside the area.
  for (const std::string& text : {deep, std::string("PE1: A/(B/(A/(A+B)))"), std::string("PE1: 1 + 1/(1 + 1/(1 + A))"),
                                   std::string("PE1: ((((A/B)/A)/B)/A)"), std::string("PE1: A^(B/(A/(A+B)))"),
                                   std::string("PE1: (((A/B)/(A/B))/((A/B)/(A/B)))/(((A/B)/(A/B))/((A/B)/(A/B)))")}) {
    SCOPED_TRACE(text);
    DRAWEXPRESSION(page, 1016, text, 0, 0);
    EXPECT_GT(inkInRows(0, h), 50);
    EXPECT_EQ(inkInRows(0, 3), 0);
    EXPECT_EQ(inkInRows(h - 3, h), 0);
    EXPECT_FALSE(FormulaDrawState.RootText.empty());
  }

  for (const char* refused : {"PE4: (A+B", "PE4: A+B)", "PE4: (A))+(B"}) {
    SCOPED_TRACE(refused);
    DRAWEXPRESSION(page, 1016, refused, 0, 0);
    EXPECT_GT(inkInRows(0, h), 20);  // the text as written
    EXPECT_TRUE(FormulaDrawState.RootText.empty());
    EXPECT_FALSE(page.control(1074)->enabled);
  }
  SetSpecies({});
}

TEST_F(FormulaViews, SaveFormulaLabelsOfEachPage) {
  std::vector<std::string> proposals;
  SetFileChooser([&](bool, QWidget*, const std::string& proposal, const std::string&, const std::string&) {
    proposals.push_back(proposal);
    return std::string();
  });
  ShowTab(138);
  ui::FormulaTexts.Refreshable = "k1=2*k0";
  DRAWEXPRESSION(DialogTable[138], 1016, ui::FormulaTexts.Refreshable, 0, 0);
  SAVEFORMULA(DialogTable[138], 1074, dlg_click);
  ShowTab(142);
  ui::FormulaTexts.Exchange = "d(O2)/dt=k*OH";
  DRAWEXPRESSION(DialogTable[142], 1016, ui::FormulaTexts.Exchange, 0, 0);
  SAVEFORMULA(DialogTable[142], 1074, dlg_click);
  ShowTab(105);
  solvarion::FormulaTexts[1] = "RE4: e[-] + O2 = O2[-]; A=1.9E10";
  SAVEFORMULA(DialogTable[105], 1074, dlg_click);
  const std::string base = (dir_ / "ox_").string();
  EXPECT_EQ(proposals, (std::vector<std::string>{base + "Refr_k1.emf", base + "d(O2)_dt.emf", base + "RE4.emf"}));
  // From a page without a formula.
  port_->shown.clear();
  ShowTab(109);
  SAVEFORMULA(DialogTable[109], 1074, dlg_click);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Internal error - SaveFormula from unknown window");
  SetFileChooser({});
}

TEST_F(FormulaViews, ReactionRowsAndTheirMetafile) {
  ReactionList.allocate(1, 30);
  for (int i = 1; i <= 30; ++i) ReactionList(i) = "RE" + std::to_string(i) + ": H2O2 = OH + OH; A=1";
  ReactionList(2) = "RE2: e[-] + O2 = O2[-]; A=1.9E10";
  ReactionCount = 30;
  ShowTab(105);
  DialogObject& page = DialogTable[105];
  // The selected reaction, as the reaction editor leaves it: marked and measured.
  solvarion::FormulaTexts[1] = ReactionList(2);
  DRAWREACTIONS(page, 1016, 30);
  EXPECT_GT(apptest::InkOf(page.widget(1016)), 100);
  EXPECT_EQ(page.control(1018)->maximum, 30);
  EXPECT_EQ(page.control(1018)->pagestep, ReactionRows);
  EXPECT_GT(ReactionFormulaWidth, 60);
  page.window()->grab().save(QString::fromStdString(Output("formula_reaction_page.png")));
  const int width = ReactionFormulaWidth;

  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return (dir_ / "re2.emf").string();
  });
  SAVEFORMULA(page, 1074, dlg_click);
  const std::string b = apptest::ReadAll(dir_ / "re2.emf");
  const Emf e = ReadEmf(b);
  ASSERT_TRUE(e.whole);
  EXPECT_EQ(I32(b, 32), (width + 10) * 32);  // 5 pixels either side
  EXPECT_EQ(I32(b, 36), FormulaFontPoints() * 96);
  // e, its raised minus, the "+", O, the lowered 2, the arrow (a polyline), ...
  const std::vector<std::string> want = {"e", "-", "+", "O", "2"};
  for (const std::string& w : want)
    EXPECT_NE(std::find(e.texts.begin(), e.texts.end(), w), e.texts.end()) << "[" << w << "]";
  EXPECT_TRUE(std::count(e.types.begin(), e.types.end(), 4u) + std::count(e.types.begin(), e.types.end(), 87u) >= 2);
  fs::copy_file(dir_ / "re2.emf", Output("formula_re2.emf"), fs::copy_options::overwrite_existing);
  SetFileChooser({});
  solvarion::FormulaTexts[1].clear();
  ReactionList.release();
  ReactionCount = 0;
}

TEST_F(FormulaViews, DebugModeWritesTheTraceOfEveryStage) {
  const fs::path folder = fs::current_path();
  fs::current_path(dir_);
  Settings.DebugMode = true;
  ShowTab(143);
  DRAWEXPRESSION(DialogTable[143], 1016, "PE3: a/b ! ratio", 0, 0);
  Settings.DebugMode = false;
  fs::current_path(folder);
  std::ifstream in(dir_ / "Solvarion.exp");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Solvarion expression analysis");
  EXPECT_EQ(lines[2], "Expression: PE3: a/b ! ratio");
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  EXPECT_TRUE(has("After AnalyzeExpression - line:   \\002"));
  EXPECT_TRUE(has("After DropParentesis - line:   \\002"));
  EXPECT_TRUE(has("After PositionExpression:"));
  EXPECT_TRUE(has(" calls of DrawItem"));
  // The item lines: number, parts, the operator's code and character.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("    1   a", 0) == 0 && l.find(" 7 = /") != std::string::npos;
  })) << [&] {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }();
  // One line per drawing call of the final pass, the root first (at level 0).
  const auto calls = std::find(lines.begin(), lines.end(), " calls of DrawItem");
  ASSERT_LT(calls + 3, lines.end());
  EXPECT_NE(calls[3].find("    0 \"\\002\""), std::string::npos) << calls[3];
  // Without debug mode nothing is written.
  fs::remove(dir_ / "Solvarion.exp");
  fs::current_path(dir_);
  DRAWEXPRESSION(DialogTable[143], 1016, "PE3: a/b", 0, 0);
  fs::current_path(folder);
  EXPECT_FALSE(fs::exists(dir_ / "Solvarion.exp"));
}

// The reaction rows keep their page by its template: after the program has
// ended and started again in one process, a scroll of the rows that comes
// before the new page has drawn them draws on the new page, never on the
// page object that went at the end.
TEST(FormulaViewsRestart, ScrollingTheRowsAfterANewStartDrawsOnTheNewPage) {
  const auto reactions = [] {
    ReactionList.allocate(1, 30);
    for (int i = 1; i <= 30; ++i) ReactionList(i) = "RE" + std::to_string(i) + ": H2O2 = OH + OH; A=1";
    ReactionCount = 30;
  };
  SettingsRecord saved;
  fs::path dir;
  ASSERT_TRUE(apptest::StartProgram("reactions-first", saved, dir));
  reactions();
  SelectTab(TabOf(105));
  DRAWREACTIONS(DialogTable[105], 1016, 30);
  apptest::StopProgram(saved);

  ASSERT_TRUE(apptest::StartProgram("reactions-again", saved, dir));
  reactions();
  SelectTab(TabOf(105));  // its deferred drawing has not come yet
  auto* bar = qobject_cast<QScrollBar*>(DialogTable[105].widget(1018));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  QTest::keyClick(bar, Qt::Key_Down);
  EXPECT_GT(apptest::InkOf(DialogTable[105].widget(1016)), 100);
  ReactionList.release();
  ReactionCount = 0;
  apptest::StopProgram(saved);
}
