// A line the reader cannot take (an error is logged for it) stays in the case
// as written, in its section, through an edit and a save: the saved case is
// refused by the runner as the case itself is, and reading it again logs the
// same errors. Never is such a line dropped, nor taken as a value of another
// section, so that the saved case would run with another meaning.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "case/case_edit.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

class RefusedLines : public CaseFixture {
 protected:
  // The runner's report of FILE on its error channel; the run must fail.
  std::string RunnerError(const std::filesystem::path& file) {
    const auto err = dir_ / "runner.err";
    const std::string command = std::string("\"") + SOLVARION_RUNNER + "\" \"" + file.string() + "\" >/dev/null 2>\"" +
                                err.string() + "\"";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0) << file;
    return ReadAll(err);
  }
  // The lines the last load logged, line numbers left out (the save lays
  // the sections out anew).
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const std::string& l : Log()) errors.push_back(std::regex_replace(l, std::regex("line +[0-9]+"), "line #"));
    return errors;
  }
};

// The section title a line of the saved file stands under ("" before any).
std::string SectionOf(const std::vector<std::string>& lines, std::size_t at) {
  for (std::size_t i = at + 1; i-- > 0;)
    if (i != at && !lines[i].empty() && lines[i][0] == '$') {
      std::string key;
      for (char c : lines[i])
        if (c != ' ') key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      return key.substr(0, 8);
    }
  return std::string();
}

