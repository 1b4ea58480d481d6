// Whole runs and their result files: isotope tables, the restart save file
// and its round trip through the case reader, the graphics table, the sums
// of squared deviations, and the failures that must end a run as an error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/c_numbers.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/reports/graphics_table.h"
#include "engine/reports/isotope_tables.h"
#include "engine/reports/save_file.h"
#include "engine/reports/ssd.h"
#include "tests/engine/reports_test_util.h"
#include "tests/support/file_size_limit.h"

namespace solvarion::testing {
namespace {

using Lines_t = std::vector<std::string>;

class ReportRun : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    CH(OUTPUT).close();  // the run opens its own report
  }
  RunOutcome Run(const std::string& path) {
    RunActive = true;
    return RunCaseOnWorker(path);
  }
  static bool Contains(const Lines_t& lines, const std::string& line) {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  static std::string Base(const std::string& path) { return path.substr(0, path.rfind('.')); }
};

// Co60 (K = 0.1, gamma dose value 2 at the start, activity 1) decays into
// stable Ni60; X decays and is formed by the gamma dose.
std::string IsotopeCase(const std::string& prints, const std::string& extra = "") {
  return "$IDENTIFICATION\n   Test isotope case\n$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n"
         "$CONCENTRATIONS\nCON(X)=1.0\n$INTEGRATION\nTEND=10\nEPS=1.0E-8\n$OUTPUTCONTROL\nPRINTS=" +
         prints + "\n" + extra +
         "$ISOTOPES\nNR1: Co60 = Ni60; K=0.1, DG=2.0  ! comment\nACTIVITY(Co60)=1.0\nGG(X)=3.0\n"
         "DOSERATEG(Co60)\nDECAYPRINT\n$MISCELLANEOUS\nCONVERT=1.0\n$ENDDATA\n";
}

TEST_F(ReportRun, IsotopeTablesFollowTheDecayInClosedForm) {
  // tau = 0, 5, 10: dose rate 2 exp(-0.1 tau) = 2, 1.2131, 0.73576;
  // accumulated 20 (1 - exp(-0.1 tau)) = 0, 7.8694, 12.642; amounts of
  // Co60 10 exp(-0.1 tau), of Ni60 the rest of 10.
  const std::string path = Write("iso.slc", IsotopeCase("2"));
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  const Lines_t lines = Lines(outcome.reportPath);
  const std::string banner = " " + std::string(17, '=') + " OUTPUT TABLES: ISOTOPES " + std::string(17, '=');
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != banner) ++at;
  ASSERT_LT(at, lines.size());
  const std::string dashes = " " + std::string(72, '-');
  const std::string heading = "     TIME         A           B           G           N         TOTAL";
  const std::string isoHeading = "      TIME         Co60         Ni60         ";
  const Lines_t expected = {
      banner,
      "",
      std::string(19, ' ') + "ACCUMULATED DOSES FROM ISOTOPES (GY)",
      dashes,
      heading,
      "  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00",
      "  5.0000E+00  0.0000E+00  0.0000E+00  7.8694E+00  0.0000E+00  7.8694E+00",
      "  1.0000E+01  0.0000E+00  0.0000E+00  1.2642E+01  0.0000E+00  1.2642E+01",
      "",
      std::string(23, ' ') + "DOSE RATES FROM ISOTOPES (GY/S)",
      dashes,
      heading,
      "  0.0000E+00  0.0000E+00  0.0000E+00  2.0000E+00  0.0000E+00  2.0000E+00",
      "  5.0000E+00  0.0000E+00  0.0000E+00  1.2131E+00  0.0000E+00  1.2131E+00",
      "  1.0000E+01  0.0000E+00  0.0000E+00  7.3576E-01  0.0000E+00  7.3576E-01",
      "",
      " SELECTIVE DOSE RATES BY TYPE AND ISOTOPE (GY/S)",
      " " + std::string(40, '-'),
      "      TIME       DG(Co60)     ",
      "    0.0000E+00   2.0000E+00",
      "    5.0000E+00   1.2131E+00",
      "    1.0000E+01   7.3576E-01",
      "",
      " TABLE OF CURRENT ISOTOPIC ACTIVITIES",
      " " + std::string(36, '-'),
      isoHeading,
      "    0.0000E+00   1.0000E+00   0.0000E+00",
      "    5.0000E+00   6.0653E-01   0.0000E+00",
      "    1.0000E+01   3.6788E-01   0.0000E+00",
      "",
      " TABLE OF CURRENT ISOTOPIC AMOUNTS",
      " " + std::string(33, '-'),
      isoHeading,
      "    0.0000E+00   1.0000E+01   0.0000E+00",
      "    5.0000E+00   6.0653E+00   3.9347E+00",
      "    1.0000E+01   3.6788E+00   6.3212E+00",
      "",
  };
  ASSERT_GE(lines.size(), at + expected.size());
  EXPECT_EQ(Lines_t(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + expected.size())),
            expected);
}

// The numbers of the table under TITLE in LINES: one row of values per line
// after the title, its rule and its heading, up to the first empty line.
std::vector<std::vector<double>> TableRows(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::vector<double>> rows;
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(title) == std::string::npos) ++at;
  for (at += 3; at < lines.size() && !lines[at].empty(); ++at) {
    std::vector<double> row;
    std::istringstream in(lines[at]);
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ReportRun, IsotopeTablesOfARunFromTStartUseTheChemistrysClock) {
  // The activity is given at t = 0 and the kinetics decays it from there:
  // DB(t) = 1 e^(-t/1000) Gy/s. Run from 1000 to 4000 s: the dose rate
  // table starts at e^-1, the accumulated dose counts from TSTART,
  // 1000 (e^-1 - e^(-t/1000)), and equals what Y (G = 1, C = 1, formed by
  // nothing else) received. The DOSEUNIT names the unit of the tables.
  for (const char* unit : {"G", "K"}) {
    SCOPED_TRACE(unit);
    const std::string path = Write(
        "clock.slc",
        std::string("$CHEMICAL REACTIONS\nRE1: X = P; A=1.0E-3\nRE2: Y = Q; A=0.0\n$CONCENTRATIONS\nCON(X)=1.0\nCON(Y)=0.0\n"
                    "$INTEGRATION\nTSTART=1000\nTEND=4000\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=3\nSAVE\n"
                    "$ISOTOPES\nNR1: P1 = D1; K=1.0E-3, DB=1.0\nACTIVITY(P1)=1.0E6\nGB(Y)=1.0\n"
                    "$MISCELLANEOUS\nCONVERT=1.0\nDOSEUNIT=") +
            unit + "\n$ENDDATA\n");
    const RunOutcome outcome = Run(path);
    ASSERT_TRUE(outcome.completed) << ErrorText;
    const Lines_t lines = Lines(outcome.reportPath);
    const std::string gy = unit[0] == 'G' ? "GY" : "KRAD";
    const auto doses = TableRows(lines, "ACCUMULATED DOSES FROM ISOTOPES (" + gy + ")");
    const auto rates = TableRows(lines, "DOSE RATES FROM ISOTOPES (" + gy + "/S)");
    ASSERT_EQ(doses.size(), 4u);
    ASSERT_EQ(rates.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r) {
      const double t = 1000.0 * static_cast<double>(r + 1);
      const double rate = std::exp(-t / 1000.0), dose = 1000.0 * (std::exp(-1.0) - rate);
      ASSERT_EQ(doses[r].size(), 6u);
      ASSERT_EQ(rates[r].size(), 6u);
      EXPECT_EQ(doses[r][0], t);
      EXPECT_NEAR(rates[r][2], rate, 1e-4 * rate) << t;
      EXPECT_NEAR(rates[r][5], rate, 1e-4 * rate) << t;
      EXPECT_NEAR(doses[r][2], dose, 1e-4 * dose + 1e-12) << t;
      EXPECT_NEAR(doses[r][5], dose, 1e-4 * dose + 1e-12) << t;
    }
    // The chemistry's dose: Y at TEND (species 3: X, P, Y).
    ASSERT_TRUE(FinalState.Valid);
    EXPECT_NEAR(FinalState.Values(3), 1000.0 * (std::exp(-1.0) - std::exp(-4.0)), 1e-5 * 350.0);
    // The save file carries the activity at TEND on the same clock.
    ASSERT_TRUE(FinalActivities.allocated());
    EXPECT_NEAR(FinalActivities(1), 1.0e6 * std::exp(-4.0), 1e-9 * 1.0e6 * std::exp(-4.0));
  }
}

