// Keyword variables, flags and set commands of the window's reader, with
// the log lines each error gives.
#include <algorithm>

#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using CaseKeywords = CaseFixture;

struct LogCase {
  const char* name;
  std::string text;                // the whole case
  std::vector<std::string> log;    // the log lines expected, in order
};

TEST_F(CaseKeywords, MessagesOfVariablesAndFlags) {
  const std::vector<LogCase> cases = {
      {"eps in both sections", "$INTEGRATION\nEPS=1E-6\n$IRRADIATION\nEPS=1E-7\n$ENDDATA\n", {}},
      {"flag in the wrong block", "$MISCELLANEOUS\nDIFFEQ\n$ENDDATA\n", {"DIFFEQ occurs in wrong block: $MISCELL"}},
      {"flag given a value", "$OUTPUTCONTROL\nDIFFEQ=1\n$ENDDATA\n", {"Unknown variable:  DIFFEQ"}},
      {"value keyword without value", "$INTEGRATION\nTEND\n$ENDDATA\n", {"Unknown command in line      2:  TEND"}},
      {"unknown variable", "$INTEGRATION\nTENDX=4 ! c\n$ENDDATA\n", {"Unknown variable in line      2: \"TENDX=4\""}},
      {"unknown command word", "$INTEGRATION\nHURRY ! now\n$ENDDATA\n", {"Unknown command in line      2: \"HURRY\""}},
      {"assigned twice",
       "$INTEGRATION\nTEND=4\nTEND=5\n$ENDDATA\n",
       {"Variable  TEND assigned twice in input - the last value is used."}},
      {"unreadable number",
       "$INTEGRATION\nTEND=abc\n$ENDDATA\n",
       {"Syntax-error reading line      2: \"TEND=abc\" in Integration Parameters", std::string(40, ' ') + "^"}},
      {"before any section", "TEND=4\n$ENDDATA\n", {"TEND occurs before any block start"}},
      {"wrong section for a value", "$MISCELLANEOUS\nDIG=8\n$ENDDATA\n", {"DIG occurs in wrong block: $MISCELL"}},
  };
  for (const auto& c : cases) {
    Load(c.text, false);
    EXPECT_EQ(Log(), c.log) << c.name;
    // A caret line marks the place of the error above it: no error of its own.
    const auto errors = std::count_if(c.log.begin(), c.log.end(), [](const std::string& l) { return l.back() != '^'; });
    EXPECT_EQ(InputErrorCount, static_cast<int>(errors)) << c.name;
  }
}

TEST_F(CaseKeywords, ValuesAsRead) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=1.5\n$OUTPUTCONTROL\nDIG=8 ! digits\n$MISCELLANEOUS\n"
                   "DOSEUNIT=Gray\nCONVERT=<Gy\n$IRRADIATION\nTENDRAD=3\n$GRAPHICS\nPLONPA=2\nOUTTYPE=1\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.TEND, 1.5);
  EXPECT_EQ(RunParameters.DIG, 8);
  EXPECT_EQ(DoseUnitText, "G ");
  EXPECT_EQ(ConvertValueText, "<Gy");
  EXPECT_EQ(TendRadValue, 3.0);
  EXPECT_EQ(PlonpaValue, 2);
  EXPECT_EQ(OuttypeValue, 1);
  EXPECT_TRUE(ConvertByUnit);
  EXPECT_EQ(ConvertUnitText, "Gy");
}

