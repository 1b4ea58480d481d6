// Report blocks written from hand-built engine state; the expected lines are
// spelled out from the blocks' layouts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/console_ports.h"
#include "engine/base/messages.h"

#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/reports/column_tables.h"
#include "engine/reports/diff_equations.h"
#include "engine/reports/input_echo.h"
#include "engine/kinetics/plot_columns.h"
#include "engine/kinetics/solution_samples.h"
#include "engine/reports/max_concentrations.h"
#include "engine/reports/problem_statistics.h"
#include "tests/engine/reports_test_util.h"

namespace solvarion::testing {
namespace {

using Lines_t = std::vector<std::string>;

// Copies a zero-based vector into a 1-based array, the form in which the engine holds its name and
// line lists: items[0] lands at list(1). An empty vector gives the bounds 1 to 0.
Array1<std::string> List(const std::vector<std::string>& items) {
  Array1<std::string> list(1, static_cast<int>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) list(static_cast<int>(i) + 1) = items[i];
  return list;
}

// ---------------------------------------------------------------- TABPRINT

class ReportColumnTables : public ReportFixture {
 protected:
  // N columns, PRINTS + 1 rows; value of column k at row r = k + 10 r.
  void Table(const std::vector<std::string>& names, int prints) {
    // Row 0 is the start and rows 1 to PRINTS follow it, so every array here runs from 0 and a
    // table with prints = 1 has two rows. TABPRINT gets no row count as an argument, hence the
    // setting of PRINTS.
    RunParameters.PRINTS = prints;
    names_ = List(names);
    times_.allocate(0, prints);
    // Times are 2.5 apart, so row 1 prints as 2.5000E+00 and cannot be mistaken for a value, which
    // at row 1 is 11 or more.
    for (int r = 0; r <= prints; ++r) times_(r) = 2.5 * r;
    values_.allocate(1, static_cast<int>(names.size()), 0, prints);
    for (int k = 1; k <= static_cast<int>(names.size()); ++k)
      for (int r = 0; r <= prints; ++r) values_(k, r) = k + 10.0 * r;
  }
  Array1<std::string> names_;
  Array1<double> times_;
  Array2<double> values_;
};

// Six cells of 12 characters make 72, the line length that the input echo below shows for the
// fixture. One cell goes to TIME, which is repeated in each block, so five are left for values and
// 11 columns split into 5, 5 and 1. Title and underline are repeated as well.
TEST_F(ReportColumnTables, ElevenShortColumnsMakeBlocksOfFiveFiveAndOne) {
  Table({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}, 1);
  TABPRINT(11, names_, times_, values_, "RESULT TABLE");
  EXPECT_FALSE(ErrorSet());
  const Lines_t lines = Report();
  // Cells of 12: TIME after 4 blanks, a one-letter name after 5.
  const Lines_t expected = {
      "",
      " RESULT TABLE",
      " ------------",
      "     TIME         A           B           C           D           E",
      "  0.0000E+00  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00",
      "  2.5000E+00  1.1000E+01  1.2000E+01  1.3000E+01  1.4000E+01  1.5000E+01",
      "",
      " RESULT TABLE",
      " ------------",
      "     TIME         F           G           H           I           J",
      "  0.0000E+00  6.0000E+00  7.0000E+00  8.0000E+00  9.0000E+00  1.0000E+01",
      "  2.5000E+00  1.6000E+01  1.7000E+01  1.8000E+01  1.9000E+01  2.0000E+01",
      "",
      " RESULT TABLE",
      " ------------",
      "     TIME         K",
      "  0.0000E+00  1.1000E+01",
      "  2.5000E+00  2.1000E+01",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(ReportColumnTables, ThirteenCharacterNameWidensTheCells) {
  // CW = 15: two blanks before and three after each number.
  Table({"ABCDEFGHIJKLM"}, 0);
  // Replaces the 1.0 that Table stored. The minus sign takes the last blank in front of the
  // number, so the digits stay in the place a positive value would have.
  values_(1, 0) = -1.5;
  TABPRINT(1, names_, times_, values_, "T");
  const Lines_t expected = {"", " T", " -", "      TIME       ABCDEFGHIJKLM", "   0.0000E+00    -1.5000E+00"};
  EXPECT_EQ(Report(), expected);
}

// A number of three exponent digits keeps its letter, one column wider,
// as in the graphics table: "1.5000E+150", never "1.5000+150" (which a
// spreadsheet reads as 1.5 plus 150); the others keep their places.
TEST_F(ReportColumnTables, NumbersOfThreeExponentDigitsKeepTheirLetter) {
  // Column C keeps its 3.0 at row 0. It stands to the right of two wide numbers there, so it shows
  // that the extra digit uses up the blank after a number and does not push the next cell.
  Table({"A", "B", "C"}, 1);
  values_(1, 0) = 1.5e150;
  values_(2, 0) = -2.5e-120;
  // 1e99 and 1e-99 are the last powers of ten with two exponent digits and -1e100 is the first
  // beyond them, so this row tests both sides of the change in width.
  values_(1, 1) = 1e99;
  values_(2, 1) = 1e-99;
  values_(3, 1) = -1e100;
  TABPRINT(3, names_, times_, values_, "RP TABLE");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const Lines_t expected = {
      "",
      " RP TABLE",
      " --------",
      "     TIME         A           B           C",
      "  0.0000E+00  1.5000E+150 -2.5000E-120  3.0000E+00",
      "  2.5000E+00  1.0000E+99  1.0000E-99 -1.0000E+100",
  };
  EXPECT_EQ(Report(), expected);
}

// With a column count of zero even the title and the TIME column are left out. The arrays still
// hold one column, so it is the count passed in that decides.
TEST_F(ReportColumnTables, NoColumnsWriteNothing) {
  Table({"A"}, 0);
  TABPRINT(0, names_, times_, values_, "RESULT TABLE");
  EXPECT_TRUE(Report().empty());
}

TEST_F(ReportColumnTables, ColumnWiderThanHalfTheLineGetsABlockOfItsOwn) {
  // CW = 32 > LINELE / 2: one value column per block, no division by zero.
  RunParameters.LINELE = 40;
  // The cell is the longest name plus two: 30 + 2 = 32, against half a line of 40 / 2 = 20.
  const std::string name(30, 'N');
  Table({name, "B"}, 0);
  TABPRINT(2, names_, times_, values_, "RP TABLE");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const Lines_t lines = Report();
  // Two blocks of five lines: a blank, the title, its underline, the header and the single row 0.
  // The second block's header and row are therefore at 8 and 9.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3], " " + std::string(14, ' ') + "TIME" + std::string(14, ' ') + " " + name);
  EXPECT_EQ(lines[4], " " + std::string(10, ' ') + " 0.0000E+00" + std::string(21, ' ') + " 1.0000E+00");
  // The width comes from the longest name of the whole table, not of the block: B stands alone
  // here but is still centred in a cell of 32.
  EXPECT_EQ(lines[8], " " + std::string(14, ' ') + "TIME" + std::string(14, ' ') + std::string(15, ' ') + "B");
  EXPECT_EQ(lines[9], " " + std::string(10, ' ') + " 0.0000E+00" + std::string(21, ' ') + " 2.0000E+00");
}

TEST_F(ReportColumnTables, MoreThanNinetyNineColumnsPerBlockKeepTheirRows) {
  // DIG 2 and a long line: 110 value columns of 9 characters per block.
  RunParameters.DIG = 2;
  // The format has to agree with DIG: a number such as " 1.0E+00" fills 8 characters, and one
  // separating blank makes the cell of 9.
  RunParameters.NumberFormat = "ES08.01";
  RunParameters.LINELE = 1000;
  std::vector<std::string> names;
  for (int k = 1; k <= 150; ++k) names.push_back("C" + std::to_string(k));
  Table(names, 1);
  TABPRINT(150, names_, times_, values_, "RESULT TABLE");
  const Lines_t lines = Report();
  // 150 columns split into 110 and 40. Each block has a blank, a title, an underline, a header and
  // two rows, which makes 2 * 6 = 12 lines.
  ASSERT_EQ(lines.size(), 12u);
  // Counts the numbers in a row by their exponent letters, one to a number. It suits value rows
  // but not the title or header, whose words contain an E too.
  auto numbers = [](const std::string& line) {
    int n = 0;
    for (std::size_t p = line.find('E'); p != std::string::npos; p = line.find('E', p + 1)) ++n;
    return n;
  };
  // 110 values and the time.
  EXPECT_EQ(numbers(lines[4]), 111);
  EXPECT_EQ(lines[4].substr(0, 19), "  0.0E+00  1.0E+00 ");
  // The leading blank, 111 numbers of 8 and the 110 blanks between them: 1 + 888 + 110 = 999
  // characters, just inside LINELE = 1000. One more cell of 9 would not fit.
  EXPECT_EQ(lines[5].size(), 1u + 111u * 8u + 110u);
  // The remaining 150 - 110 = 40 values and the repeated time.
  EXPECT_EQ(numbers(lines[10]), 41);
  EXPECT_EQ(lines[11].substr(lines[11].size() - 8), " 1.6E+02");  // C150 at row 1: 150 + 10
}

// The progress line while a long result table is written, against a clock
// the test moves a second at every update: every frame keeps the phase's
// message and the elapsed time goes on from where the integration left it,
// with no time left; a table of many rows (its first hundreds under 1 % of
// it) and one of many columns in blocks of two rows each.
class ProgressFrames final : public ConsoleProgressPort {
 public:
  // Keeps a reference to the test's clock, not a copy, so that the port can advance the same
  // variable the wall clock reads. That variable has to outlive the port's use.
  explicit ProgressFrames(double& clock) : ConsoleProgressPort(false), clock_(clock) {}
  // The base class handles the text first, so that line() already contains it when the frame is
  // recorded.
  void putText(int control, const std::string& text) override {
    ConsoleProgressPort::putText(control, text);
    if (control == 1410) frames.push_back(line());  // the percent ends an update
  }
  // The clock moves before the base class handles the number, so time passes even though the test
  // never waits.
  void putInt(int control, int value) override {
    clock_ += 1.0;
    ConsoleProgressPort::putInt(control, value);
  }
  std::vector<std::string> frames;

 private:
  double& clock_;
};

TEST_F(ReportColumnTables, WritingALongTableKeepsItsMessageAndItsClock) {
  const struct {
    const char* what;
    // prints is one less than the number of rows because row 0 is printed too: 29999 gives 30,000
    // rows.
    int columns, prints;
  } rows[] = {{"30,000 rows of one column", 1, 29999}, {"2,000 columns of two rows", 2000, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    double clock = 1000.0;
    // From here on elapsed time depends on this variable alone, which makes the frames independent
    // of the speed of the machine.
    SetWallClock([&clock] { return clock; });
    auto port = std::make_shared<ProgressFrames>(clock);
    SetProgressPort(port);
    // Start of the run, at clock 1000. The elapsed time in the later frames is counted from here,
    // so this call has to come before the 125 seconds are added.
    PROGRESS(0, 0);
    P_MESSAGE("Calculating big");
    clock += 125.0;  // the integration took 2:05
    PROGRESS(100, 100);
    P_PHASE("Writing report");
    // Drops the frames of the integration phase and of the change of phase, so that the checks
    // below see just those drawn while TABPRINT runs.
    port->frames.clear();
    std::vector<std::string> names;
    for (int k = 1; k <= row.columns; ++k) names.push_back("C" + std::to_string(k));
    Table(names, row.prints);
    TABPRINT(row.columns, names_, times_, values_, "RESULT TABLE");
    EXPECT_GE(port->frames.size(), 3u);
    // The 2:05 already spent in the integration is the lower bound for the first frame. A clock
    // restarted for the report phase would show a smaller value and fail.
    int last = 125;
    for (const std::string& frame : port->frames) {
      EXPECT_EQ(frame.rfind("Writing report [", 0), 0u) << frame;
      EXPECT_EQ(frame.find("remaining"), std::string::npos) << frame;
      const auto at = frame.find("elapsed ");
      ASSERT_NE(at, std::string::npos) << frame;
      const std::string elapsed = frame.substr(at + 8);
      // Turns minutes and seconds into seconds: "2:05" gives 2 * 60 + 5 = 125. stoi stops at the
      // first character that is no digit, so text after the seconds does no harm.
      const int seconds = std::stoi(elapsed.substr(0, elapsed.find(':'))) * 60 + std::stoi(elapsed.substr(elapsed.find(':') + 1));
      EXPECT_GE(seconds, last) << frame;
      last = seconds;
    }
    // Ends the progress display while the port and clock are still installed. Both are then
    // removed, because the clock function refers to a local variable that dies with this pass of
    // the loop.
    PROGRESS(-1, -1);
    SetProgressPort(nullptr);
    SetWallClock(nullptr);
    // Gives the second table a newly opened report, since both passes write through the same
    // channel.
    CH(OUTPUT).close();
    ASSERT_TRUE(CH(OUTPUT).open(reportPath_, false));
  }
}

// ------------------------------------------------- maximum concentrations

TEST(ReportMaxTri, ParabolaVertexOrLargestPoint) {
  // Each case holds three points and the maximum expected from them. In the first, y = -2t^2 + 5t
  // has its vertex at 5/4 = 1.25 with the value 3.125. In the last, y = -t^2 + 3t gives 2.25 at
  // 1.5, above both tied points.
  struct Case {
    double T[3], Y[3], tmax, ymax;
  } cases[] = {
      {{0, 1, 2}, {0, 3, 2}, 1.25, 3.125},  // y = -2t^2 + 5t: vertex inside and above
      {{0, 1, 2}, {0, 1, 0}, 1.0, 1.0},     // vertex on the middle point: not above it
      {{0, 1, 2}, {5, 4, 3}, 0.0, 5.0},     // straight line: the first point
      {{0, 1, 2}, {1, 2, 4}, 2.0, 4.0},     // opens upwards: the largest point
      {{0, 1, 2}, {0, 2, 2}, 1.5, 2.25},    // tie of the points, vertex between them
  };
  for (const Case& c : cases) {
    ErrorText.clear();
    // No case expects -1, so a result that MAXTRI fails to set shows up as a mismatch.
    double t = -1, y = -1;
    MAXTRI(c.T, c.Y, t, y);
    EXPECT_FALSE(ErrorSet());
    EXPECT_DOUBLE_EQ(t, c.tmax) << c.Y[0] << " " << c.Y[1] << " " << c.Y[2];
    EXPECT_DOUBLE_EQ(y, c.ymax);
  }
  // Two points at the same time define no parabola. MAXTRI then reports the error and leaves the
  // time at its initial -1.
  const double T[3] = {0, 1, 1}, Y[3] = {1, 2, 3};
  double t = -1, y = -1;
  MAXTRI(T, Y, t, y);
  EXPECT_EQ(ErrorText, "UNEXPECTED ERROR IN SUBROUTINE MAXTRI");
  EXPECT_EQ(t, -1);
  // ErrorText is global and this test has no fixture to reset it, so the expected error is removed
  // before another test runs.
  ErrorText.clear();
}

class ReportMaxConcentrations : public ReportFixture {
 protected:
  // Species OH and H2O2 at the integration steps of TIMES.
  void Store(const std::vector<double>& times, const std::vector<double>& oh, const std::vector<double>& h2o2) {
    // Index 0 belongs to TIME and the species count from 1. Species number s therefore has its
    // values in values_[s - 1].
    SpeciesNames.allocate(0, 2);
    SpeciesNames(0) = "TIME";
    SpeciesNames(1) = "OH";
    SpeciesNames(2) = "H2O2";
    RunParameters.SpeciesCount = RunParameters.ChemicalSpeciesCount = RunParameters.UnknownCount = 2;
    times_ = times;
    values_ = {oh, h2o2};
  }
  // The block, with the steps fed to the windows of the MAXCON entries as
  // the integration feeds them.
  void Maxiconc() {
    // Gives a species number for each MAXCON entry, with element 0 unused. An entry that names no
    // species has no positive number and is skipped below. For H2O2, OH, XX, H2O2 the first,
    // second and fourth entries are 2, 1 and 2.
    const std::vector<int> species = MaxconSpecies(2);
    // Each entry gets a new window, even when two name the same species. Replacing the old ones
    // also lets a test call this twice without a peak from the first data surviving.
    MaxconPeaks.assign(species.size(), PeakWindow());
    // Time is the outer loop, so each window receives its points in the order of integration,
    // which it needs to keep the neighbours of a peak.
    for (std::size_t r = 0; r < times_.size(); ++r)
      for (std::size_t e = 1; e < species.size(); ++e)
        if (species[e] > 0)
          MaxconPeaks[e].add(times_[r], values_[static_cast<std::size_t>(species[e] - 1)][r]);
    MAXICONC();
  }
  std::vector<double> times_;
  std::vector<std::vector<double>> values_;
  static std::string Line(const std::string& name, const std::string& tail) {
    std::string line = " MAXIMUM FOR " + name;
    // Puts the equals sign at the same place for every name: " MAXIMUM FOR H2O2" has 17 characters
    // and gets 20 blanks. A name too long for the field would be cut by this call.
    line.resize(37, ' ');
    return line + "=" + tail;  // no blanks after the line's text
  }
};

TEST_F(ReportMaxConcentrations, PeakBetweenRowsAndDecayFromTheStart) {
  // The peak of H2O2 is at t = 1; with its neighbours it gives the points 0, 3, 2 and the vertex
  // 3.125 at 1.25. OH falls in a straight line, so its first point counts.
  Store({0, 1, 2, 3}, {5, 4, 3, 2}, {0, 3, 2, 1});
  // XX is no species and gets no line, without an error. H2O2 is asked for twice and is written
  // twice, in the order of the list.
  MaxconList = List({"H2O2", "OH", "XX", "H2O2"});
  RunParameters.MaxconCount = 4;
  Maxiconc();
  EXPECT_FALSE(ErrorSet());
  const Lines_t expected = {
      "",
      "",
      " " + std::string(17, '=') + " MAXIMUM CONCENTRATIONS " + std::string(18, '='),
      "",
      Line("H2O2", " 3.1250E+00 AT TIME= 1.2500E+00 SECS"),
      Line("OH", " 5.0000E+00 AT TIME= 0.0000E+00 SECS"),
      Line("H2O2", " 3.1250E+00 AT TIME= 1.2500E+00 SECS"),
  };
  EXPECT_EQ(Report(), expected);
}

TEST_F(ReportMaxConcentrations, GrowthToTheEndAndFewRows) {
  // Still growing at the end: rows N-2..N, the parabola opens downwards but
  // its vertex lies after the last time, so the last row counts.
  Store({0, 1, 2, 3}, {1, 2, 4, 7}, {1, 2, 2.5, 2.75});
  MaxconList = List({"OH", "H2O2"});
  RunParameters.MaxconCount = 2;
  Maxiconc();
  Lines_t lines = Report();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], Line("OH", " 7.0000E+00 AT TIME= 3.0000E+00 SECS"));
  EXPECT_EQ(lines[5], Line("H2O2", " 2.7500E+00 AT TIME= 3.0000E+00 SECS"));

  // Opened again so that the next Report() holds the second block alone; the six lines expected
  // below would otherwise follow the first six.
  ASSERT_TRUE(CH(OUTPUT).open(reportPath_, false));
  Store({0, 1}, {1, 2}, {3, 1});  // two rows: no refinement
  Maxiconc();
  lines = Report();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], Line("OH", " 2.0000E+00 AT TIME= 1.0000E+00 SECS"));
  EXPECT_EQ(lines[5], Line("H2O2", " 3.0000E+00 AT TIME= 0.0000E+00 SECS"));
}

// A maximum of three exponent digits keeps its letter, as the graphics
// table writes it.
TEST_F(ReportMaxConcentrations, AMaximumOfThreeExponentDigitsKeepsItsLetter) {
  // The values fall from the first step and their parabola opens upwards, so the stored 1e150
  // itself is the maximum and no rounding of a vertex enters the expected text.
  Store({0, 1, 2}, {1e150, 5e149, 1e149}, {0, 0, 0});
  MaxconList = List({"OH"});
  RunParameters.MaxconCount = 1;
  Maxiconc();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const Lines_t lines = Report();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], Line("OH", " 1.0000E+150 AT TIME= 0.0000E+00 SECS"));
}

