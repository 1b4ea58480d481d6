// The chemistry as written, in the runner and in the window alike: every
// part of a rate law is applied or refused (a negative activation energy
// applies), a sign before a power is warned of, the messages name their
// cause, and the times of a short run late in time print apart.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "case/case_check.h"
#include "case/case_text.h"
#include "case/jobs/job_run.h"
#include "engine/run/run_protocol.h"
#include "meaning_corpus.h"

namespace solvarion::casetest {
namespace {

using casetext::LeftAdjust;
using casetext::ListReal;

constexpr double GasConstant = 8.314472;  // the run's R when the case gives none

// k = A T^B exp(-EA/(R T)).
double RateConstant(double a, double b, double ea, double temp) {
  return a * std::pow(temp, b) * std::exp(-ea / (GasConstant * temp));
}

class ChemistryAsWritten : public MeaningFixture<int> {
 protected:
  fs::path Put(const std::string& name, const std::string& text) {
    WriteText(dir_ / name, text);
    return dir_ / name;
  }
  // The report's lines of PATH's run.
  static std::vector<std::string> Report(const fs::path& path) {
    return ReadLines(fs::path(path).replace_extension(".res"));
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The solvarion-run program's standard error on the case PATH.
  std::vector<std::string> RunnerErrors(const fs::path& path) {
    const fs::path err = dir_ / "runner.err";
    const std::string command =
        std::string("\"") + SOLVARION_RUNNER + "\" \"" + path.string() + "\" 2>\"" + err.string() + "\" >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadLines(err);
  }
};

// The end values of the corpus case of signs and energies against their
// closed forms, in the runner and in the case the window saves; the
// warnings of its two signed powers, once each, in the report, the run's
// log and the runner's standard error.
TEST_F(ChemistryAsWritten, NegativeActivationEnergyAndSignedPowersInTheRunnerAndTheWindow) {
  const fs::path original = Put("signs.slc", kSignsAndEnergies);
  const double k1 = RateConstant(1.0e-3, 0.0, -5000.0, 310.0);
  const double k2 = RateConstant(1.0e3, 0.5, -5000.0, 310.0);
  const double t = 200.0, a0 = 1.0e-3, r0 = 1.0e-6;
  const double a = a0 * std::exp(-k1 * t);
  EXPECT_NEAR(a, 2.4868e-4, 5.0e-9);  // the issue's figure; 8.1873E-04 with EA dropped
  const double r = r0 / (1.0 + 2.0 * k2 * r0 * t);
  const double y = 1.0e3 * a0 * a0 * (1.0 - std::exp(-2.0 * k1 * t)) / (2.0 * k1);  // -A^2 is (+A)^2

  ASSERT_TRUE(LOADCASE(original.string(), false)) << ErrorText;
  const fs::path saved = dir_ / "saved.slc";
  ASSERT_TRUE(SAVECASE(saved.string()));
  for (const fs::path& path : {original, saved}) {
    SCOPED_TRACE(path.filename().string());
    BeginRun();
    const RunReport run = ExecuteRun({path.string()});
    ASSERT_EQ(run.end, RunEnd::Completed) << ::testing::PrintToString(run.errorBlock);
    const int prints = RunParameters.PRINTS;
    auto at = [&](const std::string& name) {
      for (int i = 1; i <= RunParameters.SpeciesCount; ++i)
        if (Trim(SpeciesNames(i)) == name) return PrintTable(i, prints);
      ADD_FAILURE() << name;
      return 0.0;
    };
    EXPECT_NEAR(at("A"), a, 1.0e-6 * a);
    EXPECT_NEAR(at("R"), r, 1.0e-5 * r);
    EXPECT_NEAR(at("Y"), y, 1.0e-6 * y);

    const std::vector<std::string> warnings{
        "WARNING: -A^2 IS READ AS (-A)^2: WRITE -(A^2) FOR THE NEGATIVE SQUARE IN: D(Y)/DT=-A^2*1.0E3",
        "WARNING: -2^2 IS READ AS (-2)^2: WRITE -(2^2) FOR THE NEGATIVE SQUARE IN: PE1:-2^2"};
    EXPECT_EQ(run.warnings, warnings);
    const std::vector<std::string> report = Report(path);
    EXPECT_TRUE(Has(report, " WARNING: -A^2 IS READ AS (-A)^2: WRITE -(A^2) FOR THE NEGATIVE SQUARE"));
    EXPECT_TRUE(Has(report, " IN: D(Y)/DT=-A^2*1.0E3"));
    EXPECT_TRUE(Has(report, " IN: PE1:-2^2"));
    std::vector<std::string> errors = RunnerErrors(path);
    for (const std::string& w : warnings)
      EXPECT_EQ(std::count(errors.begin(), errors.end(), w), 1) << w;
  }
}

// Each refusal names its cause, with the same words in the runner (the
// report's error block) and in the window's check of the case.
TEST_F(ChemistryAsWritten, MessagesNameTheCauseInTheRunnerAndTheWindow) {
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string isotopes = Generated("", Factor::Default, Source::Isotopes);
  const std::string ionic =
      "$IDENTIFICATION\n Ions.\n\n$CHEMICAL REACTIONS\nRE1: e[-] + Na[+] = Na; A=1.0E9\n\n"
      "$CONCENTRATIONS\nCON(e[-]) = 1.0E-6\nCON(Na[+]) = 1.0E-3\n\n$INTEGRATION\nTEND = 1.0E-3\n\n"
      "$MISCELLANEOUS\nIONIC\n\n$ENDDATA\n";
  struct Refused {
    std::string name, text, message, line;
  };
  const std::vector<Refused> cases{
      {"tstart", replaced(kTables, "TSTART = 0", "TSTART = -5"), "TSTART MUST NOT BE NEGATIVE:", "TSTART=-5"},
      {"tend", replaced(kTables, "TEND = 100", "TEND = -1.5E2"), "TEND MUST NOT BE NEGATIVE:", "TEND=-1.5E2"},
      {"activity", replaced(isotopes, "ACTIVITY(X2) = 2.0E5", "ACTIVITY(X2) = 0"),
       "ACTIVITY OF 0 GIVES NO DOSE RATE: ACTIVITY > 0 REQUIRED FOR AN ISOTOPE WITH DOSE RATES IN:", "ACTIVITY(X2)=0"},
      {"column", replaced(kTables, "SSD(DF1, PE1)", "SSD(DF1(2), PE1)"),
       "NO COLUMN OF A DATA FILE CAN BE CHOSEN: SSD SUMS THE FIRST VALUE COLUMN OF DFn IN:", "SSD(DF1(2),PE1)"},
      {"isotope_yield", replaced(isotopes, "PE2: {CONVERT}*1E7", "PE2: {G(OH)}"),
       "PLOT EXPRESSION ILLEGAL: NO G(OH) IS GIVEN, OH HAS ISOTOPE YIELDS ONLY: {GA(OH)}, {GB(OH)}, {GG(OH)}, "
       "{GN(OH)} IN:",
       "PE2:{G(OH)}"},
      {"molar_masses", ionic, "IONIC STRENGTH NEEDS THE MOLAR MASS OF EVERY ION AS A SYMBOLIC CONSTANT, MISSING:",
       "#MMe[-], #MMNa[+]"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Put(c.name + ".slc", c.text);
    WriteText(dir_ / "measured.csv", "TIME;C\n20;0.10\n60;0.20\n90;0.25\n");
    BeginRun();
    const RunReport run = ExecuteRun({path.string()});
    EXPECT_EQ(run.end, RunEnd::Failed);
    EXPECT_TRUE(Has(run.errorBlock, " " + c.message)) << ::testing::PrintToString(run.errorBlock);
    EXPECT_TRUE(Has(run.errorBlock, " " + c.line)) << ::testing::PrintToString(run.errorBlock);
    const CaseRefusal window = CheckCaseFile(path.string());
    EXPECT_EQ(window.message, c.message);
    EXPECT_EQ(window.line, c.line);
  }
  // With the molar masses given, the ionic strength runs: ION = (1 + 1)/2
  // times the ions' concentrations, here at the start before they react.
  const fs::path given =
      Put("ionic.slc", replaced(ionic, "$CHEMICAL", "$SYMBOLIC CONSTANTS\n#MMe[-] = 5.5E-4\n#MMNa[+] = 22.99\n\n$CHEMICAL"));
  BeginRun();
  const RunReport run = ExecuteRun({given.string()});
  EXPECT_EQ(run.end, RunEnd::Completed) << ::testing::PrintToString(run.errorBlock);
  EXPECT_FALSE(CheckCaseFile(given.string()));
}

// A 100 us run from 3600 s: the report's tables, the restart file, the job
// report and the job's result table print its times apart, and the restart
// file's end reads back as the run's end to the last digit.
TEST_F(ChemistryAsWritten, TimesOfAShortRunLateInTimePrintApart) {
  const double tstart = 3600.0, tend = 3600.0001;
  const fs::path path = Put("late.slc", DecayCase(1.0, tstart, tend, "CON(A) = 1.0", "PRINTS = 4\nSAVE"));
  BeginRun();
  ASSERT_EQ(ExecuteRun({path.string()}).end, RunEnd::Completed);
  // The report's RESULT TABLE: five rows, five different times; the start
  // and the end of the input echo true to a ten-thousandth of the run.
  const std::vector<std::string> report = Report(path);
  EXPECT_TRUE(Has(report, " TIME AT BEGINNING OF SIMULATION  = 3.60000000000E+03"));
  EXPECT_TRUE(Has(report, " TIME AT END OF SIMULATION        = 3.60000010000E+03"));
  const auto title = std::find(report.begin(), report.end(), " RESULT TABLE");
  ASSERT_NE(title, report.end());
  std::vector<std::string> times;
  for (auto it = title + 3; it != report.end() && times.size() < 5; ++it) {
    std::istringstream row(*it);
    std::string first;
    row >> first;
    times.push_back(first);
  }
  ASSERT_EQ(times.size(), 5u);
  for (std::size_t r = 0; r < times.size(); ++r) {
    double v = 0.0;
    ASSERT_TRUE(ListReal(times[r], v)) << times[r];
    // Eight digits after the point: within half of the last one.
    EXPECT_NEAR(v, tstart + (tend - tstart) * static_cast<double>(r) / 4.0, 0.5e-8 * 1.0e3 * 1.000001) << times[r];
    if (r > 0) {
      EXPECT_NE(times[r], times[r - 1]);
    }
  }
  EXPECT_EQ(times[1], "3.60000003E+03");  // 25 us apart: eight digits after the point
  // The restart file's end time reads back exactly.
  double end = 0.0;
  for (const auto& l : ReadLines(dir_ / "late.sav")) {
    if (l.rfind("*** TIME AT END OF SIMULATION", 0) == 0) {
      ASSERT_TRUE(ListReal(LeftAdjust(l.substr(l.find('=') + 1)), end)) << l;
    }
  }
  EXPECT_EQ(end, tend);

  // The case as a job of two cycles: the second cycle starts at the first's
  // end exactly; each run's line and the result table tell the times apart.
  FreshJob();
  const fs::path job = Put("latejob.slj", "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./late.slc\n$Output control\n"
                                       "CYCLES=2\n$End Job\n");
  ASSERT_EQ(RunJobHeadless(job.string()), JobOutcome::Completed) << ::testing::PrintToString(messages_->shown);
  EXPECT_EQ(JobRun.JobResultTable(0, 1), tend);
  EXPECT_DOUBLE_EQ(JobRun.JobResultTable(0, 2), tend + (tend - tstart));
  const std::vector<std::string> jobReport = ReadLines(dir_ / "latejob.res");
  EXPECT_TRUE(Has(jobReport, "  time 3.60000000000E+03 to 3.60000010000E+03 s, completed, report " + JobRunFile(1, ".res")))
      << ::testing::PrintToString(jobReport);
  std::vector<std::string> rows;
  for (const auto& l : ReadLines(dir_ / "latejob.rej")) {
    if (l.size() < 6 || l[0] != ' ' || l[4] != '/') continue;
    std::istringstream row(l.substr(6));
    std::string time;
    row >> time;
    rows.push_back(time);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"3.6000000E+03", "3.6000001E+03", "3.6000002E+03"}));
}

// A sign before a power is warned of exactly where the exponent's value is
// not an odd whole number known when the case is read (a number, a symbolic
// constant or an expression of them): then -A^n and (-A)^n agree. A
// refreshable parameter's warning names the parameter.
TEST_F(ChemistryAsWritten, SignedPowerWarnedUnlessTheExponentIsAnOddWholeConstant) {
  const std::vector<std::pair<std::string, bool>> exponents{
      {"3", false},   {"(3)", false},   {"((3))", false}, {"(K3)", false}, {"(1+2)", false}, {"(-3)", false},
      {"K3", false},  {"(2*K3-1)", false}, {"2", true},    {"(2)", true},   {"(K2)", true},   {"(1+1)", true},
      {"4", true},    {"(2+0*A)", true}, {"(3+0*A)", true}, {"(3)^2", false}, {"(K2*2)", true},
      // A power is taken from the right: the exponent of -A^2^3 is 2^3.
      {"2^3", true},  {"3^2", false},   {"3^2^K2", false}, {"K2^K3^2", true}};
  for (const auto& [e, warned] : exponents) {
    SCOPED_TRACE(e);
    const fs::path path =
        Put("power.slc", "$IDENTIFICATION\n Powers.\n\n$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E-3\n\n"
                         "$CONCENTRATIONS\nCON(A) = 1.0E-3\n\n$INTEGRATION\nTEND = 1\n\n$OUTPUTCONTROL\nPRINTS = 1\n\n"
                         "$EXCHANGE EQUATIONS\nD(Y)/DT = -A^" + e + "\n\n$SYMBOLIC CONSTANTS\n#K3 = 3.0\n#K2 = 2.0\n\n$ENDDATA\n");
    BeginRun();
    const RunReport run = ExecuteRun({path.string()});
    ASSERT_EQ(run.end, RunEnd::Completed) << ::testing::PrintToString(run.errorBlock);
    const std::vector<std::string> expected{"WARNING: -A^" + e + " IS READ AS (-A)^" + e + ": WRITE -(A^" + e +
                                            ") FOR THE NEGATIVE " + (e == "2" ? "SQUARE" : "POWER") +
                                            " IN: D(Y)/DT=-A^" + e};
    EXPECT_EQ(run.warnings, warned ? expected : std::vector<std::string>{});
  }
  const fs::path path = Put("parameter.slc",
                            "$IDENTIFICATION\n Parameter.\n\n$CHEMICAL REACTIONS\nRE1: A = B; A=<P1\n\n"
                            "$CONCENTRATIONS\nCON(A) = 1.0E-3\n\n$INTEGRATION\nTEND = 1\n\n$OUTPUTCONTROL\nPRINTS = 1\n\n"
                            "$REFRESHABLE PARAMETERS\n<P1 = -A^2\n\n$ENDDATA\n");
  BeginRun();
  const RunReport run = ExecuteRun({path.string()});
  ASSERT_EQ(run.end, RunEnd::Completed) << ::testing::PrintToString(run.errorBlock);
  EXPECT_EQ(run.warnings, std::vector<std::string>{
                              "WARNING: -A^2 IS READ AS (-A)^2: WRITE -(A^2) FOR THE NEGATIVE SQUARE IN: <P1=-A^2"});
}

}  // namespace
}  // namespace solvarion::casetest
