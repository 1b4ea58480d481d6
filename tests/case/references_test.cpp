// The references between the lines of a case: renumbering carries the lines
// that name a moved reaction or plot expression, the map finds the lines
// that name a constant, a parameter, a species or a plot expression, and the
// judge compares every refusal of the case before and after a change.
#include "case/references.h"

#include <filesystem>
#include <tuple>

#include "case/case_check.h"
#include "case/case_edit.h"
#include "case/named_lists.h"
#include "engine/base/text_routines.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

class References : public CaseFixture {};

std::string RenumberedLabel(const std::string& line, int n, const char* key) {
  const std::size_t colon = line.find(':');
  return std::string(key) + std::to_string(n) + line.substr(colon);
}

std::vector<std::string> TableHeaders() {
  std::vector<std::string> headers;
  for (int k = 1; k <= TableCount; ++k) headers.push_back(TableHeader(k));
  return headers;
}

const char* const TwoTables =
    "$IDENTIFICATION\n Two tabled reactions.\n\n$TABULAR DATA\nTABLE TEMP RE1\n290 1.0E9\n310 1.0E9\n"
    "TABLE TEMP RE2\n290 2.0\n310 2.0\n\n$CHEMICAL REACTIONS\nRE1: A + B = C; A=TABLE\nRE2: C = D; A=TABLE\n\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-6\nCON(B) = 1.0E-6\n\n$INTEGRATION\nTSTART = 0\nTEND = 1.0E-3\nEPS = 1.0E-8\n\n"
    "$GRAPHICS\nPE1: C\nPE2: D\nDF1: \"data.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1, PE2)\nXYPLOT(1, 2)\n\n$ENDDATA\n";

// Insert above the first reaction and above the first plot expression:
// every table header, plot and SSD command follows the number it named, the
// run takes the case, and the saved case reads back so.
TEST_F(References, RenumberingCarriesTheTableHeadersPlotAndSSDCommands) {
  WriteText(dir_ / "data.csv", "0 0\n5E-4 1E-7\n1E-3 2E-7\n");
  ASSERT_TRUE(Load(TwoTables));
  ASSERT_EQ(TableHeaders().size(), 2u);
  const auto insertReaction = [](CaseListEditor& list) {
    list.shiftUp(1, list.count() + 1, [](const std::string& l, int n) { return RenumberedLabel(l, n, "RE"); });
    list.set(1, "RE1: E = F; A=1");
  };
  const auto insertExpression = [](CaseListEditor& list) {
    list.shiftUp(1, list.count() + 1, [](const std::string& l, int n) { return RenumberedLabel(l, n, "PE"); });
    list.set(1, "PE1: A");
  };
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, insertReaction));
  EXPECT_FALSE(CheckListChange(CaseList::PlotExpressions, insertExpression));
  EditCaseList(CaseList::Reactions, insertReaction);
  EditCaseList(CaseList::PlotExpressions, insertExpression);
  const std::vector<std::string> headers = TableHeaders();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_NE(CAPS_COPY(COMPRESS(headers[0])).find("TABLETEMPRE2"), std::string::npos) << headers[0];
  EXPECT_NE(CAPS_COPY(COMPRESS(headers[1])).find("TABLETEMPRE3"), std::string::npos) << headers[1];
  const std::vector<std::string> ssd = CaseListLines(CaseList::SSDCommands);
  ASSERT_EQ(ssd.size(), 1u);
  EXPECT_NE(COMPRESS(ssd[0]).find("SSD(DF1,PE2)"), std::string::npos) << ssd[0];
  const std::vector<std::string> plots = CaseListLines(CaseList::PlotCommands);
  ASSERT_EQ(plots.size(), 2u);
  EXPECT_NE(COMPRESS(plots[0]).find("PE2,PE3"), std::string::npos) << plots[0];
  const std::string xy = COMPRESS(plots[1]);
  EXPECT_TRUE(xy.find("(2,3") != std::string::npos || xy.find("(2;3") != std::string::npos ||
              xy.find("(PE2;PE3)") != std::string::npos)
      << plots[1];
  ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
  EXPECT_FALSE(CheckCaseFile((dir_ / "saved.slc").string()));
  ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), false));
  EXPECT_EQ(CAPS_COPY(ReactionList(2).substr(0, 4)), "RE2:") << ReactionList(2);
  EXPECT_NE(CAPS_COPY(COMPRESS(TableHeaders()[0])).find("TABLETEMPRE2"), std::string::npos);
}