TEST_F(ReportMaxConcentrations, EqualStoredTimesEndTheBlock) {
  // OH peaks with 5 at the second step, whose neighbours are at times 0 and 1. The window thus
  // holds the times 0, 1, 1, which MAXTRI rejects.
  Store({0, 1, 1, 2}, {1, 5, 4, 1}, {0, 0, 0, 0});
  MaxconList = List({"OH", "H2O2"});
  RunParameters.MaxconCount = 2;
  Maxiconc();
  EXPECT_EQ(ErrorText, "UNEXPECTED ERROR IN SUBROUTINE MAXTRI");
  // Neither OH nor the H2O2 entry after it has a line: the first failure ends the block, though
  // the head is already written.
  EXPECT_EQ(Report().size(), 4u);  // the head only
}

// ------------------------------------------------ differential equations

class ReportDiffEquations : public ReportFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the tables below are filled on top of the fixture's
    // state.
    ReportFixture::SetUp();
    SpeciesNames.allocate(0, 3);
    SpeciesNames(0) = "TIME";
    SpeciesNames(1) = "OH";
    SpeciesNames(2) = "H2O2";
    SpeciesNames(3) = "H2O";
    RunParameters.ChemicalSpeciesCount = RunParameters.SpeciesCount = RunParameters.UnknownCount = 3;
    ReactionNumbers.allocate(1, 3);
    ReactionNumbers(1) = 1;
    ReactionNumbers(2) = 2;
    // The third reaction carries the number 13. The equations must print this number (K13) and not
    // the position in the table, which would give K3.
    ReactionNumbers(3) = 13;
    ReactionTerms.allocate(1, 3);
    // The fields are the species whose equation it is, the signed factor, the position of the
    // reaction and its one or two reactants, with 0 for no second one. {2, -2, 3, 2, 2} reads as
    // H2O2: - 2*K13*H2O2*H2O2.
    ReactionTerms(1) = {1, -1, 1, 1, 2};  // OH: - K1*OH*H2O2
    ReactionTerms(2) = {1, 1, 2, 3, 0};   // OH: + K2*H2O
    ReactionTerms(3) = {2, -2, 3, 2, 2};  // H2O2: - 2*K13*H2O2*H2O2
    RunParameters.ReactionTermCount = 3;
    GValueSpecies.allocate(1, 1);
    // Species 2 has a yield, which adds + G(H2O2)*DOSERATE after its reaction terms. Species 3 has
    // neither terms nor a yield, so its equation ends at the equals sign.
    GValueSpecies(1) = 2;
    RunParameters.GValueLineCount = 1;
  }
  static Lines_t Head() {
    return {"", "", " " + std::string(14, '=') + " DIFFERENTIAL EQUATION SYSTEM " + std::string(15, '=')};
  }
};