TEST_F(RefusedLines, StayAsWrittenInTheirSectionThroughAnEditAndASave) {
  struct Kind {
    const char* what;
    std::string extra;               // put after "TEND = 1" of $INTEGRATION
    std::vector<std::string> lines;  // lines the save must hold as written
    std::string section;             // their section title's key ("" for their own block)
    std::string reactions = {};      // put after "RE1: ..." of the reactions
  };
  const std::vector<Kind> kinds{
      {"an unknown command word", "HURRY ! now\n", {"HURRY ! now"}, "$INTEGRA"},
      {"an unknown variable", "TEDN = 5\n", {"TEDN = 5"}, "$INTEGRA"},
      {"a keyword used as a command", "Eps\n", {"Eps"}, "$INTEGRA"},
      {"a keyword with a value it cannot read", "EPS = 1x ! tight\n", {"EPS = 1x ! tight"},
       "$INTEGRA"},
      {"a flag in the wrong section", "$OUTPUTCONTROL\nUNBAL\n", {"UNBAL"}, "$OUTPUTC"},
      {"a keyword in the wrong section", "$OUTPUTCONTROL\nTEND = 7 ! later\n", {"TEND = 7 ! later"}, "$OUTPUTC"},
      {"a colon without a list key", "XY: 1\n", {"XY: 1"}, "$INTEGRA"},
      {"a set command given twice", "$OUTPUTCONTROL\nPRINTONLY(A)\nprintonly(B) ! again\n",
       {"printonly(B) ! again"}, "$OUTPUTC"},
      {"an illegal block name", "$FOOBAR\nX = 1\n", {"$FOOBAR", "X = 1"}, ""},
      {"a repeated block", "$CHEMICAL REACTIONS\nRE2: B = C; A = 1\n",
       {"$CHEMICAL REACTIONS", "RE2: B = C; A = 1"}, ""},
      {"an unknown set command", "$OUTPUTCONTROL\nPRINTONLI(A) ! all\n", {"PRINTONLI(A) ! all"}, "$OUTPUTC"},
      {"a symbolic constant without value", "$SYMBOLIC CONSTANTS\n#K\n", {"#K"}, "$SYMBOLI"},
      {"a symbolic constant with a bad value", "$SYMBOLIC CONSTANTS\n#K = 1 ! one\n#L = abc ! bad\n",
       {"#L = abc ! bad"}, "$SYMBOLI"},
      {"a symbolic constant without a name", "$SYMBOLIC CONSTANTS\n# = 5\n", {"# = 5"}, "$SYMBOLI"},
      {"a refreshable parameter without a name", "$REFRESHABLE PARAMETERS\n< = 5\n", {"< = 5"}, "$REFRESH"},
      {"a nuclear reaction numbered 0", "$ISOTOPES\nNR0: A = B\n", {"NR0: A = B"}, "$ISOTOPE"},
      {"a refreshable parameter without value", "$REFRESHABLE PARAMETERS\n<K\n", {"<K"}, "$REFRESH"},
      {"a nuclear reaction without number", "$ISOTOPES\nNRx: A = B\n", {"NRx: A = B"}, "$ISOTOPE"},
      {"a table without type", "$TABULAR DATA\nTABLE X\n1 2\n", {"TABLE X", "1 2"}, "$TABULAR"},
      {"a reaction numbered 0", "", {"RE0: B = C; A=1"}, "$CHEMICA", "RE0: B = C; A=1\n"},
      {"a reaction numbered too high", "", {"RE1000000: B = C; A=1"}, "$CHEMICA", "RE1000000: B = C; A=1\n"},
      {"a reaction without number", "", {"RE: B = C; A=1"}, "$CHEMICA", "RE: B = C; A=1\n"},
      {"a Latin-1 word", "T\xC4ND = 5\n", {"T\xC4ND = 5"}, "$INTEGRA"},
      // An item line cut before its "=", first of its list or after another.
      {"a yield cut before its value", "$IRRADIATION\nG(A\nG(B) = 1\n", {"G(A"}, "$IRRADIA"},
      {"a heat capacity cut before its value", "$MISCELLANEOUS\nHCV(B) = 75\nHCV(A\n", {"HCV(A"}, "$MISCELL"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string text = "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n" + k.reactions +
                             "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n" + k.extra + "$ENDDATA\n";
    WriteText(dir_ / "case.slc", text);
    const std::string refused = RunnerError(dir_ / "case.slc");
    Load(text, false);
    const std::vector<std::string> errors = Errors();
    // (An unknown set command is only shown, never logged: the window takes
    // the case, and its run copy keeps the line for the runner to refuse.)
    ASSERT_TRUE(EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.append("CON(B) = 2"); }, true));
    ASSERT_TRUE(EditCaseList(CaseList::Reactions, [](CaseListEditor& l) { l.set(1, "RE1: A = B; A=2"); }, true));
    const std::vector<std::string> saved = Saved();

    // (a) Every line as written, in its section (or as a block of its own).
    for (const std::string& line : k.lines) {
      const auto at = std::find(saved.begin(), saved.end(), line);
      EXPECT_NE(at, saved.end()) << line;
      if (at != saved.end() && !k.section.empty()) {
        EXPECT_EQ(SectionOf(saved, static_cast<std::size_t>(at - saved.begin())), k.section) << line;
      }
    }
    // A block of its own stands whole, its title first.
    if (k.section.empty()) {
      EXPECT_NE(std::search(saved.begin(), saved.end(), k.lines.begin(), k.lines.end()), saved.end())
          << ::testing::PrintToString(saved);
    }
    // The edit is there, the clean lines as the clean save writes them.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "CON(B) = 2"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "RE1: A = B; A=2"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "TEND = 1"), saved.end());

    // (b) The runner refuses the saved case with the same error, and the
    // window's run copy as well.
    EXPECT_EQ(RunnerError(dir_ / "saved.slc"), refused);
    ASSERT_TRUE(SAVECASE((dir_ / "copy.slc").string(), CaseFileKind::ProgramCopy));
    EXPECT_EQ(RunnerError(dir_ / "copy.slc"), refused);

    // (c) Reading the saved case logs the same errors.
    ClearMemoryLog();
    LOADCASE((dir_ / "saved.slc").string(), false);
    EXPECT_EQ(Errors(), errors);
  }
}

