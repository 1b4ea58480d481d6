#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/splines.h"
#include "engine/input/rate_tables.h"
#include "engine/input/translation.h"

namespace solvarion {
namespace {

// A fresh case with the given reaction lines (as the reader stores them),
// refreshable parameter names and table lines.
void Translate(const std::vector<std::string>& lines, const std::vector<std::string>& rps = {},
               const std::vector<std::string>& tables = {}, int extraCount = 0) {
  RunParameters = RunParametersRecord{};
  ErrorText.clear();
  ErrorLine.clear();
  ReleaseTranslation();
  const int n = static_cast<int>(lines.size()) + extraCount;
  ReactionLines.allocate(1, n);  // entries beyond the lines stay blank
  for (std::size_t i = 0; i < lines.size(); ++i) ReactionLines(static_cast<int>(i) + 1) = lines[i];
  RunParameters.ReactionLineCount = n;
  RPNames.allocate(1, static_cast<int>(rps.size()));
  for (std::size_t i = 0; i < rps.size(); ++i) RPNames(static_cast<int>(i) + 1) = rps[i];
  RunParameters.RPCount = static_cast<int>(rps.size());
  TableLines.allocate(1, static_cast<int>(tables.size()));
  for (std::size_t i = 0; i < tables.size(); ++i) TableLines(static_cast<int>(i) + 1) = tables[i];
  RunParameters.TableLineCount = static_cast<int>(tables.size());
  CHEMTRAN();
}

std::vector<std::string> Species() {
  std::vector<std::string> out;
  for (int s = 1; s <= RunParameters.ChemicalSpeciesCount; ++s) out.push_back(SpeciesNames(s));
  return out;
}

std::vector<std::vector<int>> Terms() {
  std::vector<std::vector<int>> out;
  for (int k = 1; k <= RunParameters.ReactionTermCount; ++k) {
    const ReactionTerm& t = ReactionTerms(k);
    out.push_back({t.Species, t.Coefficient, t.Reaction, t.Reactant1, t.Reactant2});
  }
  return out;
}

TEST(TranslationTest, SpeciesMatrixTermsAndParameters) {
  Translate({"RE1:OH+OH=H2O2;A=5.5E9",
             "RE7:e[-]+H2O2=OH+OH[-];A=1.1E10,B=0.5,EA=1.2E4,Q=3",
             "RE3:A+B=C;a=1,ea=-2",
             "RE4:Fe[++]+OH=Fe[+++]+OH[-];q=0,A=3.0E8",
             "RE5:oh=2*OH+3*C;A=1.5-3"});
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  const std::vector<std::string> names{"OH", "H2O2", "e[-]", "OH[-]", "A", "B", "C", "Fe[++]", "Fe[+++]", "oh"};
  EXPECT_EQ(Species(), names);
  const int ns = static_cast<int>(names.size());
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, ns);
  EXPECT_EQ(RunParameters.SpeciesCount, ns);
  EXPECT_EQ(SpeciesNames(0), "TIME");
  EXPECT_EQ(SpeciesNames.ubound(), ns + 2);  // no exchange lines: room for TEMP, TEMP2
  EXPECT_EQ(StoichiometryMatrix.extent1(), 5);
  EXPECT_EQ(StoichiometryMatrix.extent2(), ns);