// The longest name sets the place of the equals sign: D(H2O2)/DT needs no padding, D(H2O)/DT one
// blank and D(OH)/DT two.
TEST_F(ReportDiffEquations, EqualsSignsAlignAndTermsFollowInTableOrder) {
  PRDIFFEQ();
  EXPECT_FALSE(ErrorSet());
  Lines_t expected = Head();
  expected.insert(expected.end(), {"",
                                   " D(OH)/DT  = - K1*OH*H2O2 + K2*H2O",
                                   " D(H2O2)/DT= - 2*K13*H2O2*H2O2 + G(H2O2)*DOSERATE",
                                   " D(H2O)/DT ="});
  EXPECT_EQ(Report(), expected);
}

TEST_F(ReportDiffEquations, LongEquationsWrapUnderTheFirstTerm) {
  // Room after "=" is 30 - 4 - 8 = 18 characters.
  RunParameters.LINELE = 30;
  RunParameters.IsotopesPresent = true;
  // Each of the two settings adds its own note between the title and the blank line, saying what
  // the printed equations leave out.
  RunParameters.ExchangeLineCount = 1;
  PRDIFFEQ();
  EXPECT_FALSE(ErrorSet());
  // The OH terms take 13 and 9 characters with their leading blanks, together 22 and more than 18,
  // so the second moves to a new line. It is indented by 12, the length of " D(H2O2)/DT=".
  Lines_t expected = Head();
  expected.insert(expected.end(), {" (WITHOUT ISOTOPIC CONTRIBUTION)",
                                   " (WITHOUT EXCHANGE CONTRIBUTION)",
                                   "",
                                   " D(OH)/DT  = - K1*OH*H2O2",
                                   std::string(12, ' ') + " + K2*H2O",
                                   " D(H2O2)/DT= - 2*K13*H2O2*H2O2",
                                   std::string(12, ' ') + " + G(H2O2)*DOSERATE",
                                   " D(H2O)/DT ="});
  EXPECT_EQ(Report(), expected);
}