TEST_F(CaseKeywords, EpsReadLastWinsAndFortranNumbersAreRead) {
  ASSERT_TRUE(Load("$INTEGRATION\nEPS=1E-6\nTEND=1.5-3\nHMAX=2D1\n$IRRADIATION\nEPS=1E-7\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.EPS, 1e-7);
  EXPECT_DOUBLE_EQ(RunParameters.TEND, 1.5e-3);
  EXPECT_EQ(RunParameters.HMAX, 20.0);
}

TEST_F(CaseKeywords, UnreadableNumberKeepsThePreviousValue) {
  Load("$INTEGRATION\nTEND=5\nTEND=abc\n$OUTPUTCONTROL\nDIG=x\n$ENDDATA\n", false);
  EXPECT_EQ(RunParameters.TEND, 5.0);
  EXPECT_EQ(RunParameters.DIG, 5);  // the default stays
}

// The runner refuses a flag out of its block: the window neither sets it
// (a save would move it into its own block, and the saved case would run)
// but keeps the line where it stands.
TEST_F(CaseKeywords, FlagInWrongBlockIsNotSet) {
  Load("$MISCELLANEOUS\nDIFFEQ\n$ENDDATA\n", false);
  EXPECT_FALSE(RunParameters.DIFFEQ);
  EXPECT_TRUE(Logged("DIFFEQ occurs in wrong block: $MISCELL"));
}

TEST_F(CaseKeywords, TableTimeTempIsAFlagOutsideTheTables) {
  ASSERT_TRUE(Load("$MISCELLANEOUS\nTABLE TIME TEMP\n$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n$ENDDATA\n"));
  EXPECT_TRUE(RunParameters.TABLETIMETEMP);
}

TEST_F(CaseKeywords, SetCommandsSizeTheirListsAndKeepTheirText) {
  ASSERT_TRUE(Load("$MISCELLANEOUS\nMAXCON(A,B,C)\n$OUTPUTCONTROL\nPRINTONLY()\n$ENDDATA\n"));
  EXPECT_EQ(DoseRateTexts[9], "MAXCON(A,B,C)");
  EXPECT_EQ(RunParameters.MaxconCount, 3);
  EXPECT_EQ(RunParameters.PrintOnlyCount, 0);
  EXPECT_EQ(MaxconList(1), "A");
  EXPECT_EQ(MaxconList(3), "C");
}

TEST_F(CaseKeywords, CommasOfAComment) {
  // The reader counts every comma of the line, the comment's included; the
  // second pass gives the list the two names and the count what was stored.
  CaseLine line{"MAXCON(A,B) ! x,y", 17};
  for (auto& t : DoseRateTexts) t.clear();
  PARSE_SET("MAXCON(", line);
  EXPECT_EQ(RunParameters.MaxconCount, 3);
  EXPECT_EQ(MaxconList.size(), 3);
  ASSERT_TRUE(Load("$MISCELLANEOUS\nMAXCON(A,B) ! x,y\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.MaxconCount, 2);
}

TEST_F(CaseKeywords, RepeatedSetCommandIsADuplicate) {
  struct Dup {
    std::string text;
    std::string error;
  };
  const std::vector<Dup> cases = {
      {"$OUTPUTCONTROL\nPRINTONLY()\nPRINTONLY(A)\n", "Duplicate command: PRINTONLY(..."},
      {"$ISOTOPES\nDOSERATEA(U238)\nDOSERATEA(U238)\n", "Duplicate command: DOSERATEA(..."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(c.text + "$ENDDATA\n", false));
    EXPECT_EQ(Log(), (std::vector<std::string>{c.error, "^"})) << c.text;
    EXPECT_EQ(ErrorText, c.error);
  }
}

TEST_F(CaseKeywords, UnknownSetCommandIsOnlyShown) {
  ASSERT_TRUE(Load("$ISOTOPES\nDOSERATEX(U238)\n$ENDDATA\n"));
  EXPECT_TRUE(Shown("Parse_Set: DOSERATEX(... not yet implemented"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(CaseKeywords, TableRefusesEntriesBeyondItsRoom) {
  BUILDPARSER();
  double x = 0.0;
  for (int i = VariableTable.count(); i < VariableTableRecord::Capacity; ++i)
    ASSIGN_TO("X" + std::to_string(i), SEC_MISCELL, nullptr, nullptr, &x, nullptr, 3);
  messages_->shown.clear();
  ASSIGN_TO("ONEMORE", SEC_MISCELL, nullptr, nullptr, &x, nullptr, 3);
  EXPECT_EQ(VariableTable.count(), 100);
  EXPECT_TRUE(Shown("Too many entries in parser - no room for: ONEMORE"));
  BUILDPARSER();
  EXPECT_EQ(VariableTable.count(), 31);
  EXPECT_EQ(VariableTable.Lookup.substr(0, 21), " EPS                 ");
}

}  // namespace
}  // namespace solvarion::casetest