TEST_F(ReportRun, OutputTablesOfSpeciesDerivativesAndRefreshables) {
  // X = exp(-t/2): P = 1 - X, X' = -X/2; the parameter R2 = 2 t is
  // recomputed at every print time.
  const std::string path = Write("tables.slc",
                                 "$REFRESH\n<R2=TIME*2\n$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\n"
                                 "CON(X)=1.0\n$INTEGRATION\nTEND=2\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=2\n"
                                 "PRINTONLY(P)\nDERIVATIVE(X)\n$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  const Lines_t lines = Lines(outcome.reportPath);
  const std::string first = " " + std::string(8, '=') + " OUTPUT TABLES: CHEMICAL AND OTHER SPECIES " + std::string(8, '=');
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != first) ++at;
  ASSERT_LT(at, lines.size());
  const Lines_t expected = {
      first,
      "",
      " RESULT TABLE",
      " ------------",
      "     TIME         P",
      "  0.0000E+00  0.0000E+00",
      "  1.0000E+00  3.9347E-01",
      "  2.0000E+00  6.3212E-01",
      "",
      "",
      " " + std::string(15, '=') + " OUTPUT TABLES: DERIVATIVES " + std::string(16, '='),
      "",
      " DERIVATIVE TABLE",
      " ----------------",
      "     TIME         X",
      "  0.0000E+00 -5.0000E-01",
      "  1.0000E+00 -3.0327E-01",
      "  2.0000E+00 -1.8394E-01",
      "",
      "",
      " " + std::string(15, '=') + " OUTPUT TABLES: REFRESHABLES " + std::string(15, '='),
      "",
      " RP TABLE",
      " --------",
      "     TIME         R2",
      "  0.0000E+00  0.0000E+00",
      "  1.0000E+00  2.0000E+00",
      "  2.0000E+00  4.0000E+00",
  };
  ASSERT_GE(lines.size(), at + expected.size());
  EXPECT_EQ(Lines_t(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + expected.size())),
            expected);
  // PRINTONLY_RP not given: the full list stands in the case data now.
  EXPECT_EQ(RunParameters.PrintOnlyRPCount, 1);
  EXPECT_EQ(PrintOnlyRPList(1), "R2");
}

TEST_F(ReportRun, SaveFileHoldsTheEndStateAndReadsBackIntoACase) {
  // PRINTS = 0: the print table holds only the start, the save file must
  // still carry the state at TEND.
  const std::string path = Write("iso.slc", IsotopeCase("0", "SAVE\n"));
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  ASSERT_TRUE(FinalState.Valid);
  EXPECT_EQ(FinalState.Time, 10.0);
  const double x = FinalState.Values(1), p = FinalState.Values(2);
  EXPECT_NE(x, 1.0);

  const Lines_t save = Lines(Base(path) + ".sav");
  const Lines_t head = {
      "*** SOLVARION SAVE FILE FOR MANUAL RESTART",
      "*** " + path + RunParameters.RunDateText,
      "*** Test isotope case",
      "***",
      "*** KEY NUMBERS FOR SIMULATION:",
      "*** TIME AT BEGINNING OF SIMULATION..= 0.000000E+00",
      "*** TIME AT END OF SIMULATION........= 1.000000E+01",
      "*** RELATIVE INTEGRATION TOLERANCE...= 1.000000E-08",
      "*** CONVERSION FACTOR C..............= 1.000000E+00",
      "***",
      "*** FINAL CONCENTRATIONS = NEXT INITIAL CONCENTRATION BY COPY/PASTE:",
  };
  const Lines_t tail = {
      "***",
      "*** ISOTOPE BLOCK INTENDED TO REPLACE PREVIOUS BLOCK BEFORE RESTART:",
      "$ISOTOPES",
      "NR1:Co60=Ni60; K=0.1, DG= 7.35758882E-01",
      "ACTIVITY(Co60) = 3.67879441E-01",
      "GG(X)=3.0",
      "DOSERATEG(Co60)",
      "DECAYPRINT",
      "***",
      "*** ENDSAVE ... END OF SAVE FILE",
  };
  ASSERT_EQ(save.size(), head.size() + 2 + tail.size());
  EXPECT_EQ(Lines_t(save.begin(), save.begin() + 11), head);
  EXPECT_EQ(Lines_t(save.begin() + 13, save.end()), tail);
  // "=" in column M + 8 = 9, then the value in ES24.16.
  ASSERT_EQ(save[11].substr(0, 9), "CON(X)  =");
  ASSERT_EQ(save[12].substr(0, 9), "CON(P)  =");
  EXPECT_EQ(save[11].size(), 33u);
  EXPECT_EQ(ctest::CNumber(save[11].substr(9)), x);
  EXPECT_EQ(ctest::CNumber(save[12].substr(9)), p);

  // Paste the concentrations and the isotope block into the case: it starts
  // from the end state (concentrations to the last bit, activities and dose
  // values to the nine digits of their layout).
  std::string pasted = "$IDENTIFICATION\n restart\n$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\n" +
                       save[11] + "\n" + save[12] +
                       "\n$INTEGRATION\nTSTART=10\nTEND=11\n$OUTPUTCONTROL\nPRINTS=1\n";
  for (std::size_t i = 15; i + 2 < save.size(); ++i) pasted += save[i] + "\n";
  pasted += "$MISCELLANEOUS\nCONVERT=1.0\n$ENDDATA\n";
  const RunOutcome restart = Run(Write("restart.slc", pasted));
  ASSERT_TRUE(restart.completed) << ErrorText;
  EXPECT_EQ(StartConcentrations(1), x);
  EXPECT_EQ(StartConcentrations(2), p);
  EXPECT_NEAR(InitialActivities(1), std::exp(-1.0), 1e-8 * std::exp(-1.0));
  EXPECT_NEAR(NuclearReactionDoseRates(3, 1), 2.0 * std::exp(-1.0), 2e-8 * std::exp(-1.0));
}