  // Net changes, reaction by reaction (species in the order above).
  const int expected[5][10] = {{-2, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                               {1, -1, -1, 1, 0, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, -1, -1, 1, 0, 0, 0},
                               {-1, 0, 0, 1, 0, 0, 0, -1, 1, 0},
                               {2, 0, 0, 0, 0, 0, 3, 0, 0, -1}};
  for (int r = 1; r <= 5; ++r)
    for (int s = 1; s <= ns; ++s) EXPECT_EQ(StoichiometryMatrix(r, s), expected[r - 1][s - 1]) << r << "," << s;

  const std::vector<std::vector<int>> terms{
      {1, -2, 1, 1, 1}, {2, 1, 1, 1, 1},                                          // OH+OH=H2O2
      {3, -1, 2, 3, 2}, {2, -1, 2, 3, 2}, {1, 1, 2, 3, 2}, {4, 1, 2, 3, 2},      // e+H2O2=OH+OH[-]
      {5, -1, 3, 5, 6}, {6, -1, 3, 5, 6}, {7, 1, 3, 5, 6},                        // A+B=C
      {8, -1, 4, 8, 1}, {1, -1, 4, 8, 1}, {9, 1, 4, 8, 1}, {4, 1, 4, 8, 1},      // Fe[++]+OH=...
      {10, -1, 5, 10, 0}, {1, 2, 5, 10, 0}, {7, 3, 5, 10, 0}};                    // oh=2*OH+3*C
  EXPECT_EQ(Terms(), terms);
  EXPECT_EQ(ReactionTerms.size(), static_cast<int>(terms.size()));

  EXPECT_EQ(ReactantTable(1, 1), 1);
  EXPECT_EQ(ReactantTable(2, 1), 1);
  EXPECT_EQ(ReactantTable(1, 5), 10);
  EXPECT_EQ(ReactantTable(2, 5), 0);
  EXPECT_EQ(ReactionNumbers.vec(), (std::vector<int>{1, 7, 3, 4, 5}));

  EXPECT_EQ(RateLaws(1).N, 0);
  EXPECT_DOUBLE_EQ(RateLaws(1).A, 5.5e9);
  EXPECT_DOUBLE_EQ(RateLaws(2).A, 1.1e10);
  EXPECT_DOUBLE_EQ(TemperatureExponents(2), 0.5);
  EXPECT_DOUBLE_EQ(ActivationEnergies(2), 1.2e4);
  EXPECT_DOUBLE_EQ(ReactionHeats(2), 3.0);
  EXPECT_DOUBLE_EQ(RateLaws(3).A, 1.0);
  EXPECT_DOUBLE_EQ(ActivationEnergies(3), -2.0);
  EXPECT_DOUBLE_EQ(ReactionHeats(4), 0.0);
  EXPECT_DOUBLE_EQ(RateLaws(4).A, 3.0e8);
  EXPECT_DOUBLE_EQ(RateLaws(5).A, 1.5e-3);
  EXPECT_TRUE(RunParameters.ReactionHeatsGiven);
  EXPECT_TRUE(RunParameters.TemperatureDependentRates);
}

TEST(TranslationTest, RateLawKindsAndFlags) {
  Translate({"RE1:X=Y;Q=1.0E3,A=<kx", "RE2:Y=Z;B=0", "RE3:Z=W;A=0,B=2", "RE4:W=V;Q=0,A=7"}, {"ka", "kx"});
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RateLaws(1).N, -2);
  EXPECT_DOUBLE_EQ(ReactionHeats(1), 1.0e3);
  // No "A=": the rate constant is 0, never an unset value.
  EXPECT_EQ(RateLaws(2).N, 0);
  EXPECT_EQ(RateLaws(2).A, 0.0);
  EXPECT_EQ(RateLaws(3).A, 0.0);
  EXPECT_DOUBLE_EQ(TemperatureExponents(3), 2.0);
  EXPECT_TRUE(RunParameters.TemperatureDependentRates);  // B=0 counts as given
  EXPECT_TRUE(RunParameters.ReactionHeatsGiven);

  Translate({"RE1:X=Y;Q=0,A=7"});
  ASSERT_FALSE(ErrorSet());
  EXPECT_FALSE(RunParameters.ReactionHeatsGiven);
  EXPECT_FALSE(RunParameters.TemperatureDependentRates);
}

TEST(TranslationTest, StoredLinesOnlyAreTranslated) {
  // The pre-scan counted a stray "RE" line elsewhere: entry 3 was never stored.
  Translate({"RE1:A=B;A=1", "RE2:B=C;A=2"}, {}, {}, 1);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.ReactionLineCount, 2);
  EXPECT_EQ(RateLaws.size(), 2);
  EXPECT_EQ(StoichiometryMatrix.extent1(), 2);
  EXPECT_EQ(RunParameters.ReactionTermCount, 4);