// Irradiation values the run refuses (a negative one, pulses switched off
// beside a pulse length, a train beyond the run, one pulse and a longer
// train) and a keyword or flag given twice: the window takes the case, and
// saves what it holds so that the saved case and the window's run copy are
// refused for the same reason.
TEST_F(RefusedLines, IrradiationValuesTheRunRefusesAreSavedAsHeld) {
  // The runner's first lines: the message without the line it quotes.
  const auto reason = [this](const std::filesystem::path& file) {
    std::istringstream in(RunnerError(file));
    std::string text, l;
    for (int i = 0; i < 3 && std::getline(in, l); ++i) text += l + "\n";
    return text;
  };
  for (const char* irradiation : {"TOTALDOSE = -5 ! none", "TOTALDOSE = 5\nNRR = 0\nRADTIME = 0.1", "NRR = -1",
                                  "TTRAIN = -1", "TTRAIN = 5", "NRR = 2\nTOTALDOSE = 5\nRADTIME = -0.1\nTTRAIN = 0.5",
                                  // One pulse whose train the case gives apart from it.
                                  "NRR = 1\nTOTALDOSE = 5\nRADTIME = 0.1\nTTRAIN = 0.5",
                                  // A keyword and a flag given twice.
                                  "$OUTPUTCONTROL\nPRINTS = 10\nPRINTS = 20", "$OUTPUTCONTROL\nSAVE\nSAVE ! again"}) {
    SCOPED_TRACE(irradiation);
    const std::string text = std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A) = 1\n"
                                         "$INTEGRATION\nTEND = 1\n$IRRADIATION\nG(B) = 1\n") +
                             irradiation + "\n$ENDDATA\n";
    WriteText(dir_ / "case.slc", text);
    const std::string refused = reason(dir_ / "case.slc");
    ASSERT_NE(refused.find("ERROR"), std::string::npos) << refused;
    Load(text, false);
    ASSERT_TRUE(EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.append("CON(B) = 2"); }, true));
    Saved();
    EXPECT_EQ(reason(dir_ / "saved.slc"), refused);
    ASSERT_TRUE(SAVECASE((dir_ / "copy.slc").string(), CaseFileKind::ProgramCopy));
    EXPECT_EQ(reason(dir_ / "copy.slc"), refused);
  }
}

// A keyword or flag out of its section is no value of its own section: the
// window holds what the case's own sections say.
TEST_F(RefusedLines, AMisplacedKeywordGivesNoValue) {
  Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$INTEGRATION\nTEND = 1\n$OUTPUTCONTROL\nTEND = 7\nUNBAL\n$ENDDATA\n",
       false);
  EXPECT_EQ(RunParameters.TEND, 1.0);
  EXPECT_FALSE(RunParameters.UNBAL);
  EXPECT_TRUE(Logged("TEND occurs in wrong block: $OUTPUTC"));
  EXPECT_TRUE(Logged("UNBAL occurs in wrong block: $OUTPUTC"));
  Load("TEND = 7\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$ENDDATA\n", false);
  EXPECT_EQ(RunParameters.TEND, 0.0);
  EXPECT_TRUE(Logged("TEND occurs before any block start"));
  const auto saved = Saved();
  EXPECT_EQ(saved.front(), "TEND = 7");
}

// The kept lines belong to the case read: a new load starts without them.
TEST_F(RefusedLines, GoWithTheirCase) {
  Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$INTEGRATION\nHURRY\n$FOOBAR\nX = 1\n$ENDDATA\n", false);
  Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$ENDDATA\n", false);
  const auto saved = Saved();
  for (const char* line : {"HURRY", "$FOOBAR", "X = 1"}) {
    EXPECT_EQ(std::find(saved.begin(), saved.end(), line), saved.end()) << line;
  }
  // Nor does a new case keep them, or the section comments of the case before.
  Load("$CHEMICAL REACTIONS\n! the decay\nRE1: A = B; A=1\n$INTEGRATION\nHURRY\n$ENDDATA\n", false);
  DEFAULT_VALUES();
  for (const std::string& line : Saved()) {
    EXPECT_EQ(line.find("HURRY"), std::string::npos) << line;
    EXPECT_EQ(line.find("the decay"), std::string::npos) << line;
  }
}

// A second "CASE:" line is reported and stays a line of the identification
// text (the simulation takes it): the save keeps it, and reading the saved
// case reports it again.
TEST_F(RefusedLines, ASecondCaseLineStaysInTheText) {
  Load("$IDENTIFICATION\nCASE: one\nCASE: two\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$ENDDATA\n", false);
  const std::vector<std::string> errors = Errors();
  const auto saved = Saved();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "CASE: two"), saved.end());
  ClearMemoryLog();
  LOADCASE((dir_ / "saved.slc").string(), false);
  EXPECT_EQ(Errors(), errors);
  EXPECT_EQ(CaseTitle, "one");
}

}  // namespace
}  // namespace solvarion::casetest