TEST_F(ReportDiffEquations, HeaderLongerThanTheLineStopsTheBlock) {
  // W is the length of the longest species name, H2O2: 4 against 2 + 1 = 3.
  RunParameters.LINELE = 2;  // W = 4 > LINELE + 1
  PRDIFFEQ();
  EXPECT_EQ(ErrorText, "STRINGS TOO LONG IN PRDIFFEQ");
  // The title and the blank line are written before the lengths are checked, so they remain in the
  // report, but no equation follows.
  Lines_t expected = Head();
  expected.push_back("");
  EXPECT_EQ(Report(), expected);
}

// ------------------------------------------------------ problem statistics

TEST_F(ReportFixture, ProblemStatisticsListsCountsValuesAndListings) {
  RunParametersRecord& rp = RunParameters;
  rp.ReactionLineCount = 2;
  rp.ConcentrationLineCount = 1;
  rp.ChemicalSpeciesCount = 3;
  rp.SpeciesCount = 4;
  rp.UnknownCount = 4;
  rp.ReactionTermCount = 5;
  // With temperature-dependent rates and no reaction heats the fixed temperature is listed; the
  // next test sets both and the line disappears.
  rp.TemperatureDependentRates = true;
  rp.TEMP = 298.15;
  rp.R = 8.314;
  rp.CONVERT = 2.0;  // no pulses, no isotopes: not shown
  // The list holds bare names, and the report puts MAXCON( ) around them. The heat capacity lines
  // are written just as stored.
  MaxconList = List({"OH"});
  rp.MaxconCount = 1;
  HCVLines = List({"HCV(OH)=75.3"});
  rp.HCVLineCount = 1;
  ExchangeCode.allocate(1, 1);
  // The exchange equation is stored as an expression, and the report has to give its text back
  // unchanged.
  STOE("D(Y)/DT=0.1*X", ExchangeCode(1));
  rp.ExchangeLineCount = 1;
  PROBSTAT();
  const Lines_t expected = {
      "",
      "",
      " " + std::string(19, '=') + " PROBLEM STATISTICS " + std::string(20, '='),
      "",
      " NO. OF CHEMICAL REACTIONS        =          2",
      " NO. OF START CONCENTRATIONS      =          1",
      " NO. OF HEAT CAPACITY VALUES      =          1",
      " NO. OF MAXIMUM CONCENTRATIONS    =          1",
      " NO. OF CHEMICAL SPECIES          =          3",
      " NO. OF DIFFERENTIAL EQUATIONS    =          4",
      " NO. OF KINETIC TERMS IN DIF.EQS. =          5",
      " NO. OF EXCHANGE EQUATIONS        =          1",
      " NO. OF EXCHANGE SPECIES          =          1",
      "",
      " TEMPERATURE OF REACTION SYSTEM (K) = 2.981500E+02",
      "",
      " GAS CONSTANT R = 8.314000E+00",
      "",
      " SPECIFIC HEATS",
      " --------------",
      " HCV(OH)=75.3",
      "",
      " MAX-CONCENTRATION SPECIES",
      " -------------------------",
      " MAXCON(OH)",
      "",
      " EXCHANGE EQUATION SYSTEM",
      " ------------------------",
      " D(Y)/DT=0.1*X",
  };
  EXPECT_EQ(Report(), expected);
}