  // No reactions at all.
  Translate({});
  ASSERT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 0);
  EXPECT_EQ(RunParameters.ReactionTermCount, 0);
  EXPECT_EQ(SpeciesNames.lbound(), 0);
  EXPECT_EQ(SpeciesNames.ubound(), 2);
  EXPECT_EQ(SpeciesNames(0), "TIME");

  // A second translation starts afresh.
  Translate({"RE1:A=B;A=1"});
  CHEMTRAN();
  ASSERT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.ReactionTermCount, 2);
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 2);
}

TEST(TranslationTest, DuplicateReactions) {
  struct Case { std::string first, second; bool duplicate; };
  const std::vector<Case> cases{
      {"RE1:A=B;A=1", "RE2:A=B;A=2", true},
      {"RE1:A+B=C;A=1", "RE2:B+A=C;A=1", true},
      {"RE1:A+A=B;A=1", "RE2:2*A=B;A=1", true},
      {"RE1:A=B+B;A=1", "RE2:A=2*B;A=1", true},
      {"RE1:A=B+C;A=1", "RE2:A=C+B;A=1", true},
      {"RE1:A=B;A=1", "RE2:A=2*B;A=1", false},
      {"RE1:A+B=A+C;A=1", "RE2:A+B=C;A=1", false},
      // The same species, split otherwise between the two sides.
      {"RE1:A+B=C;A=1", "RE2:A=B+C;A=1", false},
      {"RE1:A+A=B;A=1", "RE2:A=A+B;A=1", false},
  };
  for (const Case& c : cases) {
    Translate({c.first, c.second});
    if (c.duplicate) {
      EXPECT_EQ(ErrorText, "DUPLICATE REACTION IS NOT ALLOWED") << c.second;
      EXPECT_EQ(ErrorLine, c.second);
      EXPECT_EQ(RunParameters.ErrorColumn, static_cast<int>(c.second.find(';')) + 1) << c.second;
    } else {
      EXPECT_FALSE(ErrorSet()) << c.second << ": " << ErrorText;
    }
  }
  // Among thousands of reactions over few species (many of one hash
  // neighbourhood), a duplicate is found wherever it stands, by its sides'
  // multisets, and reactions that only look alike are not taken for one.
  std::vector<std::string> many;
  for (int a = 1; a <= 60; ++a)
    for (int b = a; b <= 60; b += 7) many.push_back("RE" + std::to_string(many.size() + 1) + ":S" + std::to_string(a) +
                                                   "+S" + std::to_string(b) + "=P" + std::to_string(a + b) + ";A=1");
  const std::size_t distinct = many.size();
  many.push_back("RE" + std::to_string(many.size() + 1) + ":S40=S40+P80;A=1");
  Translate(many);
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  many.push_back("RE" + std::to_string(many.size() + 1) + ":S47+S40=P87;A=1");
  Translate(many);
  EXPECT_EQ(ErrorText, "DUPLICATE REACTION IS NOT ALLOWED");
  EXPECT_EQ(ErrorLine, many.back());
  EXPECT_GT(distinct, 250u);

  // A catalyst cancels in the matrix but keeps both terms.
  Translate({"RE1:A+B=A+C;A=1"});
  EXPECT_EQ(StoichiometryMatrix(1, 1), 0);
  EXPECT_EQ(RunParameters.ReactionTermCount, 4);
}