TEST_F(References, RenumberedLinesMoveEveryNumberAtOnce) {
  const std::map<int, int> up{{1, 2}, {2, 3}, {12, 13}};
  struct Row {
    CaseList list;
    NamedKind kind;
    std::string line, expected;
  };
  const std::vector<Row> rows{
      {CaseList::PlotCommands, NamedKind::PlotExpression, "PLOT(TIME; PE1, PE2, PE12, PE3) ! PE1", "PLOT(TIME; PE2, PE3, PE13, PE3) ! PE1"},
      {CaseList::PlotCommands, NamedKind::PlotExpression, "PLOT(PE1;DF1(2))", "PLOT(PE2;DF1(2))"},
      {CaseList::PlotCommands, NamedKind::DataFile, "PLOT(PE1;DF1(2), DF12)", "PLOT(PE1;DF2(2), DF13)"},
      {CaseList::PlotCommands, NamedKind::PlotExpression, "XYPLOT(1;2, 12: GRID)", "XYPLOT(2;3, 13: GRID)"},
      {CaseList::SSDCommands, NamedKind::PlotExpression, "SSD(DF1,PE1)       ! PE2", "SSD(DF1,PE2)       ! PE2"},
      {CaseList::SSDCommands, NamedKind::PlotExpression, "SSD(DF1,PE120)", "SSD(DF1,PE120)"},
      {CaseList::PlotCommands, NamedKind::Reaction, "TABLE TEMP RE 12 ! x", "TABLE TEMP RE 13 ! x"},
      {CaseList::PlotCommands, NamedKind::Reaction, "table temp re2", "table temp re3"},
      {CaseList::PlotCommands, NamedKind::Reaction, "TABLE TIME TEMP", "TABLE TIME TEMP"},
  };
  for (const Row& r : rows) EXPECT_EQ(RenumberedLine(r.list, r.line, r.kind, up), r.expected) << r.line;
}

// A refusal's line read after a renumbering: the judge compares an older
// refusal by the line's new number.
TEST_F(References, ARefusedLineIsReadByItsNewNumber) {
  const std::map<int, int> up{{1, 2}, {10, 11}};
  const std::vector<std::tuple<NamedKind, std::string, std::string>> rows{
      {NamedKind::Reaction, "TABLE TEMP Re10", "TABLE TEMP Re11"},
      {NamedKind::Reaction, "Re1:A+B(aq=D;A=1", "Re2:A+B(aq=D;A=1"},
      {NamedKind::Reaction, "!RE10: B = C", "!RE11: B = C"},
      {NamedKind::Reaction, "CON(RE1)=1", "CON(RE1)=1"},
      {NamedKind::PlotExpression, "PE10:A*2", "PE11:A*2"},
      {NamedKind::PlotExpression, "PLOT(TIME;PE1,PE3)", "PLOT(TIME;PE2,PE3)"},
      {NamedKind::PlotExpression, "SSD(DF1,PE10)", "SSD(DF1,PE11)"},
      {NamedKind::PlotExpression, "XYPLOT(1;10)", "XYPLOT(2;11)"},
  };
  for (const auto& [kind, line, expected] : rows) EXPECT_EQ(RenumberedRefusalLine(line, kind, up), expected) << line;
}

