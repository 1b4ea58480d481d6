// Layout and drawing of formulas on the recording canvas: a table of
// expressions and reactions against stored drawings, and the placements
// that the typesetting rules fix (raised exponents, the fraction bar, charges
// and counts of species, the arrow, text placed by its top-left corner).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/timers.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "graphics/formula/expression_items.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/formula/formula_views.h"
#include "graphics/formula/reaction_view.h"
#include "recording_canvas.h"

using namespace solvarion;
using namespace solvarion::ui;
using solvarion::ui::testing::RecordingCanvas;

namespace {

void SetSpecies(const std::vector<std::string>& names) {
  SpeciesNames.allocate(0, static_cast<int>(names.size()));
  SpeciesNames(0) = "TIME";
  for (std::size_t i = 0; i < names.size(); ++i) SpeciesNames(static_cast<int>(i) + 1) = names[i];
  RunParameters.SpeciesCount = static_cast<int>(names.size());
}

// The texts and lines drawn on DC since the last clear; each text with the
// height of its font, "b" bold, "i" italic.
std::vector<std::string> Drawn(const RecordingCanvas& dc) {
  std::vector<std::string> out;
  std::string font;
  for (const std::string& r : dc.log) {
    if (r.rfind("font ", 0) == 0) {
      std::istringstream in(r);
      std::string word, face, height;
      in >> word >> face >> height;
      font = height;
      while (in >> word) {
        if (word == "bold") font += "b";
        if (word == "italic") font += "i";
      }
    } else if (r.rfind("text ", 0) == 0) {
      const std::size_t quote = r.find('"');
      out.push_back(r.substr(0, quote) + font + " " + r.substr(quote));
    } else if (r.rfind("line ", 0) == 0) {
      out.push_back(r);
    }
  }
  return out;
}

// Typesets TEXT at (15, 60) with the 12-point formula font at 96 pixels per
// inch (16-pixel characters, 8 pixels wide); the drawing calls.
std::vector<std::string> Typeset(const std::string& text, int* width = nullptr) {
  RecordingCanvas dc(96 / 2.54);
  const std::string root = PrepareExpression(dc, text, "Arial", 12);
  dc.log.clear();
  const int w = DrawExpressionPass(dc, root, 15, 60);
  if (width) *width = w;
  FormulaDrawState.DrawDC = nullptr;
  return Drawn(dc);
}

std::vector<std::string> Reaction(const std::string& body, int* end = nullptr) {
  RecordingCanvas dc(96 / 2.54);
  MakeReactionFonts(dc, "Arial", 12);
  dc.log.clear();
  int x = 40, y = 20;
  PLOTFORMULA(dc, x, y, body);
  if (end) *end = x;
  return Drawn(dc);
}

bool Has(const std::vector<std::string>& records, const std::string& line) {
  return std::find(records.begin(), records.end(), line) != records.end();
}

std::string Joined(const std::vector<std::string>& records) {
  std::string s;
  for (const auto& r : records) s += "  " + r + "\n";
  return s;
}

// Compares the drawing of every case with the stored one in FILE; with
// SOLVARION_UPDATE_GOLDEN set the file is written instead.
void CompareWithStored(const std::string& file, const std::vector<std::pair<std::string, std::string>>& drawn) {
  std::string all;
  for (const auto& [title, records] : drawn) all += "== " + title + "\n" + records;
  const std::filesystem::path path = std::filesystem::path(SOLVARION_TEST_DATA) / "formulas" / file;
  if (std::getenv("SOLVARION_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << all;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream stored;
  stored << in.rdbuf();
  // Case by case, so that a difference names its expression.
  std::vector<std::string> blocks;
  std::string s = stored.str();
  for (std::size_t at = s.find("== "); at != std::string::npos;) {
    const std::size_t next = s.find("\n== ", at);
    blocks.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  ASSERT_EQ(blocks.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i)
    EXPECT_EQ(blocks[i], "== " + drawn[i].first + "\n" + drawn[i].second);
}

}  // namespace

TEST(FormulaLayout, ExpressionTableAsStored) {
  SetSpecies({"OH", "H2O2", "O2[-]", "Fe[+3]", "e-"});
  const std::vector<std::string> expressions = {
      "a/b",
      "a/b/c",
      "(a/b)/(c/d)",
      "(k1*OH+k2)/(1+(k3/k4)/(k5+k6))",
      "x^2",
      "a^b^c",
      "(a+b)^2",
      "exp(-Ea/(R*T))",
      "sqrt(x+1)",
      "sqrt(a/b)",
      "log10(k2)",
      "sin(x)+cos(x)^2",
      "x=-5",
      "a*-b",
      "2.5E-3*OH",
      "1E6",
      "-k1*OH*H2O2+k2*O2[-]*Fe[+3]",
      "k1+k2+k3+k4+k5+k6+k7+k8+k9+k10+k11+k12+k13+k14+k15+k16+k17+k18+k19+k20",
      "2(a+b)",
      "Fe(CN)6",
      "d(OH)/dt=k*e-*OH ! comment",
  };
  std::vector<std::pair<std::string, std::string>> drawn;
  for (const std::string& e : expressions) drawn.push_back({e, Joined(Typeset(e))});
  CompareWithStored("expressions.txt", drawn);
  SetSpecies({});
}

TEST(FormulaLayout, ReactionTableAsStored) {
  const std::vector<std::string> reactions = {
      "H2O2 = OH + OH ;",
      "e- + H2O2 = OH + OH[-] ;",
      "e[-] + O2 = O2[-] ;",
      "Fe[+++] + e[-] = Fe[++] ;",
      "e[-] + H2O2 = OH + OH[-] ;",
      "2*e[-] = H2 + 2*OH[-] ;",
      "e[-] + H[+] = H ;",
      "Fe[+++] + OH[-] = Fe[++] + OH ;",
      "2*OH = H2O2 ;",
      "2OH = H2O2 ;",
      "Cl2[-] + Cu[0] = 2Cl[-] + Cu[+] ;",
      "H2[x] + HO2 = H + H2O + O2 + OH ;",
      "Fe(CN)6[3-] + e[-] = Fe(CN)6[4-] ;",
  };
  std::vector<std::pair<std::string, std::string>> drawn;
  for (const std::string& r : reactions) drawn.push_back({r, Joined(Reaction(r))});
  CompareWithStored("reactions.txt", drawn);
}

TEST(FormulaLayout, PlacementsOfTheRules) {
  SetSpecies({"Fe[+3]", "H2O2"});
  // At 96 pixels per inch 12 points are 16 pixels, 10 points 13; the
  // recording canvas makes a character half its height wide.
  // x^2: the exponent 8 pixels above the line, in the smaller font, 2 pixels
  // after the base (the gap every piece of plain text leaves).
  auto r = Typeset("x^2");
  EXPECT_EQ(r, (std::vector<std::string>{"text 15,60 16 \"x\"", "text 25,52 13 \"2\""}));
  // a/b: a bar 8 pixels below the top line; numerator and denominator a
  // level down (the same size as level 0), each off the line by
  // H x h / 24 = 16 x 16 / 24 pixels.
  r = Typeset("a/b");
  EXPECT_TRUE(Has(r, "line 15,68 33,68 15,68")) << Joined(r);
  EXPECT_TRUE(Has(r, "text 15,50 16 \" a\"")) << Joined(r);
  EXPECT_TRUE(Has(r, "text 15,70 16 \" b\"")) << Joined(r);
  // 2.5E-3: mantissa, middle dot, 10 with the raised, spaced exponent.
  r = Typeset("2.5E-3");
  EXPECT_EQ(r, (std::vector<std::string>{"text 15,60 16 \"2.5\"", "text 41,60 16 \"\xB7\"", "text 51,60 16 \"10\"",
                                         "text 69,52 13 \" - 3\""}));
  // A species with a charge: Fe, the "+" raised 7 pixels, the 3 on the line.
  r = Typeset("Fe[+3]");
  EXPECT_EQ(r, (std::vector<std::string>{"text 15,60 16 \"Fe\"", "text 31,53 16 \"+\"", "text 39,60 16 \"3\""}));
  // A species as a chemical formula: counts lowered 6 pixels in the smaller font.
  r = Typeset("H2O2");
  EXPECT_EQ(r, (std::vector<std::string>{"text 15,60 16 \"H\"", "text 23,66 13 \"2\"", "text 29,60 16 \"O\"",
                                         "text 37,66 13 \"2\""}));
  // Contents 31 pixels high or more get the double-size parentheses, raised by a third of their height.
  r = Typeset("exp(a/b)");
  EXPECT_TRUE(Has(r, "text 41,50 32 \"(\"")) << Joined(r);
  SetSpecies({});
}

// Under a root a raised charge stays below the bar (on it, OH[-] under the
// root would read as the root of OH); a root without a charge keeps its bar
// on the line's top.
TEST(FormulaLayout, AChargeUnderARootStaysBelowTheBar) {
  SetSpecies({"OH[-]", "OH", "Fe[+3]"});
  struct Case {
    const char* text;
    const char* charge;  // the raised sign drawn, "" none
  } cases[] = {{"sqrt(OH[-])", "-"}, {"sqrt(2*OH[-])", "-"}, {"sqrt(Fe[+3]/OH)", "+"}, {"sqrt(OH)", ""}};
  for (const Case& c : cases) {
    const auto r = Typeset(c.text);
    int barY = -1, chargeTop = 1000;
    for (const std::string& d : r) {
      int x0, y0, x1, y1, x2, y2, x3, y3;
      if (std::sscanf(d.c_str(), "line %d,%d %d,%d %d,%d %d,%d", &x0, &y0, &x1, &y1, &x2, &y2, &x3, &y3) == 8)
        barY = y3;
      const std::size_t quote = d.find('"');
      if (d.rfind("text ", 0) == 0 && *c.charge && d.substr(quote) == std::string("\"") + c.charge + "\"") {
        int x = 0, y = 0;
        std::sscanf(d.c_str(), "text %d,%d", &x, &y);
        chargeTop = std::min(chargeTop, y);
      }
    }
    ASSERT_GE(barY, 0) << c.text << "\n" << Joined(r);
    if (*c.charge) {
      ASSERT_LT(chargeTop, 1000) << c.text << "\n" << Joined(r);
      EXPECT_LT(barY, chargeTop) << c.text << "\n" << Joined(r);
    } else {
      EXPECT_EQ(barY, 60) << Joined(r);
    }
  }
  SetSpecies({});
}

TEST(FormulaLayout, ReactionPlacements) {
  // S = 12: the reaction font 16 pixels bold, counts 7 pixels below the line
  // in 9 points (12 pixels, bold), a "+" charge 7 pixels above the line, a
  // "-" charge 8 above the last writing, the arrow 9 pixels below the top.
  auto r = Reaction("H2O2 = OH + OH ;");
  EXPECT_EQ(r[0], "text 40,20 16b \"H\"");
  EXPECT_EQ(r[1], "text 48,27 12b \"2\"");
  EXPECT_EQ(r[4], "line 73,29 89,29 81,32 81,27 89,29 89,30 81,32 81,27 89,30 72,30");
  r = Reaction("OH[-] ;");
  EXPECT_TRUE(Has(r, "text 57,12 16b \"-\"")) << Joined(r);
  r = Reaction("Fe[+++] ;");
  EXPECT_TRUE(Has(r, "text 57,13 16b \"+ + +\"")) << Joined(r);
  // A neutral charge in the small bold font; a coefficient in the normal size.
  r = Reaction("Cu[0] ;");
  EXPECT_TRUE(Has(r, "text 57,13 12b \"0\"")) << Joined(r);
  r = Reaction("2*OH ;");
  EXPECT_EQ(r[0], "text 40,20 16b \"2\"");
  r = Reaction("2OH ;");
  EXPECT_EQ(r[0], "text 40,27 12b \"2\"");
  // The letters of one species do not decide the counts of the next: the
  // 2 of O2 is lowered after e[-] as after any other species.
  r = Reaction("e[-] + O2 ;");
  EXPECT_EQ(r.back(), "text 77,27 12b \"2\"") << Joined(r);
  r = Reaction("e2 + H2O2 ;");
  EXPECT_EQ(r[1], "text 48,20 16b \"2\"") << Joined(r);
  EXPECT_EQ(r[4], "text 76,27 12b \"2\"") << Joined(r);
  // Counts and coefficients keep all their digits: S546 is not S54.
  r = Reaction("S546+A1000=3*B ;");
  EXPECT_EQ(r[1], "text 48,27 12b \"546\"") << Joined(r);
  EXPECT_TRUE(Has(r, "text 86,27 12b \"1000\"")) << Joined(r);
  r = Reaction("100*H2 ;");
  EXPECT_EQ(r[0], "text 40,20 16b \"100\"") << Joined(r);
  // A text that ends in a count still shows it.
  r = Reaction("O2");
  EXPECT_EQ(r.back(), "text 48,27 12b \"2\"");
}

TEST(FormulaLayout, ThePlainRestOfAFullTableIsDrawn) {
  SetSpecies({});
  // 400 terms, twice what the item table holds, within the 1000 characters.
  std::string sum = "w";
  for (int i = 1; i < 399; ++i) sum += "+x";
  sum += "+z";
  int width = 0;
  const auto r = Typeset(sum, &width);
  EXPECT_TRUE(ExpressionItems.overflow);
  // The first terms as plain text, the last ones through their items: every term drawn once.
  std::string text;
  for (const auto& s : r)
    if (s.rfind("text ", 0) == 0) text += s.substr(s.find('"') + 1, s.rfind('"') - s.find('"') - 1);
  EXPECT_EQ(text.rfind("w + x + x", 0), 0u) << text.substr(0, 100);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 398);
  EXPECT_EQ(std::count(text.begin(), text.end(), '+'), 399);
  EXPECT_EQ(text.back(), 'z');
  EXPECT_GT(width, 1000);
}

// A sign at the start of an expression (after "PE1:" or "=") goes with the
// base of a power, as the run reads it: -A^2 is (-A)^2, so the drawing puts
// "(" before the sign and ")" before the raised exponent.
TEST(FormulaLayout, ALeadingSignBeforeAPowerIsDrawnInsideTheParentheses) {
  SetSpecies({"A", "B", "O2"});
  for (const char* t : {"-A^2", "PE1: -A^2", "PE1: -A^(-2)", "PE1: -(A+B)^2", "PE1: -A^2*B", "d(O2)/dt=-A^2"}) {
    SCOPED_TRACE(t);
    const std::vector<std::string> drawn = Typeset(t);
    // Texts on the line (y 60) and raised (y 52), in order.
    std::vector<std::string> line;
    std::size_t raisedAt = std::string::npos;
    for (const std::string& r : drawn) {
      if (r.rfind("text ", 0) != 0) continue;
      const std::string text = r.substr(r.find('"') + 1, r.rfind('"') - r.find('"') - 1);
      if (r.find(",52 ") != std::string::npos) {
        if (raisedAt == std::string::npos) raisedAt = line.size();
      } else {
        line.push_back(text);
      }
    }
    ASSERT_NE(raisedAt, std::string::npos) << Joined(drawn);
    std::size_t sign = 0;
    while (sign < line.size() && line[sign].find('-') == std::string::npos) ++sign;
    ASSERT_LT(sign, line.size()) << Joined(drawn);
    ASSERT_GT(sign, 0u) << Joined(drawn);
    EXPECT_EQ(line[sign - 1], "(") << Joined(drawn);
    EXPECT_EQ(line[raisedAt - 1], ")") << Joined(drawn);
  }
  SetSpecies({});
}

// A charge in a denominator stands below the fraction bar (the middle of
// its minus sign under the bar), also in a fraction inside a fraction: a
// charge raised over the bar reads as part of the numerator.
TEST(FormulaLayout, AChargeInADenominatorStaysBelowTheBar) {
  SetSpecies({"OH", "H2O2", "e[-]", "O2[-]", "A"});
  for (const char* t : {"PE1: OH/O2[-]", "PE1: e[-]/O2[-]", "PE3: (OH/H2O2)/(e[-]/O2[-])", "PE1: A/e[-]"}) {
    SCOPED_TRACE(t);
    const std::vector<std::string> drawn = Typeset(t);
    int minusMiddle = -1;  // of the last minus sign drawn
    int bars = 0;
    for (const std::string& r : drawn) {
      int x = 0, y = 0, h = 0, x1 = 0, y1 = 0;
      if (r.find("\"-\"") != std::string::npos && std::sscanf(r.c_str(), "text %d,%d %d", &x, &y, &h) == 3) {
        minusMiddle = y + h / 2;
      } else if (std::sscanf(r.c_str(), "line %d,%d %d,%d", &x, &y, &x1, &y1) == 4 && y == y1) {
        // The denominator is drawn just before its bar, its charge last.
        if (minusMiddle >= 0) {
          ++bars;
          EXPECT_GT(minusMiddle, y + 1) << Joined(drawn);
        }
        minusMiddle = -1;
      }
    }
    EXPECT_GE(bars, 1);
  }
  SetSpecies({});
}

// The reaction rows of the formula area: each row is labelled with its
// reaction's number, written whole when it is too long for its field (a
// large case's reactions 10000 and on showed as stars) and never cut at the
// area's left edge, and blank lines of the list take no row.
TEST(FormulaLayout, ReactionRowsAreLabelledWithTheirWholeNumbers) {
  SetSpecies({"A", "B"});
  ReactionList.allocate(1, 123456);
  const std::vector<int> used = {7, 9999, 10000, 123456};
  for (int i : used) ReactionList(i) = "RE" + std::to_string(i) + ": A = B; A=1";
  ReactionCount = 123456;
  for (int selected : {0, 2, 3, 4}) {
    ListSelections.ReactionDrawing = selected;
    RecordingCanvas dc(96 / 2.54);
    MakeReactionFonts(dc, "Arial", 12);
    dc.texts.clear();
    DrawReactionRows(dc, 1, 300);
    std::vector<std::string> labels;
    for (const auto& t : dc.texts)
      if (!t.text.empty() && t.text.back() == ':') {
        labels.push_back(t.text);
        EXPECT_GE(t.x, 2) << t.text << " runs out at the left edge";
      }
    std::vector<std::string> expected = {"   7:", "9999:", "10000:", "123456:"};
    if (selected == 2) expected[1] = ">9999:";
    if (selected == 3) expected[2] = ">10000:";
    if (selected == 4) expected[3] = ">123456:";
    EXPECT_EQ(labels, expected) << "selected " << selected;
  }
  ListSelections.ReactionDrawing = 0;
  ReactionList.release();
  ReactionCount = 0;
  SetSpecies({});
}

namespace solvarion::ui {
namespace {

// Text records of a drawing: position, size and the text.
struct DrawnText {
  int x, y, size;
  std::string text;
};
std::vector<DrawnText> TextsOf(const std::vector<std::string>& records) {
  std::vector<DrawnText> out;
  for (const std::string& r : records) {
    DrawnText t{};
    char quoted[256] = {};
    if (std::sscanf(r.c_str(), "text %d,%d %d%*[^\"]\"%255[^\"]\"", &t.x, &t.y, &t.size, quoted) == 4) {
      t.text = quoted;
      out.push_back(t);
    }
  }
  return out;
}

// A charged species is typeset after any operator: after "(" and a minus,
// after a plus, a product or a quotient, its name is never drawn raw.
TEST(FormulaLayout, AChargedSpeciesAfterAnyOperatorIsTypeset) {
  SetSpecies({"OH[-]", "Fe[+3]", "A"});
  for (const char* text : {"(-OH[-])", "2*(-OH[-])", "A-OH[-]", "A+(-Fe[+3])", "-OH[-]", "A/(-OH[-])",
                           "(-OH[-])^2"}) {
    const auto r = Typeset(text);
    for (const DrawnText& t : TextsOf(r)) {
      EXPECT_EQ(t.text.find('['), std::string::npos) << text << "\n" << Joined(r);
    }
    bool raised = false;
    for (const DrawnText& t : TextsOf(r)) raised = raised || t.text == "-" || t.text == "+" || t.text == "3+";
    EXPECT_TRUE(raised) << text << "\n" << Joined(r);
  }
  SetSpecies({});
}

// A species whose name holds parentheses is typeset as a formula wherever
// it stands: its counts lowered, its charge raised, never its name raw
// with the braces of a formula group.
TEST(FormulaLayout, SpeciesWithParenthesesAreTypesetAsFormulas) {
  SetSpecies({"Fe(CN)6[---]", "Cu(NH3)4[++]", "Fe(CN)6", "A"});
  struct Case {
    const char* text;
    const char* lowered;  // a count drawn 6 pixels below its name's line
  } cases[] = {{"Fe(CN)6[---]", "6"},        {"2*Fe(CN)6[---]+A", "6"}, {"Cu(NH3)4[++]/Fe(CN)6", "4"},
               {"A^2*Cu(NH3)4[++]", "4"},     {"Fe(CN)6", "6"},          {"SQRT(Fe(CN)6[---])", "6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = Typeset(c.text);
    bool lowered = false, raised = false;
    std::vector<DrawnText> texts = TextsOf(r);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const DrawnText& t = texts[i];
      EXPECT_EQ(t.text.find_first_of("{}[]"), std::string::npos) << Joined(r);
      if (t.text == c.lowered && i > 0 && t.y == texts[i - 1].y + 6) lowered = true;
      if ((t.text == "-" || t.text == "+") && i > 0 && t.y < texts[i - 1].y) raised = true;
    }
    EXPECT_TRUE(lowered) << Joined(r);
    if (std::string(c.text).find('[') != std::string::npos) {
      EXPECT_TRUE(raised) << Joined(r);
    }
  }
  SetSpecies({});
}

// A root sign starts where its item starts: the character before it is not
// struck through by the hook.
TEST(FormulaLayout, ARootSignLeavesTheCharacterBeforeIt) {
  for (const char* text : {"a*sqrt(b)", "2*sqrt(x+1)", "a+sqrt(a/b)", "k-sqrt(exp(a/b))"}) {
    const auto r = Typeset(text);
    int before = 0;  // right end of the last text left of the root's hook
    int hook = 1 << 30;
    for (const std::string& d : r) {
      int x0, y0, x1, y1, x2, y2, x3, y3;
      if (std::sscanf(d.c_str(), "line %d,%d %d,%d %d,%d %d,%d", &x0, &y0, &x1, &y1, &x2, &y2, &x3, &y3) == 8)
        hook = std::min(hook, std::min(x0, x1));
    }
    ASSERT_LT(hook, 1 << 30) << text << "\n" << Joined(r);
    for (const DrawnText& t : TextsOf(r))
      if (t.x < hook) before = std::max(before, t.x + static_cast<int>(t.text.size()) * (t.size / 2));
    EXPECT_LE(before, hook) << text << "\n" << Joined(r);
  }
}

}  // namespace
}  // namespace solvarion::ui