TEST(TranslationTest, BadLinesGiveTheirMessageAndColumn) {
  struct Case { std::string line; std::string message; int column; };
  const std::vector<Case> cases{
      {"RE1:", "AN EMPTY REACTION IS NOT ALLOWED", 4},
      {"RE1:!comment", "AN EMPTY REACTION IS NOT ALLOWED", 4},
      {"RE1:=B;A=1", "BAD REACTION SYNTAX IN:", 5},
      {"RE1:A;A=1", "BAD REACTION SYNTAX IN:", 6},
      {"RE1:AB=;A=1", "BAD REACTION SYNTAX IN:", 6},
      {"RE12:0*A=B;A=1", "INVALID NUMBER:", 6},
      {"RE1:X*A=B;A=1", "INVALID NUMBER:", 5},
      {"RE1:3*A=B;A=1", "STOICHIOMETRIC FACTOR EXCEEDS 2 IN:", 5},
      {"RE1:2*A+B=C;A=1", "ORDER OF REACTION EXCEEDS 2 IN:", 10},
      {"RE1:A+2*B=C;A=1", "ORDER OF REACTION EXCEEDS 2 IN:", 10},
      {"RE1:A+B+C=D;A=1", "ORDER OF REACTION EXCEEDS 2 IN:", 10},
      {"RE1:A+A+A=B;A=1", "ORDER OF REACTION EXCEEDS 2 IN:", 10},
      {"RE1:A=B", "ILLEGAL SYNTAX", 8},  // a blank ends no name: refused after B
      {"RE1:A=B+;A=1", "ILLEGAL SYNTAX", 9},
      {"RE1:TEMP=B;A=1", "ILLEGAL SYNTAX", 8},
      {"RE1:A-B=C;A=1", "ILLEGAL SYNTAX", 6},
      // A name of 25 characters: the limit named, the caret under the 25th.
      {"RE1:A=ABCDEFGHIJKLMNOPQRSTUVWXY;A=1", "ILLEGAL SYNTAX: SPECIES NAME LONGER THAN 24 CHARACTERS", 31},
      {"RE1:ABCDEFGHIJKLMNOPQRSTUVWXYZ[-]+B=C;A=1", "ILLEGAL SYNTAX: SPECIES NAME LONGER THAN 24 CHARACTERS", 29},
      {"RE1:A=ABCDEFGHIJKLMNOPQRSTUVWX-;A=1", "ILLEGAL SYNTAX", 31},
      {"RE1:A=ABCDEFGHIJKLMNOPQRSTUVWXY-;A=1", "ILLEGAL SYNTAX", 31},
      {"RE1:A=B=C;A=1", "DUPLICATE EQUALITY SIGN:", 8},
      {"RE1:A=9*X+9*Y+9*Z+6*W;A=1", "REACTION PRODUCT TOO COMPLICATED", 22},
      {"RE1:A=B;", "INPUT AFTER SEMICOLON INCORRECT IN:", 9},
      {"RE1:A=B;C=1", "INPUT AFTER SEMICOLON INCORRECT IN:", 9},
      {"RE1:A=B;A=1,A=2", "INPUT AFTER SEMICOLON INCORRECT IN:", 13},
      {"RE1:A=B;EA=1,ea=2", "INPUT AFTER SEMICOLON INCORRECT IN:", 14},
      {"RE1:A=B;A=1x", "INPUT AFTER SEMICOLON INCORRECT IN:", 12},
      {"RE1:A=B;A=1,", "INPUT AFTER SEMICOLON INCORRECT IN:", 13},
      {"RE1:A=B;A=<kx,B=2", "INPUT AFTER SEMICOLON INCORRECT IN:", 11},
      // A parameter is the whole rate constant, as a table is: B= or EA=
      // beside it would be dropped, so the line is refused.
      {"RE1:A=B;B=2,A=<kx", "INPUT AFTER SEMICOLON INCORRECT IN:", 0},
      {"RE1:A=B;EA=-5000,A=<kx", "INPUT AFTER SEMICOLON INCORRECT IN:", 0},
      {"RE1:A=B;Q=5,EA=1,B=0,A=<kx", "INPUT AFTER SEMICOLON INCORRECT IN:", 0},
      {"RE1:A=B;A=<", "INPUT AFTER SEMICOLON INCORRECT IN:", 11},
      {"RE1:A=B;A=TABLEX", "INPUT AFTER SEMICOLON INCORRECT IN:", 16},
      {"RE1:A=B;A=TABLE,EA=5", "INPUT AFTER SEMICOLON INCORRECT IN:", 0},
      {"RE1:A=B;B=1,A=table", "INPUT AFTER SEMICOLON INCORRECT IN:", 0},
      {"RE1:A=B;A=1.2.3", "INVALID NUMBER:", 11},
      {"RE1:A=B;A=1,Q=e5", "INVALID NUMBER:", 15},
      // A value left out is refused, never read as 0.
      {"RE1:A=B;A=1,EA=", "INVALID NUMBER:", 16},
      {"RE1:A=B;A=1,B=", "INVALID NUMBER:", 15},
      {"RE1:A=B;A=", "INVALID NUMBER:", 11},
      {"RE1:A=B;A=,EA=5000", "INVALID NUMBER:", 11},
      {"RE1:A=B;A=1,Q=", "INVALID NUMBER:", 15},
      {"RE1:A=B;A=1,Q=!heat", "INVALID NUMBER:", 15},
      // As is a sign or a point without a digit.
      {"RE1:A=B;A=-", "INVALID NUMBER:", 11},
      {"RE1:A=B;A=.", "INVALID NUMBER:", 11},
      {"RE1:A=B;A=1,EA=+", "INVALID NUMBER:", 16},
      {"RE1:A=B;A=1,EA=-.", "INVALID NUMBER:", 16},
      {"RE1:A=B;A=1,B=-", "INVALID NUMBER:", 15},
      {"RE1:A=B;A=1,Q=.", "INVALID NUMBER:", 15},
  };
  for (const Case& c : cases) {
    Translate({"RE9:P=Q;A=1", c.line}, {"kx"});
    EXPECT_EQ(ErrorText, c.message) << c.line;
    EXPECT_EQ(ErrorLine, c.line) << c.line;
    EXPECT_EQ(RunParameters.ErrorColumn, c.column) << c.line;
  }
}