TEST_F(ReportRun, SaveFileOfAnIsotopeDecayedToNothingReadsBackAndRestarts) {
  // P1 (K = 1/s, 1E6 Bq at t = 0) is gone long before TEND = 4000 s
  // (e^-4000 is no number above 0); its daughter D1 (K = 1E-4/s, 1 Bq at
  // t = 0, DB = 1) lives on. Bateman: A_D(t) = e^(-1E-4 t) (1 + 1E6 * 1E-4 / (1 - 1E-4))
  // once e^-t is nothing. The restart file must be one the reader takes:
  // P1 without activity contributes nothing, D1 goes on from A_D(4000) with
  // its dose value scaled to it, so X (GB = 1, C = 1) gains
  // A_D(4000) * 1E4 (1 - e^-0.3) over the 3000 s of the restart.
  const std::string path =
      Write("gone.slc",
            "$IDENTIFICATION\n decayed\n$CHEMICAL REACTIONS\nRE1: X = Y; A=1E-30\n$CONCENTRATIONS\nCON(Y)=1.0\n"
            "$INTEGRATION\nTSTART=1000\nTEND=4000\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=3\nSAVE\n"
            "$ISOTOPES\nNR1: P1 = D1; K=1.0\nNR2: D1 = E1; K=1.0E-4, DB=1.0\nACTIVITY(P1)=1.0E6\nACTIVITY(D1)=1.0\n"
            "GB(X)=1.0\nDOSERATEB(D1)\n$MISCELLANEOUS\nCONVERT=1.0\nUNBAL\n$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  const double aEnd = std::exp(-0.4) * (1.0 + 100.0 / (1.0 - 1.0e-4));
  const Lines_t save = Lines(Base(path) + ".sav");
  std::size_t at = 0;
  while (at < save.size() && save[at] != "$ISOTOPES") ++at;
  ASSERT_LT(at + 5, save.size());
  EXPECT_EQ(save[at + 1], "NR1:P1=D1; K=1.0");
  ASSERT_EQ(save[at + 2].substr(0, 24), "NR2:D1=E1; K=1.0E-4, DB=");
  EXPECT_NEAR(ctest::CNumber(save[at + 2].c_str() + 24), aEnd, 1e-7 * aEnd);
  EXPECT_EQ(save[at + 3].rfind("! ACTIVITY(P1) =", 0), 0u) << save[at + 3];
  ASSERT_EQ(save[at + 4].substr(0, 14), "ACTIVITY(D1) =");
  EXPECT_NEAR(ctest::CNumber(save[at + 4].c_str() + 15), aEnd, 1e-7 * aEnd);

  // Pasted into the case with TSTART = 0, as the README says.
  std::string pasted = "$IDENTIFICATION\n restart\n$CHEMICAL REACTIONS\nRE1: X = Y; A=1E-30\n$CONCENTRATIONS\n"
                       "CON(Y)=1.0\n$INTEGRATION\nTSTART=0\nTEND=3000\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=3\nSAVE\n";
  for (std::size_t i = at; i < save.size() && save[i] != "***"; ++i) pasted += save[i] + "\n";
  pasted += "$MISCELLANEOUS\nCONVERT=1.0\nUNBAL\n$ENDDATA\n";
  const RunOutcome restart = Run(Write("gone_r.slc", pasted));
  ASSERT_TRUE(restart.completed) << ErrorText;
  ASSERT_TRUE(FinalState.Valid);
  const double x = aEnd * 1.0e4 * (1.0 - std::exp(-0.3));
  EXPECT_NEAR(FinalState.Values(1), x, 1e-6 * x);
  // Its own restart file reads back as well (P1 stays a comment).
  const Lines_t again = Lines(Base(restart.reportPath) + ".sav");
  int comments = 0;
  for (const std::string& line : again)
    if (line.rfind("! ACTIVITY(P1)", 0) == 0) ++comments;
  EXPECT_EQ(comments, 1);
}

TEST_F(ReportRun, MaximumConcentrationIsOneTheSolutionTakes) {
  // Closed forms. Beam: X formed at 1E6 M/s for 1E-6 s and decaying with
  // k = 1E5/s has X(t) = 10 (1 - e^(-k t)) while the beam is on and falls
  // after it: the maximum 10 (1 - e^-0.1) = 0.951626 is at the end of the
  // beam, 1E-6 s, a kink no parabola may run across. Smooth: A -> B -> C
  // with k1 = 2, k2 = 1 from A = 1 peaks at t = ln(k1/k2)/(k1 - k2) = ln 2
  // with B = 0.5, between stored rows: the refinement must find it (the
  // nearest row, 0.70016, is 1 % off; the parabola through the rows 0.3 %).
  struct Case {
    const char* name;
    const char* text;
    const char* species;
    double ymax, tmax, timeTolerance;  // relative
  } cases[] = {
      {"beam",
       "$CHEMICAL REACTIONS\nRE1: X = Y; A=1E5\n$CONCENTRATIONS\nCON(Y)=1.0\n$INTEGRATION\nTEND=1.0E-4\n"
       "EPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=10\nRADPRS=1\n$IRRADIATION\nG(X)=1.0\nRADTIME=1.0E-6\nTOTALDOSE=1\n"
       "$MISCELLANEOUS\nCONVERT=1.0\nUNBAL\nMAXCON(X)\n$GRAPHICS\nPE1: X\nPLOT (TIME; PE1)\n$ENDDATA\n",
       "X", 10.0 * (1.0 - std::exp(-0.1)), 1.0e-6, 0.5e-4},
      {"smooth",
       "$CHEMICAL REACTIONS\nRE1: A = B; A=2.0\nRE2: B = C; A=1.0\n$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\n"
       "TEND=5\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=5\n$MISCELLANEOUS\nMAXCON(B)\n$ENDDATA\n",
       "B", 0.5, std::log(2.0), 4.0e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome outcome = Run(Write(std::string(c.name) + ".slc", c.text));
    ASSERT_TRUE(outcome.completed) << ErrorText;
    std::string line;
    for (const std::string& l : Lines(outcome.reportPath))
      if (l.rfind(" MAXIMUM FOR " + std::string(c.species) + " ", 0) == 0) line = l;
    ASSERT_FALSE(line.empty());
    ASSERT_GE(line.size(), 69u);
    const double y = ctest::CNumber(line.c_str() + 38), t = ctest::CNumber(line.c_str() + 58);
    // Four digits after the point: half a unit of the last one.
    EXPECT_NEAR(y, c.ymax, 0.5e-4 * c.ymax + 1e-12) << line;
    EXPECT_NEAR(t, c.tmax, c.timeTolerance * c.tmax) << line;
  }
}

TEST_F(ReportRun, ConversionFactorFromAParameterIsNamedInTheStatistics) {
  // The statistics come before the integration resolves the parameter's
  // index; the line must name the parameter all the same.
  const std::string path =
      Write("cv.slc",
            "$CHEMICAL REACTIONS\nRE1: A = B; A=1.0\n$CONCENTRATIONS\nCON(A)=1.0E-3\n$INTEGRATION\nTEND=1\n"
            "$OUTPUTCONTROL\nPRINTS=2\nRADPRS=1\n$IRRADIATION\nG(A)=1.0\nRADTIME=1.0E-3\nTOTALDOSE=10\n"
            "$REFRESHABLE PARAMETERS\n<CV=2.0E-7\n$MISCELLANEOUS\nCONVERT=<CV\n$GRAPHICS\nPE1: {CONVERT}*1E7\n"
            "$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  // {CONVERT} is the factor in use, the parameter's value.
  ASSERT_TRUE(GraphicsTable.allocated());
  EXPECT_DOUBLE_EQ(GraphicsTable(0, 1), 2.0);
  const Lines_t lines = Lines(outcome.reportPath);
  int conversionLines = 0;
  for (const std::string& line : lines)
    if (line.rfind(" CONVERSION FACTOR C", 0) == 0) ++conversionLines;
  EXPECT_EQ(conversionLines, 1);  // no number line beside it
  EXPECT_TRUE(Contains(lines, " CONVERSION FACTOR C = <CV"));
}

TEST_F(ReportRun, SaveFileWithHeatBalanceEndsWithTheTemperature) {
  const std::string path =
      Write("heat.slc",
            "$CHEMICAL REACTIONS\nRE1: LONGNAME = B; A=1.0, Q=1000\n$CONCENTRATIONS\nCON(LONGNAME)=1.0\n"
            "$INTEGRATION\nTEND=1\n$OUTPUTCONTROL\nSAVE\n$MISCELLANEOUS\nHCV(LONGNAME)=1.0\nHCV(B)=1.0\nTEMP=300\n"
            "$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  ASSERT_GT(RunParameters.UnknownCount, RunParameters.SpeciesCount);
  const Lines_t save = Lines(Base(path) + ".sav");
  ASSERT_EQ(save.size(), 16u);  // no identification, no conversion factor
  EXPECT_EQ(save[2], "***");
  EXPECT_EQ(save[9].substr(0, 16), "CON(LONGNAME)  =");
  EXPECT_EQ(save[10].substr(0, 16), "CON(B)         =");
  // The temperature has a block of its own: $CONCENTRATIONS would refuse it.
  EXPECT_EQ(save[11], "***");
  EXPECT_EQ(save[12], "*** FINAL TEMPERATURE = NEXT TEMP IN $MISCELLANEOUS BY COPY/PASTE:");
  EXPECT_EQ(save[13].substr(0, 16), "TEMP           =");
  EXPECT_EQ(ctest::CNumber(save[13].substr(16)), FinalState.Values(RunParameters.UnknownCount));
}

// A hand restart of a heat-balance case from its save file: each block
// pasted where its title says reads back, and the restart ends where the
// one run ends. Known answer: adiabatic, with the heat capacity in the water
// alone, T = TEMP + Q (A0 - A) / (HCV(H2O) CON(H2O)).
TEST_F(ReportRun, AHandRestartOfAHeatBalanceCaseCarriesItsTemperature) {
  auto text = [](const std::string& concentrations, const std::string& temp, const char* tstart, const char* tend,
                 bool save) {
    return "$CHEMICAL REACTIONS\nRE1: A + H2O = B + H2O; A=1.0E7, EA=5.0E4, Q=2.0E6\n$CONCENTRATIONS\n" +
           concentrations + "\n$INTEGRATION\nTSTART=" + tstart + "\nTEND=" + tend +
           "\nEPS=1.0E-9\n$OUTPUTCONTROL\n" + (save ? "SAVE\n" : "") + "$MISCELLANEOUS\n" + temp +
           "\nHCV(H2O)=75.3\nUNBAL\n$ENDDATA\n";
  };
  const std::string start = "CON(A)=0.01\nCON(H2O)=55.56";
  ASSERT_TRUE(Run(Write("one.slc", text(start, "TEMP=298.15", "0", "4", false))).completed) << ErrorText;
  const int a = 1, temperature = RunParameters.UnknownCount;
  ASSERT_GT(temperature, RunParameters.SpeciesCount);
  ASSERT_EQ(Trim(SpeciesNames(a)), "A");
  const double oneA = FinalState.Values(a), oneT = FinalState.Values(temperature);
  EXPECT_NEAR(oneT, 298.15 + 2.0e6 * (0.01 - oneA) / (75.3 * 55.56), 1e-6);
  EXPECT_NEAR(oneA, 6.9172e-5, 1e-9);
  EXPECT_NEAR(oneT, 302.90, 5e-3);

  const std::string first = Write("first.slc", text(start, "TEMP=298.15", "0", "2", true));
  ASSERT_TRUE(Run(first).completed) << ErrorText;
  // Each block of the save file pasted where its title says.
  std::string concentrations, temp;
  std::string* block = nullptr;
  for (const std::string& line : Lines(Base(first) + ".sav")) {
    if (line.rfind("*** FINAL CONCENTRATIONS", 0) == 0) {
      block = &concentrations;
    } else if (line.rfind("*** FINAL TEMPERATURE", 0) == 0) {
      block = &temp;
    } else if (line.rfind("***", 0) == 0) {
      block = nullptr;
    } else if (block) {
      *block += line + "\n";
    }
  }
  ASSERT_FALSE(temp.empty());
  const std::string restart = Write("restart.slc", text(concentrations, temp, "2", "4", false));
  ASSERT_TRUE(Run(restart).completed) << ErrorText;
  EXPECT_NEAR(FinalState.Values(a) / oneA, 1.0, 1e-6);
  EXPECT_NEAR(FinalState.Values(temperature), oneT, 1e-6);
}

// The concentration lines take the last print column (values below 1E-99
// already 0 there), not a raw end state that may lie past TEND; only with
// PRINTS = 0 the end state stands in, tiny values written as 0 all the same.
TEST_F(ReportFixture, SaveFileConcentrationsComeFromTheLastPrintColumn) {
  InputFileName = "case.slc";
  RunParameters.RunDateText = " 01-JAN-2026 10:00";
  RunParameters.TEND = 10.0;
  RunParameters.SpeciesCount = RunParameters.UnknownCount = 2;
  SpeciesNames.allocate(0, 4);
  SpeciesNames(0) = "TIME";
  SpeciesNames(1) = "X";
  SpeciesNames(2) = "P2";
  SpeciesNames(3) = "TEMP";
  SpeciesNames(4) = "TEMP2";
  FinalState.Valid = true;
  FinalState.Time = 10.5;
  FinalState.Values.allocate(1, 2);
  FinalState.Values(1) = -3.0e-120;
  FinalState.Values(2) = 2.5;

  struct Case {
    int prints;
    double x, p2;  // last print column
    const char* xLine;
    const char* p2Line;
  };
  const Case cases[] = {
      {2, 0.0, 2.25, "CON(X)   =  0.0000000000000000E+00", "CON(P2)  =  2.2500000000000000E+00"},
      {0, 1.0, 0.0, "CON(X)   =  0.0000000000000000E+00", "CON(P2)  =  2.5000000000000000E+00"},
  };
  for (const Case& c : cases) {
    RunParameters.PRINTS = c.prints;
    PrintTable.allocate(0, 2, 0, c.prints);
    PrintTable(1, c.prints) = c.x;
    PrintTable(2, c.prints) = c.p2;
    const std::string savePath = (dir_ / "case.sav").string();
    ASSERT_TRUE(CH(SAVE_CHANNEL).open(savePath, false));
    ENDSAV();
    EXPECT_FALSE(ErrorSet());
    const Lines_t expected = {
        "*** SOLVARION SAVE FILE FOR MANUAL RESTART",
        "*** case.slc 01-JAN-2026 10:00",
        "***",
        "*** KEY NUMBERS FOR SIMULATION:",
        "*** TIME AT BEGINNING OF SIMULATION..= 0.000000E+00",
        "*** TIME AT END OF SIMULATION........= 1.000000E+01",
        "*** RELATIVE INTEGRATION TOLERANCE...= 1.000000E-05",
        "***",
        "*** FINAL CONCENTRATIONS = NEXT INITIAL CONCENTRATION BY COPY/PASTE:",
        c.xLine,
        c.p2Line,
        "***",
        "*** ENDSAVE ... END OF SAVE FILE",
    };
    EXPECT_EQ(Lines(savePath), expected) << "PRINTS = " << c.prints;
  }
}

TEST_F(ReportFixture, IsotopeBlockScalesDoseValuesAndKeepsThemWithoutStartActivity) {
  // A scaled by 1/2; C has no start activity: its value stays as given.
  // The isotope DBX must not be taken for a dose key.
  const std::string casePath =
      Write("c.slc",
            "$ISOTOPES\n* chain\nNR1: A = B; K=0.1, DB=3.5 ! note\nNR2:B=C;K=0.2\nNR3:DBX=C;K=1,DB=4,DG=2E-3\n"
            "ACTIVITY(A)=2\nACTIVITY(DBX)=1\n\n$MISCELLANEOUS\nCONVERT=1\n");
  InputFileName = casePath;
  RunParameters.IsotopesPresent = true;
  RunParameters.NuclearReactionCount = 3;
  RunParameters.IsotopeCount = 4;
  NuclearReactionLines = Array1<std::string>(1, 3);
  NuclearReactionLines(1) = "NR1:A=B;K=0.1,DB=3.5";
  NuclearReactionLines(2) = "NR2:B=C;K=0.2";
  NuclearReactionLines(3) = "NR3:DBX=C;K=1,DB=4,DG=2E-3";
  IsotopeNames = Array1<std::string>(1, 4);
  IsotopeNames(1) = "A";
  IsotopeNames(2) = "B";
  IsotopeNames(3) = "C";
  IsotopeNames(4) = "DBX";
  NuclearReactionIsotopes.allocate(1, 2, 1, 3);
  NuclearReactionIsotopes(1, 1) = 1;
  NuclearReactionIsotopes(1, 2) = 2;
  NuclearReactionIsotopes(1, 3) = 4;
  NuclearReactionDoseRates.allocate(1, 4, 1, 3);
  NuclearReactionDoseRates(2, 1) = 3.5;
  NuclearReactionDoseRates(2, 3) = 4.0;
  NuclearReactionDoseRates(3, 3) = 2e-3;
  InitialActivities.allocate(1, 4);
  FinalActivities.allocate(1, 4);
  InitialActivities(1) = 2.0;
  FinalActivities(1) = 1.0;
  FinalActivities(4) = 0.5;  // start activity 0: no scaling possible
  ASSERT_TRUE(CH(INPUT).open(casePath, true));
  const std::string savePath = (dir_ / "x.sav").string();
  ASSERT_TRUE(CH(SAVE_CHANNEL).open(savePath, false));
  ISOSAVE();
  CH(SAVE_CHANNEL).close();
  const Lines_t expected = {
      "$ISOTOPES",
      "* chain",
      "NR1:A=B; K=0.1, DB= 1.75000000E+00",
      "NR2:B=C; K=0.2",
      "NR3:DBX=C; K=1, DB= 4.00000000E+00, DG= 2.00000000E-03",
      "ACTIVITY(A) = 1.00000000E+00",
      "ACTIVITY(DBX) = 5.00000000E-01",
      "",
  };
  EXPECT_EQ(Lines(savePath), expected);
}

TEST_F(ReportRun, GraphicsTableFileAndTheTableInMemory) {
  // The folder has a dot: the table is named after the case file's own
  // name without its extension.
  const std::string path = Write("run.v2/case.slc",
                                 "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
                                 "$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: X*2\npe2: 1.0E-120\nPE3: -3.0E-99\n"
                                 "PE10: TIME\n$OUTPUTCONTROL\nSAVE\n$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_TRUE(outcome.completed) << ErrorText;
  const std::string base = (dir_ / "run.v2" / "case").string();
  EXPECT_EQ(outcome.reportPath, base + ".res");
  EXPECT_TRUE(std::filesystem::exists(base + ".sav"));  // the default save file
  const Lines_t table = Lines(base + ".tbl");
  const int n = RunParameters.PlotStepCount;
  ASSERT_GT(n, 2);
  ASSERT_EQ(table.size(), static_cast<std::size_t>(n) + 3);
  EXPECT_EQ(table[0], "#" + RunParameters.RunDateText + " " + base);
  // What the graphs of the table name: the case and the run's date.
  EXPECT_EQ(GraphicsTableSource, "case");
  EXPECT_EQ(" " + GraphicsTableDate, RunParameters.RunDateText);
  // Labels from columns 18, 30, 42 and 54, in capitals.
  EXPECT_EQ(table[1], "#    TIME        PE1         PE2         PE3         PE10");
  EXPECT_EQ(GraphicsTableHeader, table[1]);
  EXPECT_EQ(table[2], "  0.0000E+00  2.0000E+00  0.0000E+00 -3.0000E-99  0.0000E+00");
  for (std::size_t i = 2; i < table.size(); ++i) EXPECT_EQ(table[i].size(), 60u) << table[i];

  ASSERT_TRUE(GraphicsTable.allocated());
  EXPECT_EQ(GraphicsTable.ubound1(), n);
  EXPECT_EQ(GraphicsTable.ubound2(), 4);
  EXPECT_EQ(GraphicsTable(n, 0), 2.0);
  EXPECT_EQ(GraphicsTable(n, 4), 2.0);
  EXPECT_EQ(GraphicsTable(3, 2), 0.0);
  EXPECT_NEAR(GraphicsTable(n, 1), 2.0 * std::exp(-1.0), 1e-4);
  ASSERT_TRUE(PERanges.allocated());
  EXPECT_EQ(PERanges.Max(1), 2.0);
  EXPECT_EQ(PERanges.Min(1), GraphicsTable(n, 1));
  EXPECT_EQ(PERanges.Min(2), 1.0e-120);  // ranges see the value before it is written as 0
  EXPECT_EQ(PERanges.Min(3), -3.0e-99);
}

// Files other programs read: every number keeps its exponent letter (a
// three-digit exponent too, where ES12.4 would write "1.0000+104"), and the
// time column holds the digits its rows need to differ (a run of 100 us
// from 3600 s, whose rows ES12.4 writes all as 3.6000E+03).
TEST_F(ReportRun, GraphicsTableKeepsEveryExponentLetterAndTellsItsTimesApart) {
  const std::string path = Write("late.slc",
                                 "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
                                 "$INTEGRATION\nTSTART=3600\nTEND=3600.0001\n$GRAPHICS\nPE1: X*1.0E104\n"
                                 "PE2: -X*1.0E120\nPE3: X\n$ENDDATA\n");
  ASSERT_TRUE(Run(path).completed) << ErrorText;
  const Lines_t table = Lines(Base(path) + ".tbl");
  const int n = RunParameters.PlotStepCount;
  ASSERT_GT(n, 10);
  ASSERT_EQ(table.size(), static_cast<std::size_t>(n) + 3);
  std::string before;
  for (int j = 0; j <= n; ++j) {
    const std::string& row = table[static_cast<std::size_t>(j) + 2];
    std::istringstream in(row);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << row;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NE(fields[static_cast<std::size_t>(k)].find('E'), std::string::npos) << row;
      double v = 0.0;
      ASSERT_TRUE(ReadFortranReal(fields[static_cast<std::size_t>(k)], v)) << row;
      // Every value reads back to the table's within its printed digits.
      EXPECT_NEAR(v, GraphicsTable(j, k), 5e-5 * std::fabs(GraphicsTable(j, k))) << row;
    }
    if (j > 0 && GraphicsTable(j, 0) != GraphicsTable(j - 1, 0)) {
      EXPECT_NE(fields[0], before) << "row " << j;
    }
    before = fields[0];
  }
  // A three-digit exponent takes one column more, so that a sign never
  // joins two numbers.
  EXPECT_EQ(table[2].substr(table[2].size() - 38), "  1.0000E+104 -1.0000E+120  1.0000E+00");
}

// A data file the case names is read by the one rule whether a sum uses it
// or a graph only draws it: a line that is no reading stops the run before
// its integration, naming the line and the file.
TEST_F(ReportRun, DataFileOnlyDrawnIsReadByTheRuleOfTheSums) {
  struct Case {
    const char* name;
    const char* text;
    int line;
  } cases[] = {{"text.csv", "time;value\n0.5;1\nnote\n1.0;2\n", 3},
               // The blank line that ended the readings is named.
               {"blank.csv", "time;value\n0.5;1\n\n1.0;2\n", 3},
               {"fine.csv", "time;value\n0.5;1\n1.0;2\n\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = Write(c.name, c.text);
    const std::string path = Write("drawn.slc", std::string("$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\n"
                                                            "CON(X)=1.0\n$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: X\n"
                                                            "DF1: \"") +
                                                    c.name + "\"\nPLOT(TIME; PE1, DF1)\n$ENDDATA\n");
    const RunOutcome outcome = Run(path);
    if (c.line == 0) {
      EXPECT_TRUE(outcome.completed) << ErrorText;
      continue;
    }
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(ErrorText, "ERROR READING DATA FILE: LINE " + std::to_string(c.line) + " OF " + data);
    EXPECT_EQ(Trim(ErrorLine), std::string("DF1:") + c.name);
    EXPECT_LT(RunParameters.PlotStepCount, 1) << "refused after the integration";
  }
  // One the run cannot open, without a reading, or with a reading outside
  // the run is refused as a summed one is: the graph never draws a time
  // axis that leaves out readings.
  struct Refused {
    std::string name, text, message;
  };
  const std::string outOfRange = "TIME VALUE IN DATA FILE OUT OF RANGE";
  const std::vector<Refused> refused{
      {"missing.csv", "", "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =       2)&"},
      {"folder.csv", "", "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =      21)&"},
      {"empty.csv", "", "ERROR READING DATA FILE: NO DATA IN "},
      {"head.csv", "time;value\n", "ERROR READING DATA FILE: NO DATA IN "},
      {"outside.csv", "-1;1\n9;2\n", outOfRange},
      {"after.csv", "t;c\n1;1\n2.0000001;2\n", outOfRange},
      {"before.csv", "t;c\n-1E-9;1\n2;2\n", outOfRange},
      {"late.csv", "t;c\n15;1\n35;2\n", outOfRange},
      {"ends.csv", "t;c\n0;1\n2;2\n", ""}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    const std::string data = (dir_ / r.name).string();
    if (r.name == "folder.csv")
      std::filesystem::create_directories(data);
    else if (r.name != "missing.csv")
      Write(r.name, r.text);
    const std::string path = Write("drawn.slc", "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\n"
                                                "CON(X)=1.0\n$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: X\nDF1: \"" +
                                                    r.name + "\"\nPLOT(TIME; PE1, DF1)\n$ENDDATA\n");
    RunParameters.PlotStepCount = 0;  // not the count of the run before
    const RunOutcome outcome = Run(path);
    if (r.message.empty()) {
      EXPECT_TRUE(outcome.completed) << ErrorText;
      continue;
    }
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(ErrorText.rfind(r.message, 0), 0u) << ErrorText;
    EXPECT_NE(ErrorText.find(data), std::string::npos) << ErrorText;
    EXPECT_EQ(Trim(ErrorLine), "DF1:" + r.name);
    EXPECT_LT(RunParameters.PlotStepCount, 1) << "refused after the integration";
  }
}

// Expressions beyond the evaluator's limits are refused when the case is
// read, before the integration, as the window's case check refuses them.
TEST_F(ReportRun, ExpressionsBeyondTheEvaluatorsLimitsAreRefusedBeforeTheIntegration) {
  const std::string nested = std::string(20, '(') + "X" + std::string(20, ')');
  for (const std::string& line : {std::string("PE1: LOG10(ABS(SQRT(EXP(LN(X*1E6)))))"), "PE1: " + nested}) {
    SCOPED_TRACE(line);
    const std::string path = Write("deep.slc", "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
                                               "$INTEGRATION\nTEND=2\n$GRAPHICS\n" + line + "\n$ENDDATA\n");
    const RunOutcome outcome = Run(path);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(ErrorText, "PLOT EXPRESSION TOO COMPLICATED:");
    EXPECT_LT(RunParameters.PlotStepCount, 1) << "refused after the integration";
  }
}

TEST_F(ReportRun, CaseWithoutPlotExpressionsWritesNoTable) {
  const std::string path = Write("plain.slc",
                                 "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
                                 "$INTEGRATION\nTEND=1\n$ENDDATA\n");
  ASSERT_TRUE(Run(path).completed) << ErrorText;
  EXPECT_FALSE(std::filesystem::exists(Base(path) + ".tbl"));
  EXPECT_FALSE(GraphicsTable.allocated());
}

TEST_F(ReportRun, ExamplesRunToTheirEnd) {
  // The OH recombination example: d[OH]/dt = -2k[OH]^2 gives
  // [OH] = c0 / (1 + 2 k c0 t); its SSD against the three readings agrees
  // with that closed form to the accuracy of the interpolation.
  for (const char* name : {"ssd-comparison.slc", "ssd-comparison.csv", "isotope-decay-chain.slc"})
    std::filesystem::copy_file(std::filesystem::path(SOLVARION_EXAMPLES) / name, dir_ / name);
  const RunOutcome ssd = Run((dir_ / "ssd-comparison.slc").string());
  ASSERT_TRUE(ssd.completed) << ErrorText;
  const double k = 3.6e9, c0 = 10.0;  // micromol/L
  double expected = 0.0;
  for (const auto& [t, v] : {std::pair{1.0e-5, 5.9}, std::pair{2.0e-5, 4.0}, std::pair{4.0e-5, 2.6}}) {
    const double model = c0 / (1.0 + 2.0 * k * c0 * 1e-6 * t);
    expected += (model - v) * (model - v);
  }
  EXPECT_NEAR(SSDValues(1), expected, 1e-2 * expected);

  const RunOutcome chain = Run((dir_ / "isotope-decay-chain.slc").string());
  ASSERT_TRUE(chain.completed) << ErrorText;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "isotope-decay-chain.sav"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "isotope-decay-chain.tbl"));
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  std::string graphics;  // $GRAPHICS lines
  std::string output;    // $OUTPUTCONTROL lines
  std::string special;   // "dir:NAME": a folder in the way of a file of the case; "data:NAME": a data file
  std::string message;
  std::string line;      // the error block's input line
  long fileLimit = 0;    // > 0: files cannot grow past this many bytes (a full disk)
};

class ReportRunFailure : public ReportRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportRunFailure, EndsTheRunWithTheErrorBlock) {
  const FailureCase& c = GetParam();
  std::string text = "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n$INTEGRATION\nTEND=1\n";
  if (c.fileLimit > 0) text += "HMAX=1E-3\n";
  if (!c.output.empty()) text += "$OUTPUTCONTROL\n" + c.output;
  if (!c.graphics.empty()) text += "$GRAPHICS\n" + c.graphics;
  text += "$ENDDATA\n";
  const std::string dir = dir_.string();
  for (std::size_t p; (p = text.find("<DIR>")) != std::string::npos;) text.replace(p, 5, dir);
  const std::string path = Write("fail.slc", text);
  if (c.special.rfind("dir:", 0) == 0) std::filesystem::create_directories(dir_ / c.special.substr(4));
  if (c.special.rfind("data:", 0) == 0) Write(c.special.substr(5), "0 1\n1 2\n");
  std::optional<FileSizeLimit> full;
  if (c.fileLimit > 0) full.emplace(static_cast<rlim_t>(c.fileLimit));
  const RunOutcome outcome = Run(path);
  full.reset();
  EXPECT_FALSE(outcome.completed);
  EXPECT_TRUE(outcome.errorExit);
  const std::string message(c.message);
  if (c.fileLimit > 0 || message.starts_with("SAVE FILE COULD NOT BE OPENED") ||
      message.starts_with("PLOT TABLE FILE COULD NOT BE OPENED")) {
    // An output that could not be written whole, or not opened at all: no
    // file of the run replaces an old one (here: none is made, and the
    // block names no old file kept); the block tells it.
    EXPECT_FALSE(std::filesystem::exists(outcome.reportPath));
    EXPECT_NE(std::find(outcome.errorBlock.begin(), outcome.errorBlock.end(), " " + c.message), outcome.errorBlock.end())
        << ::testing::PrintToString(outcome.errorBlock);
    if (!c.line.empty()) {
      EXPECT_NE(std::find(outcome.errorBlock.begin(), outcome.errorBlock.end(), " " + c.line), outcome.errorBlock.end())
          << ::testing::PrintToString(outcome.errorBlock);
    }
    EXPECT_EQ(outcome.errorBlock.back(), " NO FILE REPLACED") << ::testing::PrintToString(outcome.errorBlock);
    return;
  }
  const Lines_t report = Lines(outcome.reportPath);
  EXPECT_TRUE(Contains(report, " SOLVARION ERROR STOP:"));
  EXPECT_TRUE(Contains(report, " " + c.message)) << c.message;
  if (!c.line.empty()) {
    EXPECT_TRUE(Contains(report, " " + c.line)) << c.line;
  }
  EXPECT_FALSE(Contains(report, " " + std::string(15, '=') + " END OF SOLVARION COMPUTATION " + std::string(14, '=')));
  EXPECT_FALSE(CH(EXPERIMENTAL).isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportRunFailure,
    ::testing::Values(
        FailureCase{"MissingDataFile", "PE1: X\nDF1: \"<DIR>/none.csv\"\nSSD(DF1,PE1)\n", "", "",
                    "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =       2)", "SSD(DF1,PE1)"},
        FailureCase{"SaveFolderMissing", "", "SAVE <DIR>/nofolder/x.sav\n", "",
                    "SAVE FILE COULD NOT BE OPENED (ERROR CODE =       2)", ""},
        FailureCase{"GraphicsTableNotOpened", "PE1: X\n", "", "dir:fail.tbl",
                    "PLOT TABLE FILE COULD NOT BE OPENED (ERROR CODE =      21)", ""},
        // HMAX gives about a thousand table rows (25 kB); the report stays
        // below 2 kB.
        FailureCase{"GraphicsTableNotWritten", "PE1: X\n", "", "",
                    "PLOT TABLE FILE COULD NOT BE WRITTEN COMPLETELY", "", 8000},
        // A device is no save file: refused, never written in place (a
        // full disk for the save file: HostileRunner).
        FailureCase{"SaveFileOnADevice", "", "SAVE /dev/full\n", "",
                    "SAVE FILE COULD NOT BE OPENED (ERROR CODE =      22)", "/dev/full IS NOT A REGULAR FILE"},
        FailureCase{"SsdWithoutComma", "PE1: X\nDF1: \"<DIR>/d.csv\"\nSSD(DF1 PE1)\n", "", "data:d.csv",
                    "ILLEGAL SSD COMMAND:", "SSD(DF1PE1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------ sums of squared deviations

class ReportSsd : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    InputFileName = (dir_ / "case.slc").string();
    // Rows 0 and 1 share their time (the later value holds from there).
    const double rows[][2] = {{0, 1}, {0, 5}, {2, 7}, {4, 9}};
    RunParameters.PlotStepCount = 3;
    GraphicsTable.allocate(0, 3, 0, 1);
    for (int r = 0; r <= 3; ++r) {
      GraphicsTable(r, 0) = rows[r][0];
      GraphicsTable(r, 1) = rows[r][1];
    }
    PECode.allocate(1, 1);
    STOE("PE1:X", PECode(1));
    RunParameters.PELineCount = 1;
  }
  void Commands(const std::vector<std::string>& ssd, const std::vector<std::string>& df) {
    SSDCommands = Array1<std::string>(1, static_cast<int>(ssd.size()));
    for (std::size_t i = 0; i < ssd.size(); ++i) SSDCommands(static_cast<int>(i) + 1) = ssd[i];
    RunParameters.SSDCommandCount = static_cast<int>(ssd.size());
    SSDValues.allocate(static_cast<int>(ssd.size()));
    for (auto& v : SSDValues) v = -1.0;
    DFLines = Array1<std::string>(1, static_cast<int>(df.size()));
    for (std::size_t i = 0; i < df.size(); ++i) DFLines(static_cast<int>(i) + 1) = df[i];
    RunParameters.DFLineCount = static_cast<int>(df.size());
  }
  static std::string Row(const std::string& command, const std::string& value) {
    std::string line = std::string(9, ' ') + command;
    line.resize(46, ' ');
    return line + value;
  }
};

TEST_F(ReportSsd, ThreePointFileSummedByHand) {
  // (0, 4): rows 0/1 at one time, model 5 -> 1; (1, 6.5): between 0 and 2,
  // model 6 -> 0.25; (4, 9.5): model 9 -> 0.25. Sum 1.5. Heading skipped;
  // ";" and tab separate, "," is the decimal comma.
  Write("a.csv", "time;value\n0;4\n1\t6,5\n4;9,5\n");
  // No heading: "12 3"-style first line is data. A blank line ends the data.
  Write("b.csv", "2 7\n4 9.5\n\n\n");
  Commands({"SSD(DF1,PE1)", "SSD(df10,pe1)"}, {"DF10:" + (dir_ / "b.csv").string(), "DF1:a.csv"});
  SSDCALC();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_DOUBLE_EQ(SSDValues(1), 1.5);
  EXPECT_DOUBLE_EQ(SSDValues(2), 0.25);
  const Lines_t expected = {
      "",
      " " + std::string(16, '=') + " SUM OF SQUARED DEVIATIONS " + std::string(16, '='),
      "",
      std::string(9, ' ') + "SSD COMMAND" + std::string(29, ' ') + "SSD VALUE",
      Row("SSD(DF1,PE1)", " 1.5000000E+00"),
      Row("SSD(df10,pe1)", " 2.5000000E-01"),
  };
  EXPECT_EQ(Report(), expected);
  EXPECT_FALSE(CH(EXPERIMENTAL).isOpen());
}

// A sum of three exponent digits keeps its exponent letter in the report,
// one column wider, as the graphics table and the graph write it (a
// spreadsheet reads 2.5000000+299 as 2.5 plus 299).
TEST_F(ReportSsd, ASumOfThreeExponentDigitsKeepsItsLetter) {
  // PE1..PE5: the model's 1, 5, 7, 9 times a scale at the times 0, 0, 2, 4;
  // readings of 0 at the times 2 and 4 sum to 130 times the scale squared.
  const double scales[] = {1e149, 1e-61, 1.0, 1e49, 1e48};
  const char* written[] = {" 1.3000000E+300", " 1.3000000E-120", " 1.3000000E+02", " 1.3000000E+100", " 1.3000000E+98"};
  GraphicsTable.allocate(0, 3, 0, 5);
  PECode.allocate(1, 5);
  std::vector<std::string> commands;
  for (int k = 1; k <= 5; ++k) {
    const double model[] = {1, 5, 7, 9};
    for (int r = 0; r <= 3; ++r) {
      GraphicsTable(r, 0) = r < 2 ? 0 : 2 * (r - 1);
      GraphicsTable(r, k) = model[r] * scales[k - 1];
    }
    STOE("PE" + std::to_string(k) + ":X", PECode(k));
    commands.push_back("SSD(DF1,PE" + std::to_string(k) + ")");
  }
  RunParameters.PELineCount = 5;
  Write("s.csv", "2 0\n4 0\n");
  Commands(commands, {"DF1:s.csv"});
  SSDCALC();
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  const Lines_t report = Report();
  ASSERT_GE(report.size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    const double sum = 130 * scales[k - 1] * scales[k - 1];
    EXPECT_NEAR(SSDValues(k), sum, 1e-12 * sum);
    EXPECT_EQ(report[report.size() - 5 + static_cast<std::size_t>(k - 1)], Row(commands[static_cast<std::size_t>(k - 1)], written[k - 1]));
  }
}

TEST_F(ReportSsd, FailuresNameTheCommandAndCloseTheFile) {
  Write("bad.csv", "1 2\n1 3\n1 x\n");
  Write("late.csv", "1 2\n9 1\n");
  Write("early.csv", "-1 2\n0 1\n");
  struct Case {
    std::string command, message;
  } cases[] = {
      {"SSD(DF1PE1)", "ILLEGAL SSD COMMAND:"},
      {"SSD(DF1,PE1)X", "ILLEGAL SSD COMMAND:"},
      {"SSD(DF1,PE1", "ILLEGAL SSD COMMAND:"},
      {"SSD(XF1,PE1)", "DATA FILE COULD NOT BE RETRIEVED"},
      {"SSD(DF9,PE1)", "DATA FILE COULD NOT BE RETRIEVED"},
      {"SSD(DF1,QE1)", "PLOT EXPRESSION COULD NOT BE RETRIEVED"},
      {"SSD(DF1,PE7)", "PLOT EXPRESSION COULD NOT BE RETRIEVED"},
      {"SSD(DF2,PE1)", "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =       2)&" + (dir_ / "none.csv").string()},
      {"SSD(DF3,PE1)", "ERROR READING DATA FILE: LINE 3 OF " + (dir_ / "bad.csv").string()},
      {"SSD(DF4,PE1)", "TIME VALUE IN DATA FILE OUT OF RANGE: " + (dir_ / "late.csv").string() +
                           " holds times 1.0000E+00 to 9.0000E+00 s, the run spans "},
      {"SSD(DF5,PE1)", "TIME VALUE IN DATA FILE OUT OF RANGE: " + (dir_ / "early.csv").string() +
                           " holds times -1.0000E+00 to 0.0000E+00 s, the run spans "},
  };
  for (const Case& c : cases) {
    ErrorText.clear();
    ErrorLine.clear();
    Commands({c.command, "SSD(DF4,PE1)"},
             {"DF1:" + (dir_ / "late.csv").string(), "DF2:" + (dir_ / "none.csv").string(), "DF3:bad.csv",
              "DF4:late.csv", "DF5:early.csv"});
    SSDCALC();
    if (c.message.ends_with("spans ")) {
      EXPECT_EQ(ErrorText.rfind(c.message, 0), 0u) << ErrorText;
    } else {
      EXPECT_EQ(ErrorText, c.message) << c.command;
    }
    EXPECT_EQ(ErrorLine, c.command);
    EXPECT_EQ(SSDValues(2), -1.0) << "a later command was processed";
    EXPECT_FALSE(CH(EXPERIMENTAL).isOpen()) << c.command;
  }
}

// A run that stops at a sum leaves it and every later one "not computed",
// never a 0 that a graph would show as a perfect fit; the sums before it
// stand.
TEST_F(ReportRun, SumsNotComputedAfterAnSsdErrorAreMarkedSo) {
  const std::string fits = Write("fits.csv", "0.5;1\n1.0;2\n");
  // A model whose squared deviation is no number stops the run at its sum.
  const std::string path = Write("ssd.slc",
                                 "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
                                 "$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: X\nPE2: X*1E200\nDF1: \"fits.csv\"\n"
                                 "SSD(DF1,PE1)\nSSD(DF1,PE2)\nSSD(DF1,PE1)\n$ENDDATA\n");
  const RunOutcome outcome = Run(path);
  ASSERT_FALSE(outcome.completed);
  EXPECT_EQ(ErrorText, "SUM OF SQUARED DEVIATIONS NOT FINITE FOR DATA FILE " + fits);
  ASSERT_TRUE(SSDValues.allocated());
  ASSERT_EQ(SSDValues.size(), 3);
  EXPECT_FALSE(std::isnan(SSDValues(1)));
  EXPECT_GT(SSDValues(1), 0.0);
  EXPECT_TRUE(std::isnan(SSDValues(2)));
  EXPECT_TRUE(std::isnan(SSDValues(3)));
}

TEST_F(ReportSsd, OnlyTheStartRowStoredPutsEveryPointOutOfRange) {
  RunParameters.PlotStepCount = 0;
  Write("one.csv", "0 1\n0 1\n");
  Commands({"SSD(DF1,PE1)"}, {"DF1:one.csv"});
  SSDCALC();
  EXPECT_EQ(ErrorText.rfind("TIME VALUE IN DATA FILE OUT OF RANGE: ", 0), 0u) << ErrorText;
}

// A report that cannot be written completely (disk full) is no completed run.
TEST_F(ReportRun, ReportNotWrittenCompletelyEndsAsAnError) {
  const std::string path = Write("full.slc",
      "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n"
      "$INTEGRATION\nTEND=1\n$ENDDATA\n");
  Write("full.res", "the report of the run before\n");
  std::optional<FileSizeLimit> full(std::in_place, 300);
  const RunOutcome outcome = Run(path);
  full.reset();
  EXPECT_FALSE(outcome.completed);
  EXPECT_TRUE(outcome.errorExit);
  EXPECT_FALSE(RunResult.load());
  EXPECT_TRUE(RunError.load());
  EXPECT_EQ(Trim(ErrorText), "REPORT FILE COULD NOT BE WRITTEN COMPLETELY");
  // Nothing half-written takes the report's place.
  EXPECT_EQ(Lines(outcome.reportPath), Lines_t{"the report of the run before"});
}

}  // namespace
}  // namespace solvarion::testing