TEST_F(ReportFixture, ProblemStatisticsConversionFactorAndSuppressedTemperature) {
  RunParametersRecord& rp = RunParameters;
  rp.TemperatureDependentRates = true;
  rp.ReactionHeatsGiven = true;  // the heat balance owns the temperature
  // Pulses are what make the conversion factor appear: the test above sets CONVERT without them
  // and gets no such line.
  rp.NRR = 2;
  rp.CONVERT = 1.5;
  PROBSTAT();
  // A factor tied to a refreshable parameter is shown by name, as <CV, in place of the 1.5 still
  // held in CONVERT. The index counts from 1 into RPNames.
  rp.ConvertRPIndex = 1;
  RPNames = List({"CV"});
  PROBSTAT();
  const std::string title = " " + std::string(19, '=') + " PROBLEM STATISTICS " + std::string(20, '=');
  // Both calls write to the same report, so the two blocks follow each other, each with its own
  // title.
  const Lines_t expected = {"", "", title, "", "", " CONVERSION FACTOR C = 1.500000E+00",
                            "", "", title, "", "", " CONVERSION FACTOR C = <CV"};
  EXPECT_EQ(Report(), expected);
}

// -------------------------------------------------------------- input echo

TEST_F(ReportFixture, InputEchoOfAnEmptyCaseHasTheFixedBlocks) {
  // Nothing is set beyond the fixture's state. The first step and the largest step then appear as
  // the words AUTOMATIC and INFINITE; the test of all sections sets FSTSTP and HMAX and gets
  // numbers.
  INP_ECHO();
  EXPECT_FALSE(ErrorSet());
  const Lines_t expected = {
      "",
      " " + std::string(15, '=') + " INPUT DATA: OUTPUT CONTROL " + std::string(16, '='),
      "",
      " NO. OF PRINTOUTS FOR T > 0       =          0",
      " NO. OF SIGNIFICANT OUTPUT DIGITS =          5",
      " NO. OF CHARACTERS IN OUTPUT LINE =         72",
      " INTEGRATION STATISTICS:                   OFF",
      " DIFFERENTIAL EQUATIONS PRINTOUT:          OFF",
      " NO SAVE FILE",
      "",
      " " + std::string(11, '=') + " INPUT DATA: INTEGRATION PARAMETERS " + std::string(12, '='),
      "",
      " TIME AT BEGINNING OF SIMULATION  = 0.0000E+00",
      " TIME AT END OF SIMULATION        = 0.0000E+00",
      " RELATIVE INTEGRATION TOLERANCE   = 1.0000E-05",
      " FIRST INTEGRATION STEP ATTEMPTED =  AUTOMATIC",
      " MAXIMUM INTEGRATION STEP ALLOWED =   INFINITE",
      " JACOBIAN TYPE INDICATOR          =          1",
      "",
      " MAXIMUM NUMBER OF PLOTTER STEPS  =       2048",
  };
  EXPECT_EQ(Report(), expected);
}