TEST(TranslationTest, ValidEdgeLines) {
  for (const std::string line : {"RE1:A=9*X+9*Y+9*Z+5*W;A=1", "RE1:A=3*B;A=1", "RE1:A=B;A=TABLE,Q=5",
                                  "RE1:Temp=B;A=1", "RE1:A=B;Q=2,A=<kx", "RE1:A=B;A=1!,B=x",
                                  "RE1:A=ABCDEFGHIJKLMNOPQRSTUVWX;A=1"}) {
    Translate({line}, {"kx"}, {"TABLE TEMP RE1", "280 1", "300 2"});
    EXPECT_FALSE(ErrorSet()) << line << ": " << ErrorText;
  }
}

TEST(TranslationTest, ScrambledLinesNeverFault) {
  // Lines made of the syntax's own characters: each ends with a message or a
  // translation, never with an index fault, and the tests that follow the
  // translation run on whatever it left.
  const std::vector<std::string> pieces{"A", "B", "OH", "Fe[++]", "[-]", "[", "]", "+", "=", ";", "2*",
                                        "3*", "x*", "A=", "B=", "EA=", "Q=", "1.5", "TABLE", "<kx", ",",
                                        "!", "e5", "-", "(", ")"};
  unsigned seed = 7;
  auto next = [&seed](std::size_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % range);
  };
  int translated = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::string> lines;
    const std::size_t count = 1 + next(3);
    for (std::size_t l = 0; l < count; ++l) {
      std::string line = next(8) == 0 ? "" : "RE" + std::to_string(l + 1) + ":";
      // Mostly the shape "left=right;parameters", pieces scrambled inside.
      const std::size_t length = next(12);
      for (std::size_t k = 0; k < length; ++k) {
        line += pieces[next(pieces.size())];
        if (k == length / 3 && next(2)) line += "=";
        if (k == 2 * length / 3 && next(2)) line += ";A=";
      }
      lines.push_back(line);
    }
    ASSERT_NO_THROW({
      Translate(lines, {"kx"}, {"TABLE TEMP RE1", "1 2", "3 4"});
      CHARGE();
      if (!ErrorSet()) {
        int result = -1;
        CHKBAL(RunParameters.ReactionLineCount, RunParameters.ChemicalSpeciesCount, StoichiometryMatrix, result);
        EXPECT_TRUE(result >= 0 && result <= 2);
        ++translated;
      }
    }) << lines[0];
  }
  EXPECT_GT(translated, 5);  // the scrambling reaches the end of the translation too
}

