// Damaged lines that the reader keeps: a save and a reload give the same
// document, so nothing the user had is lost on the way (a data-file line cut
// short, a misplaced data-file line, an empty comment line ending a section).
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

class DamagedLines : public CaseFixture {
 protected:
  // Loads TEXT, saves it, loads the saved file: the two documents' differences.
  std::string RoundTrip(const std::string& text) {
    Load(text, false, "damaged.slc");
    const auto first = Snapshot();
    EXPECT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
    LOADCASE((dir_ / "saved.slc").string(), false);
    const auto second = Snapshot();
    std::string diff;
    for (const auto& l : first)
      if (std::find(second.begin(), second.end(), l) == second.end()) diff += "- " + l + "\n";
    for (const auto& l : second)
      if (std::find(first.begin(), first.end(), l) == first.end()) diff += "+ " + l + "\n";
    return diff;
  }
};

// Isotope yields the window may not place in its table are saved as written:
// a species only an exchange equation has (the run gives it its yield), and
// every yield of a case whose reactions the run refuses (no species known).
TEST_F(DamagedLines, YieldLinesAreSavedWhereverTheirSpeciesStands) {
  const std::string isotopes =
      "$ISOTOPES\nNR1: I1 = I2; K=1.0E-3, DB=1.0E-2\nACTIVITY(I1) = 1.0E6\nGA(X) = 1.5\nGB(A) = 0.6 ! kept\nGB(X) = 2.6\n"
      "DOSERATEB(I1)\n";
  for (const char* reactions : {"RE1: A = B; A=1\n", "RE1: A = B; A=1\nRE2: A + B + C = X; A=1\n"}) {
    SCOPED_TRACE(reactions);
    Load(std::string("$CHEMICAL REACTIONS\n") + reactions + "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n" +
             "$EXCHANGE EQUATIONS\nD(X)/DT = -1E-3*X\n" + isotopes + "$ENDDATA\n",
         false, "yields.slc");
    const auto saved = Saved();
    for (const char* line : {"GA(X)", "GB(A)", "GB(X)"}) {
      const auto has = std::find_if(saved.begin(), saved.end(), [&](const std::string& l) {
        return l.find(line) != std::string::npos;
      });
      EXPECT_NE(has, saved.end()) << line;
      EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; }), 1) << line;
    }
  }
}

// A data-file line cut anywhere, in its own section or among the reactions.
TEST_F(DamagedLines, CutDataFileLineSurvivesSaveAndReload) {
  const std::string full = "DF1: \"data.csv\" ! measured";
  for (const char* before : {"$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n", "$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$GRAPHICS\n"})
    for (std::size_t cut = 4; cut <= full.size(); ++cut) {
      const std::string line = full.substr(0, cut);
      EXPECT_EQ(RoundTrip(std::string(before) + line + "\n$ENDDATA\n"), "") << line;
    }
}

// A line whose closing quote is missing, or without quotes: the run refuses
// it, and the window keeps it as written (no entry, never a mended copy run
// or saved, the case unchanged).
TEST_F(DamagedLines, UnclosedQuoteIsKeptAsWritten) {
  WriteText(dir_ / "data.csv", "t;c\n1;2\n2;3\n");
  for (const char* line : {"DF1: \"data.csv ! measured", "DF1: data.csv ! bare", "DF1: \"data.csv"}) {
    SCOPED_TRACE(line);
    Load(std::string("$GRAPHICS\n") + line + "\n$ENDDATA\n", false, "damaged.slc");
    EXPECT_EQ(DataFileList.RowCount(1), 0);
    EXPECT_FALSE(CaseChanged);
    const auto saved = Saved();
    EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end());
  }
}

// Text after a data file's closing quote that is no comment: the run
// refuses the line, and the window keeps it as written (no entry, never
// saved without the text), whatever the blanks or tabs.
TEST_F(DamagedLines, TextAfterTheClosingQuoteIsKeptAsWritten) {
  WriteText(dir_ / "data.csv", "t;c\n1;2\n2;3\n");
  for (const char* line : {"DF1: \"data.csv\" measured at 25 C", "DF1: \"data.csv\"\tx", "DF1: \"data.csv\" \"x\""}) {
    SCOPED_TRACE(line);
    Load(std::string("$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$GRAPHICS\n") + line + "\n$ENDDATA\n", false,
         "damaged.slc");
    EXPECT_EQ(DataFileList.RowCount(1), 0);
    EXPECT_FALSE(CaseChanged);
    const auto saved = Saved();
    EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end());
  }
}