// A constant of three exponent digits is echoed with its exponent letter.
TEST_F(ReportFixture, InputEchoKeepsTheExponentLetterOfAConstant) {
  SymbolNames = List({"BIG", "TINY"});
  SymbolValues.allocate(1, 2);
  // One value has a negative sign and the other a negative exponent. The sign has a column of its
  // own after the equals sign, left blank for a positive value.
  SymbolValues(1) = -2.5e150;
  SymbolValues(2) = 1e-100;
  RunParameters.SymbolCount = 2;
  INP_ECHO();
  const Lines_t lines = Report();
  ASSERT_GE(lines.size(), 5u);
  // Names are padded so that the equals sign follows 26 characters: " #BIG" has 5 and gets 21
  // blanks, " #TINY" has 6 and gets 20.
  EXPECT_EQ(lines[3], " #BIG" + std::string(21, ' ') + "=-2.500000E+150");
  EXPECT_EQ(lines[4], " #TINY" + std::string(20, ' ') + "= 1.000000E-100");
}

TEST_F(ReportFixture, InputEchoSectionsInTheirOrder) {
  RunParametersRecord& rp = RunParameters;
  SymbolNames = List({"K0"});
  SymbolValues.allocate(1, 1);
  SymbolValues(1) = -0.25;
  rp.SymbolCount = 1;
  ReactionLines = List({"RE1:A=B;A=<K"});
  rp.ReactionLineCount = 1;
  // These three flags change the output-control block: both OFF texts become ON, and the line for
  // no save file gives way to the name.
  rp.MATHINFO = true;
  rp.DIFFEQ = true;
  rp.SAVE = true;
  SaveFileName = "abcdefghij";  // ten characters: after 25 blanks
  // A pulse count above zero brings in the whole pulse radiolysis section and also the line of
  // irradiation printouts in the output-control block.
  rp.NRR = 3;
  rp.RADPRS = 4;
  rp.TOTALDOSE = 30.0;
  rp.RADTIME = 1e-6;
  rp.TTRAIN = 2e-3;
  GValueLines = List({"G(A)=2.7"});
  rp.GValueLineCount = 1;
  rp.FSTSTP = 1e-9;
  rp.HMAX = 0.5;
  PECode.allocate(1, 1);
  STOE("PE1:A*2", PECode(1));
  rp.PELineCount = 1;
  SSDCommands = List({"SSD(DF1,PE1)", "SSD(DF2,PE1)"});
  rp.SSDCommandCount = 2;
  // IONIC adds three parameters of its own, which are not listed.
  RPNames = List({"K", "ION", "SIGMACi", "SIGMAMiCi"});
  RPCode.allocate(1, 4);
  STOE("K0*TIME", RPCode(1));
  // The count includes the three parameters of IONIC, so the echo must leave them out itself. Of
  // the four, just the first has an expression stored here and appears as <K = K0*TIME.
  rp.RPCount = 4;
  rp.IONIC = true;
  INP_ECHO();
  const Lines_t expected = {
      "",
      " " + std::string(13, '=') + " INPUT DATA: SYMBOLIC CONSTANTS " + std::string(12, '='),
      "",
      " #K0" + std::string(22, ' ') + "=-2.500000E-01",
      "",
      " " + std::string(10, '=') + " INPUT DATA: CHEMICAL REACTION SYSTEM " + std::string(11, '='),
      "",
      " RE1:A=B;A=<K",
      "",
      " " + std::string(15, '=') + " INPUT DATA: OUTPUT CONTROL " + std::string(16, '='),
      "",
      " NO. OF PRINTOUTS FOR T > 0       =          0",
      " NO. OF SIGNIFICANT OUTPUT DIGITS =          5",
      " NO. OF CHARACTERS IN OUTPUT LINE =         72",
      " IRRADIATION PRINTOUTS FOR T > 0  =          4",
      " INTEGRATION STATISTICS:                    ON",
      " DIFFERENTIAL EQUATIONS PRINTOUT:           ON",
      " SAVE FILE:" + std::string(25, ' ') + "abcdefghij",
      "",
      " " + std::string(14, '=') + " INPUT DATA: PULSE RADIOLYSIS " + std::string(15, '='),
      "",
      " NO. OF IRRADIATION PULSES        =          3",
      " TOTAL DOSE                       = 3.0000E+01 GY",
      " IRRADIATION TIME FOR EACH PULSE  = 1.0000E-06",
      " TOTAL IRRADIATION PERIOD         = 2.0000E-03",
      "",
      " PRIMARY YIELDS",
      " --------------",
      " G(A)=2.7",
      "",
      " " + std::string(11, '=') + " INPUT DATA: INTEGRATION PARAMETERS " + std::string(12, '='),
      "",
      " TIME AT BEGINNING OF SIMULATION  = 0.0000E+00",
      " TIME AT END OF SIMULATION        = 0.0000E+00",
      " RELATIVE INTEGRATION TOLERANCE   = 1.0000E-05",
      " FIRST INTEGRATION STEP ATTEMPTED = 1.0000E-09",
      " MAXIMUM INTEGRATION STEP ALLOWED = 5.0000E-01",
      " JACOBIAN TYPE INDICATOR          =          1",
      "",
      " " + std::string(18, '=') + " INPUT DATA: GRAPHICS " + std::string(19, '='),
      "",
      " PLOT EXPRESSIONS",
      " ----------------",
      " PE1:A*2",
      "",
      " SSD COMMANDS",
      " ------------",
      " SSD(DF1,PE1)",
      " SSD(DF2,PE1)",
      "",
      " MAXIMUM NUMBER OF PLOTTER STEPS  =       2048",
      "",
      " " + std::string(10, '=') + " DEFINITION OF REFRESHABLE PARAMETERS " + std::string(11, '='),
      "",
      " <K = K0*TIME",
  };
  EXPECT_EQ(Report(), expected);
}