// Generated reaction systems, each line built from a known left side,
// products and rate constant, some with a comment that holds the syntax's
// own characters and Latin-1 bytes, one now and then a duplicate or a line
// refused for its order or a Latin-1 name: the translation gives what the
// lines say. Up to the first refused line: the species in the order they
// first appear, each reaction's net changes, reactant slots, terms, number
// and rate constant; at a refused line its message, its line, and the
// changes it had made up to its refusal, the matrix as wide as the species
// list had grown.
TEST(TranslationTest, GeneratedSystemsGiveWhatTheirLinesSay) {
  const std::vector<std::string> pool{"A", "B2", "OH[-]", "Fe[++]", "H2O", "C(1)", "e[-]", "Xy", "O2[--]", "N"};
  const std::vector<std::pair<std::string, double>> constants{{"1", 1.0}, {"1E3", 1000.0}, {"2.5E-3", 2.5e-3},
                                                              {"7.25", 7.25}};
  const std::vector<std::string> junk{" ", ";", "=", "+", "A=2", "\xE9", "\xC4", "!", "x", "[", "2*"};
  unsigned seed = 11;
  auto next = [&seed](std::size_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % range);
  };
  int refusals = 0, whole = 0;
  for (int trial = 0; trial < 400; ++trial) {
    // The model: species by first appearance, net changes and terms by line.
    std::vector<std::string> names;
    std::map<std::string, int> number;
    int capacity = 0;
    auto species = [&](const std::string& name) {
      auto [it, fresh] = number.emplace(name, static_cast<int>(names.size()) + 1);
      if (fresh) {
        names.push_back(name);
        if (static_cast<int>(names.size()) > capacity) capacity = std::max(2 * capacity, 1);
      }
      return it->second;
    };
    std::vector<std::string> lines;
    std::vector<std::map<int, int>> net;
    std::vector<std::vector<std::vector<int>>> terms;
    std::vector<std::array<int, 2>> slots;
    std::vector<double> rate;
    std::set<std::pair<std::array<int, 2>, std::vector<int>>> seen;
    std::string refusal;
    const int count = 1 + static_cast<int>(next(12));
    for (int i = 1; i <= count && refusal.empty(); ++i) {
      std::string line = "RE" + std::to_string(100 + i) + ":";
      std::map<int, int> changes;
      std::vector<std::vector<int>> lineTerms;
      const std::size_t kind = next(20);
      if (kind == 0) {
        // Three reactants: refused at the third, its changes made.
        const std::string x = pool[next(3)], y = pool[3 + next(3)], z = pool[6 + next(4)];
        line += x + "+" + y + "+" + z + "=N;A=1";
        for (const std::string& n : {x, y, z}) --changes[species(n)];
        refusal = "ORDER OF REACTION EXCEEDS 2 IN:";
      } else if (kind == 1) {
        line += "\xC4X+A=B;A=1";  // a Latin-1 letter is no letter of a name
        refusal = "ILLEGAL SYNTAX";
      } else {
        // One reactant, two, a doubled one or a factor 2.
        std::array<int, 2> slot{0, 0};
        int coefficient = -1, order = 2;
        const std::string x = pool[next(pool.size())], y = pool[next(pool.size())];
        switch (next(4)) {
          case 0: line += x; slot = {species(x), 0}; order = 1; break;
          case 1: line += "2*" + x; slot = {species(x), species(x)}; coefficient = -2; order = 1; break;
          default:
            line += x + "+" + y;
            slot = {species(x), species(y)};
            if (x == y) { coefficient = -2; order = 1; }
        }
        changes[slot[0]] += slot[1] == 0 || order == 2 ? -1 : -2;
        if (order == 2) --changes[slot[1]];
        for (int k = 0; k < order; ++k) lineTerms.push_back({slot[static_cast<std::size_t>(k)], coefficient, i, slot[0], slot[1]});
        line += "=";
        std::vector<int> products;
        const std::size_t many = 1 + next(3);
        for (std::size_t k = 0; k < many; ++k) {
          const std::string p = pool[next(pool.size())];
          const int f = next(4) == 0 ? 2 : 1;
          line += (k ? "+" : "") + (f == 2 ? std::string("2*") : std::string()) + p;
          const int s = species(p);
          changes[s] += f;
          lineTerms.push_back({s, f, i, slot[0], slot[1]});
          for (int c = 0; c < f; ++c) products.push_back(s);
        }
        const auto& [text, value] = constants[next(constants.size())];
        line += ";A=" + text;
        std::array<int, 2> sortedSlots = slot;
        if (sortedSlots[0] > sortedSlots[1]) std::swap(sortedSlots[0], sortedSlots[1]);
        std::sort(products.begin(), products.end());
        if (!seen.insert({sortedSlots, products}).second) refusal = "DUPLICATE REACTION IS NOT ALLOWED";
        slots.push_back(slot);
        rate.push_back(value);
      }
      if (next(3) == 0) {
        line += "!";
        for (std::size_t k = next(6); k > 0; --k) line += junk[next(junk.size())];
      }
      lines.push_back(line);
      net.push_back(changes);
      terms.push_back(lineTerms);
    }

    Translate(lines);
    const std::string context = lines.back();
    if (!refusal.empty()) {
      ++refusals;
      EXPECT_EQ(ErrorText, refusal) << context;
      EXPECT_EQ(ErrorLine, lines.back()) << context;
      EXPECT_EQ(StoichiometryMatrix.extent2(), capacity) << context;
    } else {
      ++whole;
      ASSERT_FALSE(ErrorSet()) << context << ": " << ErrorText;
      EXPECT_EQ(Species(), names) << context;
      EXPECT_EQ(StoichiometryMatrix.extent2(), static_cast<int>(names.size())) << context;
      std::vector<std::vector<int>> allTerms;
      for (const auto& t : terms) allTerms.insert(allTerms.end(), t.begin(), t.end());
      EXPECT_EQ(Terms(), allTerms) << context;
      for (int i = 1; i <= count; ++i) {
        EXPECT_EQ(ReactionNumbers(i), 100 + i) << context;
        EXPECT_EQ(ReactantTable(1, i), slots[static_cast<std::size_t>(i - 1)][0]) << context;
        EXPECT_EQ(ReactantTable(2, i), slots[static_cast<std::size_t>(i - 1)][1]) << context;
        EXPECT_EQ(RateLaws(i).A, rate[static_cast<std::size_t>(i - 1)]) << context;
      }
    }
    // The rows written, the refused line's too.
    for (std::size_t r = 0; r < net.size(); ++r)
      for (int s = 1; s <= static_cast<int>(names.size()); ++s) {
        const auto it = net[r].find(s);
        EXPECT_EQ(StoichiometryMatrix(static_cast<int>(r) + 1, s), it == net[r].end() ? 0 : it->second)
            << context << " row " << r + 1 << " species " << names[static_cast<std::size_t>(s - 1)];
      }
  }
  EXPECT_GT(refusals, 20);
  EXPECT_GT(whole, 100);
}