// The map finds the lines that name a thing, not a longer name holding it.
TEST_F(References, TheMapFindsTheLinesThatNameAThing) {
  struct Row {
    CaseList list;
    std::string line;
    NamedKind kind;
    std::string name;
    bool names;
  };
  const std::vector<Row> rows{
      {CaseList::Concentrations, "CON(A)=#A0", NamedKind::Constant, "A0", true},
      {CaseList::Concentrations, "CON(A)=#A01", NamedKind::Constant, "A0", false},
      {CaseList::Concentrations, "CON(A)=#A0", NamedKind::Species, "A", true},
      {CaseList::Concentrations, "CON(A)=#A0", NamedKind::Species, "A0", false},
      {CaseList::Reactions, "RE1: A = B; A=<KT", NamedKind::Parameter, "KT", true},
      {CaseList::Reactions, "RE1: A = B; A=<KT", NamedKind::Constant, "KT", false},
      {CaseList::Reactions, "!RE1: A = B; A=<KT", NamedKind::Parameter, "KT", false},
      {CaseList::Exchange, "d(C)/dt = KT*A", NamedKind::Parameter, "KT", true},
      {CaseList::Exchange, "d(C)/dt = KT*A", NamedKind::Species, "C", true},
      {CaseList::Exchange, "d(C)/dt = KT*A ! B", NamedKind::Species, "B", false},
      {CaseList::GValues, "G(e[-])=2.6", NamedKind::Species, "e", false},
      {CaseList::GValues, "G(e[-])=2.6", NamedKind::Species, "e[-]", true},
      {CaseList::PlotExpressions, "PE1: OH*1E6", NamedKind::Species, "OH", true},
      {CaseList::SSDCommands, "SSD(DF1,PE1)", NamedKind::PlotExpression, "1", true},
      {CaseList::SSDCommands, "SSD(DF1,PE12)", NamedKind::PlotExpression, "1", false},
      {CaseList::PlotCommands, "XYPLOT(3,1)", NamedKind::PlotExpression, "1", true},
      {CaseList::PrintOnlyRP, "KT", NamedKind::Parameter, "KT", true},
  };
  for (const Row& r : rows) EXPECT_EQ(LineNames(r.list, r.line, r.kind, r.name), r.names) << r.line << " / " << r.name;
}

// A case the run refuses already at one reaction: a second reaction with the
// same kind of fault is refused (every refusal is compared, not the first),
// mending the first is taken, and a good line is taken.
TEST_F(References, EveryRefusalIsComparedNotOnlyTheFirst) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  EditCaseList(CaseList::Reactions, [](CaseListEditor& list) { list.set(2, "RE2: B + C + D = E; A=1"); });
  const CaseRefusal second =
      CheckListChange(CaseList::Reactions, [](CaseListEditor& list) { list.set(3, "RE3: F + G + H = I; A=1"); });
  ASSERT_TRUE(second);
  EXPECT_TRUE(RefusalNames(second, "RE3: F + G + H = I; A=1")) << second.text();
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, [](CaseListEditor& list) { list.set(2, "RE2: B + C = E; A=1"); }));
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, [](CaseListEditor& list) { list.set(3, "RE3: B = F; A=1"); }));
}

// A negative or non-finite rate constant stops the run naming the reaction;
// the judge refuses it with the run's message.
TEST_F(References, ANegativeRateConstantIsRefusedNamingTheReaction) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  for (const std::string line : {"RE2: B = C; A=-5", "RE2: B = C; A=-5, EA=1000", "RE2: B = C; A=-1.5-3"}) {
    const CaseRefusal r = CheckListChange(CaseList::Reactions, [&](CaseListEditor& list) { list.set(2, line); });
    ASSERT_TRUE(r) << line;
    EXPECT_EQ(r.message.rfind("RATE CONSTANT OF RE2 IS", 0), 0u) << r.text();
    EXPECT_TRUE(RefusalNames(r, line)) << r.text();
  }
  WriteText(dir_ / "negative.slc", DecayCase(-5.0, 0.0, 2.0));
  EXPECT_NE(RunRunner((dir_ / "negative.slc").string(), (dir_ / "err.txt").string()), 0);
  EXPECT_NE(ReadAll(dir_ / "err.txt").find("RATE CONSTANT OF RE1 IS NEGATIVE"), std::string::npos)
      << ReadAll(dir_ / "err.txt");
}