// A save-file name up to 34 characters ends where the values above end; a
// longer one (a path) is written whole after a blank, however long.
TEST_F(ReportFixture, InputEchoSaveFileNameIsWrittenWhole) {
  // Far longer than the 72 characters of an output line, so a name cut or wrapped at the line
  // length would be noticed.
  const std::string longPath = "/home/user/studies/radiolysis/2026/aerated-water/" + std::string(60, 'x') + "/run.sav";
  const struct {
    std::string name, line;
  } cases[] = {
      {"abc.sav", " SAVE FILE:" + std::string(28, ' ') + "abc.sav"},
      {std::string(34, 'a'), " SAVE FILE: " + std::string(34, 'a')},
      {std::string(35, 'a') + "bcdef", " SAVE FILE: " + std::string(35, 'a') + "bcdef"},
      {longPath, " SAVE FILE: " + longPath},
  };
  RunParameters.SAVE = true;
  for (const auto& c : cases) {
    // Each name gets a newly opened report, so the save-file line is at index 8 every time: three
    // lines of heading, then five of settings before it.
    CH(OUTPUT).close();
    ASSERT_TRUE(CH(OUTPUT).open(reportPath_, false));
    SaveFileName = c.name;
    INP_ECHO();
    const Lines_t lines = Report();
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[8], c.line) << c.name;
  }
}