// ---- Rate-constant tables ----

const std::vector<std::string> kTable{"TABLE TIME TEMP", "0 300", "10 310",
                                      "table temp re 3", "280 1.0E9", "300, 2.0E9", "320 4.0E9"};

TEST(RateTableTest, TableIsFittedAndEvaluated) {
  Translate({"RE1:X=Y;A=1", "RE3:A+B=C;A=table,Q=5"}, {}, kTable);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(RateLaws(2).N, 3);
  ASSERT_TRUE(RateLaws(2).Table);
  const SplineTable& t = *RateLaws(2).Table;
  ASSERT_EQ(t.N, 3);
  EXPECT_DOUBLE_EQ(SEVAL(t, 300.0), 2.0e9);
  // Three rows: the parabola 2 + 1.5u + 0.5u^2 (u = (T - 300)/20), also outside.
  for (double T : {250.0, 290.0, 310.0, 330.0}) {
    const double u = (T - 300.0) / 20.0;
    EXPECT_NEAR(SEVAL(t, T), (2.0 + 1.5 * u + 0.5 * u * u) * 1e9, 1.0) << T;
  }
  EXPECT_DOUBLE_EQ(ReactionHeats(2), 5.0);

  // Two rows: the straight line, beyond the rows too.
  Translate({"RE3:A=B;A=TABLE"}, {}, {"TABLE TEMP RE3", "300 1", "310 3"});
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_TRUE(RateLaws(1).Table);
  EXPECT_DOUBLE_EQ(SEVAL(*RateLaws(1).Table, 330.0), 7.0);
  EXPECT_DOUBLE_EQ(SEVAL(*RateLaws(1).Table, 290.0), -1.0);
}