// One name for a constant and a refreshable parameter is refused, in either
// order; the case that had the clash already is not blamed on another change.
TEST_F(References, ANameOfAnotherSectionIsRefused) {
  ASSERT_TRUE(Load(std::string("$IDENTIFICATION\n x\n\n$CHEMICAL REACTIONS\nRE1: A = B; A=<KT\n\n$CONCENTRATIONS\n"
                               "CON(A) = 1.0\n\n$INTEGRATION\nTSTART = 0\nTEND = 1\nEPS = 1.0E-8\n\n"
                               "$SYMBOLIC CONSTANTS\n#K0 = 1.0\n\n$REFRESHABLE PARAMETERS\n<KT = K0*2\n\n$ENDDATA\n")));
  const CaseRefusal constant = CheckCaseChange([] {
    auto entries = SymbolEntries();
    entries.push_back({"KT", 5.0});
    StoreSymbolEntries(entries);
  });
  ASSERT_TRUE(constant);
  EXPECT_NE(constant.message.find("KT"), std::string::npos) << constant.text();
  EXPECT_TRUE(CheckCaseChange([] {
    auto entries = RefreshableEntries();
    entries.push_back({"K0", "2.0", 0});
    StoreRefreshableEntries(entries);
  }));
  EXPECT_EQ(NameClash(NamedKind::Parameter, "K0").empty(), false);
  EXPECT_EQ(NameClash(NamedKind::Parameter, "K1").empty(), true);
}

// An SSD command is resolved by the check as the run resolves it: a plot
// expression the case does not have is refused before any integration, and
// a command that names what is there runs.
TEST_F(References, AnSSDCommandIsResolvedAtTheCheck) {
  WriteText(dir_ / "data.csv", "0 0\n5E-4 1E-7\n1E-3 2E-7\n");
  ASSERT_TRUE(Load(TwoTables));
  const CaseRefusal r = CheckListChange(CaseList::SSDCommands, [](CaseListEditor& list) { list.append("SSD(DF1,PE7)"); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r.message, "PLOT EXPRESSION COULD NOT BE RETRIEVED") << r.text();
  EXPECT_TRUE(RefusalNames(r, "SSD(DF1,PE7)")) << r.text();
  EXPECT_FALSE(CheckListChange(CaseList::SSDCommands, [](CaseListEditor& list) { list.append("SSD(DF1,PE2)"); }));
  const std::string examples = SOLVARION_EXAMPLES;
  std::filesystem::copy_file(examples + "/ssd-comparison.csv", dir_ / "ssd-comparison.csv");
  std::string text = ReadAll(examples + "/ssd-comparison.slc");
  WriteText(dir_ / "good.slc", text);
  EXPECT_EQ(RunRunner((dir_ / "good.slc").string(), (dir_ / "good.txt").string()), 0) << ReadAll(dir_ / "good.txt");
  text.replace(text.find("SSD(DF1, PE1)"), 13, "SSD(DF1, PE7)");
  WriteText(dir_ / "bad.slc", text);
  EXPECT_NE(RunRunner((dir_ / "bad.slc").string(), (dir_ / "bad.txt").string()), 0);
  EXPECT_NE(ReadAll(dir_ / "bad.txt").find("PLOT EXPRESSION COULD NOT BE RETRIEVED"), std::string::npos)
      << ReadAll(dir_ / "bad.txt");
}

}  // namespace
}  // namespace solvarion::casetest