TEST_F(ReportFixture, InputEchoOfTheIsotopeSection) {
  RunParametersRecord& rp = RunParameters;
  rp.IsotopesPresent = true;
  rp.SpeciesCount = 2;
  SpeciesNames.allocate(0, 2);
  SpeciesNames(1) = "X";
  SpeciesNames(2) = "Y";
  NuclearReactionLines = List({"NR1:Co60=Ni60;K=0.1,DG=2.0"});
  rp.NuclearReactionCount = 1;
  rp.IsotopeCount = 2;
  RPNames = List({"LONGPARAMETERNAME"});
  IsotopeGTable.allocate(1, 4, 1, 2);
  for (int s = 1; s <= 2; ++s)
    for (int t = 1; t <= 4; ++t) IsotopeGTable(t, s) = GValueRecord{-1, 0.0};
  // Index 0 marks a plain number, here 3.0 in the third column, G. A positive index, as in the
  // next line, points into RPNames, and the parameter's name is shown instead of a value.
  IsotopeGTable(3, 1) = GValueRecord{0, 3.0};
  IsotopeGTable(2, 1) = GValueRecord{1, 0.0};
  INP_ECHO();
  const Lines_t lines = Report();
  // A cell has 13 characters, so the parameter name is cut to 12 after its "<". The heading for
  // initial activities appears although none were given.
  const Lines_t expected = {
      "",
      "",
      " " + std::string(19, '=') + " INPUT DATA: ISOTOPES " + std::string(18, '='),
      "",
      " NUCLEAR REACTION SYSTEM",
      " -----------------------",
      " NR1:Co60=Ni60;K=0.1,DG=2.0",
      "",
      " INITIAL ACTIVITIES",
      " ------------------",
      "",
      " PRIMARY YIELDS",
      " --------------",
      " SPECIES" + std::string(22, ' ') + "A            B            G            N",
      " X" + std::string(19, ' ') + std::string(13, ' ') + "<LONGPARAMETE" + "     3.000000" + std::string(13, ' '),
      "",
      " NO. OF NUCLEAR REACTIONS         =          1",
      " NO. OF INITIAL ACTIVITIES        =          0",
      " NO. OF ISOTOPES                  =          2",
  };
  // The isotope section follows the output-control lines (9 lines).
  ASSERT_GT(lines.size(), 9 + expected.size());
  EXPECT_EQ(Lines_t(lines.begin() + 9, lines.begin() + 9 + static_cast<long>(expected.size())), expected);
}

// A yield the fixed format cannot hold is written with an exponent, so that
// it reads back: 4.17E-9 is no "0.000000" and 1E6 no "*************".
TEST_F(ReportFixture, InputEchoWritesEveryIsotopeYieldSoItReadsBack) {
  RunParametersRecord& rp = RunParameters;
  rp.IsotopesPresent = true;
  rp.SpeciesCount = 1;
  SpeciesNames.allocate(0, 1);
  SpeciesNames(1) = "X";
  NuclearReactionLines = List({"NR1:Co60=Ni60;K=0.1"});
  rp.NuclearReactionCount = 1;
  rp.IsotopeCount = 2;
  IsotopeGTable.allocate(1, 4, 1, 1);
  // -0.25 is exact with six decimals and keeps the fixed format. 1/3 is not, so it gets an
  // exponent although it would fit the cell. Both forms fill the same 13 characters.
  IsotopeGTable(1, 1) = GValueRecord{0, 4.17e-9};
  IsotopeGTable(2, 1) = GValueRecord{0, 1e6};
  IsotopeGTable(3, 1) = GValueRecord{0, -0.25};
  IsotopeGTable(4, 1) = GValueRecord{0, 1.0 / 3.0};
  INP_ECHO();
  const Lines_t lines = Report();
  const std::string row = " X" + std::string(19, ' ') + "  4.17000E-09  1.00000E+06    -0.250000  3.33333E-01";
  // Looks for the row anywhere in the report, so this test does not depend on the lines around it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end());
}

TEST(ReportOnOff, Texts) {
  // Both texts have three characters, so the settings in the echo end in the same column.
  EXPECT_EQ(ONOFF(true), " ON");
  EXPECT_EQ(ONOFF(false), "OFF");
}

}  // namespace
}  // namespace solvarion::testing