TEST(RateTableTest, TableErrors) {
  struct Case {
    std::vector<std::string> tables;
    std::string message, line;
  };
  const std::string keep = "untouched";
  const std::vector<Case> cases{
      {{"TABLE TEMP RE3 RE4", "1 2", "3 4"}, "TABLE ERROR: BAD REACTION ID IN TABLE TEMP HEADER", "TABLE TEMP RE3 RE4"},
      {{"TABLE TEMP RE", "1 2", "3 4"}, "TABLE ERROR: BAD REACTION ID IN TABLE TEMP HEADER", "TABLE TEMP RE"},
      {{"TABLE TEMP RE3", "1 2", "3 4", "TABLE TEMP RE 3", "1 2", "3 4"},
       "TABLE ERROR: REPEATED REACTION ID IN TABLE TEMP HEADER", "TABLE TEMP RE 3"},
      {{"TABLE TEMP RE4", "1 2", "3 4"}, "TABLE ERROR: TABLE TEMP HEADER NOT FOUND FOR RE:    3", keep},
      {{"TABLE TEMP RE3", "TABLE TEMP RE4", "1 2", "3 4"}, "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS", keep},
      {{"TABLE TEMP RE3", "1 2"}, "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS", keep},
      {{"TABLE TEMP RE3", "300 word", "310 4"}, "TABLE ERROR: BAD RECORD:", "300 word"},
      {{"TABLE TEMP RE3", "300", "310 4"}, "TABLE ERROR: BAD RECORD:", "300"},
      // A row is its values, whole: a blank before an exponent, a trailing
      // word, a value too many are no row, never its first values.
      {{"TABLE TEMP RE3", "290  1.0E9", "310  3.0 E9"}, "TABLE ERROR: BAD RECORD:", "310  3.0 E9"},
      {{"TABLE TEMP RE3", "290  2.5E9x", "310  3.0E9"}, "TABLE ERROR: BAD RECORD:", "290  2.5E9x"},
      {{"TABLE TEMP RE3", "290 1.0E9 7", "310 3.0E9"}, "TABLE ERROR: BAD RECORD:", "290 1.0E9 7"},
      {{"TABLE TEMP RE3", "2 90 1.0E9", "310 3.0E9"}, "TABLE ERROR: BAD RECORD:", "2 90 1.0E9"},
      {{"TABLE TEMP RE3", "300 1", "300 4"}, "TABLE ERROR: TEMPERATURE MUST BE INCREASING:", "300 4"},
      {{"TABLE TEMP RE3", "300 1", "290 4"}, "TABLE ERROR: TEMPERATURE MUST BE INCREASING:", "290 4"},
  };
  for (const Case& c : cases) {
    RunParameters = RunParametersRecord{};
    ErrorText.clear();
    ErrorLine = keep;
    TableLines.allocate(1, static_cast<int>(c.tables.size()));
    for (std::size_t i = 0; i < c.tables.size(); ++i) TableLines(static_cast<int>(i) + 1) = c.tables[i];
    RunParameters.TableLineCount = static_cast<int>(c.tables.size());
    RateLaws.allocate(1, 1);
    RATETAB(3, 1);
    EXPECT_EQ(ErrorText, c.message) << c.tables[0];
    EXPECT_EQ(ErrorLine, c.line) << c.tables[0];
    EXPECT_EQ(RateLaws(1).N, 0) << "a failed table is never evaluated";
  }
  // Reaction 12: the number right-aligned in five columns.
  RATETAB(12, 1);
  EXPECT_EQ(ErrorText, "TABLE ERROR: TABLE TEMP HEADER NOT FOUND FOR RE:   12");

  // A table error does not stop the translation; a later error replaces it.
  Translate({"RE1:A=B;A=TABLE", "RE2:B=C;A=1"});
  EXPECT_EQ(ErrorText, "TABLE ERROR: TABLE TEMP HEADER NOT FOUND FOR RE:    1");
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 3);
  Translate({"RE1:A=B;A=TABLE", "RE2:B=C;"});
  EXPECT_EQ(ErrorText, "INPUT AFTER SEMICOLON INCORRECT IN:");
}

}  // namespace
}  // namespace solvarion