// Command words the run reads by their beginning ("MATHINFOS" is MATHINFO),
// with blanks or tabs anywhere: read as flags, no error, and saved as written.
TEST_F(DamagedLines, CommandWordsAreReadByTheirBeginning) {
  Load("$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$OUTPUTCONTROL\nMATH INFOS\nDIFF EQUATIONS\n"
       "$MISCELLANEOUS\nUN BALANCED\nNEG\tTESTING\n$ENDDATA\n",
       false, "words.slc");
  EXPECT_EQ(InputErrorCount, 0);
  EXPECT_TRUE(RunParameters.MATHINFO);
  EXPECT_TRUE(RunParameters.DIFFEQ);
  EXPECT_TRUE(RunParameters.UNBAL);
  EXPECT_TRUE(RunParameters.NEGTEST);
  const auto saved = Saved();
  for (const char* word : {"MATH INFOS", "DIFF EQUATIONS", "UN BALANCED", "NEG\tTESTING"})
    EXPECT_NE(std::find(saved.begin(), saved.end(), word), saved.end()) << word;
}

// An empty comment line is written back as "!": it is a comment there too,
// also as the last line of a section.
TEST_F(DamagedLines, EmptyCommentAtTheEndOfASectionStays) {
  EXPECT_EQ(RoundTrip("$CHEMICAL REACTIONS\n$CONCENTRATIONS\n\nRE1: A = B ; A = 1\n\n$INTEGRATION\nTEND = 1\n"
                      "$ENDDATA\n"),
            "");
  EXPECT_EQ(RoundTrip("$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$GRAPHICS\n!\n$ENDDATA\n"), "");
}

// A disabled reaction moved under a line of another kind stays a comment:
// never a refreshable parameter, a constant or a concentration after a save.
TEST_F(DamagedLines, DisabledReactionAfterAnotherKindStaysAComment) {
  for (const char* line : {"<KX = 2*A ! twice A", "#K1 = 1.5E3", "CON(A) = 1.0E-3", "G(A) = 1", "PE1: A",
                           "DF1: \"data.csv\"", "D(X)/DT = -0.01*X"}) {
    const std::string text = std::string("$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$REFRESHABLE PARAMETERS\n") + line +
                             "\n!RE3: D = E ; A = 1\n$ENDDATA\n";
    EXPECT_EQ(RoundTrip(text), "") << line;
    const auto saved = ReadLines(dir_ / "saved.slc");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "!RE3: D = E ; A = 1"), saved.end()) << line;
    for (const auto& l : saved) EXPECT_EQ(l.find("RE3", 0), l.rfind("!RE3", 0) == 0 ? 1u : std::string::npos) << line << ": " << l;
  }
}

// A line moved into another section splits its group in two: both halves
// survive the load, the save and the reload.
TEST_F(DamagedLines, SplitGroupsKeepEveryLine) {
  const std::string text =
      "$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\nRE2: B = C ; A = 2\nCON(B) = 2\nRE4: C = D ; A = 4\n"
      "$CONCENTRATIONS\nCON(A) = 1\nRE3: D = A ; A = 3\nCON(C) = 3\n$ENDDATA\n";
  EXPECT_EQ(RoundTrip(text), "");
  EXPECT_EQ(ReactionCount, 4);
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 3);
}

// Values out of range are held as the writer writes them, and the number
// format follows the digits held. (A line length below 72 is held as given
// and written as 72: the run takes at least 72 either way.)
TEST_F(DamagedLines, OutOfRangeDigitsAndLineLengthSurviveSaveAndReload) {
  for (const char* line : {"DIG=1", "DIG=40", "LINELE=5000"}) {
    EXPECT_EQ(RoundTrip(std::string("$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n$OUTPUTCONTROL\n") + line + "\n$ENDDATA\n"),
              "")
        << line;
  }
  Load("$OUTPUTCONTROL\nDIG=1\n$ENDDATA\n", false);
  EXPECT_EQ(RunParameters.DIG, 2);
  EXPECT_EQ(RunParameters.NumberFormat, "ES08.01");
}

}  // namespace
}  // namespace solvarion::casetest
