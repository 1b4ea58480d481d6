// Job runs: steps chained over cycles through the restart save files,
// checked against the closed form of first-order decay, and the ways a job
// ends early.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "case/case_check.h"
#include "case/jobs/job_run.h"
#include "engine/base/fortran_format.h"
#include "case/jobs/step_checks.h"
#include "engine/input/block_readers.h"
#include "engine/reports/graphics_table.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

// Isotopes in a job: every step keeps its case's activities, given at
// t = 0, so the chemistry runs on as one run would (Y, formed at G = 1 and
// C = 1 by DB(t) = e^(-t/1000) Gy/s, holds 1000 (1 - e^(-t/1000))), and
// the isotope tables of every step use the same clock: step 2, 1000 to
// 4000 s, shows the dose rate e^(-t/1000) and the dose since its start,
// 1000 (e^-1 - e^(-t/1000)).
TEST_F(JobRunTest, IsotopeTablesOfEveryStepUseTheChemistrysClock) {
  auto step = [](double tend) {
    return "$CHEMICAL REACTIONS\nRE1: Y = Q; A=0.0\n$CONCENTRATIONS\nCON(Y)=0.0\n$INTEGRATION\nTSTART=0\nTEND=" +
           Fmt("(ES14.7)", {tend}) + "\nEPS=1.0E-9\n$OUTPUTCONTROL\nPRINTS=3\nSAVE\n$ISOTOPES\n"
           "NR1: P1 = D1; K=1.0E-3, DB=1.0\nACTIVITY(P1)=1.0E6\nGB(Y)=1.0\n$GRAPHICS\nPE1: Y\nPE2: Q\n"
           "PLOT(TIME;PE1,PE2)\n$MISCELLANEOUS\nCONVERT=1.0\n$ENDDATA\n";
  };
  WriteText(dir_ / "step1.slc", step(1000.0));
  WriteText(dir_ / "step2.slc", step(3000.0));
  WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                   "$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=1\n$End Job\n");
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  // The rows of the table titled TITLE in the report of run N.
  auto table = [&](int n, const std::string& title) {
    std::vector<std::vector<double>> rows;
    const auto lines = ReadLines(File("decay_" + std::to_string(n) + ".res"));
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find(title) == std::string::npos) ++at;
    for (at += 3; at < lines.size() && !lines[at].empty(); ++at) {
      std::istringstream in(lines[at]);
      std::vector<double> row;
      for (double v; in >> v;) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  };
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    const double from = n == 1 ? 0.0 : 1000.0, to = n == 1 ? 1000.0 : 4000.0;
    const auto rates = table(n, "DOSE RATES FROM ISOTOPES (GY/S)");
    const auto doses = table(n, "ACCUMULATED DOSES FROM ISOTOPES (GY)");
    ASSERT_EQ(rates.size(), 4u);
    ASSERT_EQ(doses.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r) {
      const double t = from + (to - from) * static_cast<double>(r) / 3.0;
      const double rate = std::exp(-t / 1000.0), dose = 1000.0 * (std::exp(-from / 1000.0) - rate);
      ASSERT_EQ(rates[r].size(), 6u);
      EXPECT_NEAR(rates[r][0], t, 1e-4 * t);
      EXPECT_NEAR(rates[r][2], rate, 1e-4 * rate) << t;
      EXPECT_NEAR(doses[r][2], dose, 1e-4 * dose + 1e-12) << t;
    }
  }
  // The job's chemistry: Y at 4000 s as one run from 0 gives it.
  const auto rows = RejRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[2][0], 4000.0, 1e-9);
  EXPECT_NEAR(rows[2][1], 1000.0 * (1.0 - std::exp(-4.0)), 1e-5 * 1000.0);
}

TEST_F(JobRunTest, TwoStepsTwoCyclesChainTimesAndConcentrations) {
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  // The document holds the user's case of the last run, never its copy (an
  // Analyze would write over the run's files); the graphs of the job's
  // table name the job.
  EXPECT_EQ(std::filesystem::path(Trim(InputFileName)).lexically_normal(), File("step2.slc"));
  EXPECT_EQ(GraphicsTableSource, "decay");
  EXPECT_FALSE(GraphicsTableDate.empty());
  for (int n = 1; n <= 4; ++n)
    for (const char* ext : {".tmp", ".res", ".tbl", ".sav"})
      EXPECT_TRUE(std::filesystem::exists(File("decay_" + std::to_string(n) + ext))) << n << ext;
  EXPECT_FALSE(std::filesystem::exists(File("decay_5.tmp")));

  // Closed form: A(t) = A(t0) exp(-k (t - t0)), B = 1 - A.
  const double a1 = std::exp(-0.5 * 2.0), a2 = a1 * std::exp(-0.25), a3 = a2 * std::exp(-1.0),
               a4 = a3 * std::exp(-0.25);
  const std::vector<std::vector<double>> expected{
      {0, 1, 0}, {2, a1, 1 - a1}, {3, a2, 1 - a2}, {5, a3, 1 - a3}, {6, a4, 1 - a4}};
  const auto lines = ReadLines(File("decay.rej"));
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], "# Sequential Analysis - Solvarion Job: " + (dir_ / "decay").string());
  EXPECT_EQ(lines[1], "# File: " + File("decay.rej").string());
  EXPECT_EQ(lines[2], "# Concentrations initially and at the end of each step in each cycle");
  EXPECT_EQ(lines[3], std::string(20, '_'));
  EXPECT_EQ(lines[4], "Step/cycle  TIME         A            B            ");
  const char* labels[] = {"   0/0 ", "   1/1 ", "   2/1 ", "   1/2 ", "   2/2 "};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(lines[static_cast<std::size_t>(5 + r)].substr(0, 7), labels[r]);
  EXPECT_EQ(lines[5], "   0/0   0.00000E+00  1.00000E+00  0.00000E+00");
  EXPECT_EQ(lines[10], "");
  const auto rows = RejRows();
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r)
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(rows[r][c], expected[r][c], 1e-5 * std::max(1.0, std::fabs(expected[r][c]))) << r << "," << c;

  // Run 2's copy: step 2 from the end of run 1, A's key matched without
  // blanks (one line, not two), B added, one print at least.
  ASSERT_TRUE(LOADCASE(File("decay_2.tmp").string(), false));
  EXPECT_EQ(RunParameters.TSTART, 2.0);
  EXPECT_EQ(RunParameters.TEND, 3.0);
  EXPECT_EQ(RunParameters.PRINTS, 1);
  ASSERT_EQ(RunParameters.ConcentrationLineCount, 2);
  STORECON();
  EXPECT_NEAR(StartConcentrations(1), a1, 1e-9);
  EXPECT_NEAR(StartConcentrations(2), 1 - a1, 1e-9);

  // The job's graphics table holds every run's rows, and the read-back
  // has exactly one row per data line.
  int data = 0;
  const auto table = ReadLines(File("decay.tbl"));
  EXPECT_EQ(table[0], "# Solvarion job " + (dir_ / "decay").string());
  for (const auto& l : table)
    if (!l.empty() && l[0] != '#') ++data;
  EXPECT_GT(data, 4);
  EXPECT_EQ(GraphicsTable.ubound1() - GraphicsTable.lbound1() + 1, data);
  EXPECT_EQ(GraphicsTable.ubound2(), 2);
  EXPECT_NEAR(GraphicsTable(GraphicsTable.ubound1(), 1), a4, 1e-5);
  EXPECT_EQ(ReadLines(File("decay.res")).back(), "---------");
  // The last run's report is complete.
  EXPECT_EQ(ReadLines(File("decay_4.res")).back(), std::string(17, '-') + " End of Chem " + std::string(24, '-'));
}

// Stops the job when the copy of run STOPAT is named.
class StoppingWindow final : public JobWindowHooks {
 public:
  explicit StoppingWindow(std::string copy) : copy_(std::move(copy)) {}
  void caseNamed(const std::string& path) override {
    if (path == copy_) StopRequest = true;
  }

 private:
  std::string copy_;
};

TEST_F(JobRunTest, StepsWhosePlotsReadOnlyTheProductCarryEverySpeciesOver) {
  // The plot rows keep only B, which the plot expression reads; A still
  // goes from run to run through the end state, and B's plot starts each
  // run where the run before ended.
  const std::string graphics = "PE1: B\nPLOT(TIME; PE1)";
  WriteText(dir_ / "step1.slc", DecayCase(0.5, 0.0, 2.0, "CON(A) = 1.0", "PRINTS = 4\nSAVE", graphics));
  WriteText(dir_ / "step2.slc", DecayCase(0.25, 0.0, 1.0, "CON(A) = 5.0", "SAVE", graphics));
  WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                   "$Graphics\nPLOT(TIME;PE1)\n$Output control\nCYCLES=2\n$End Job\n");
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);

  const double a1 = std::exp(-0.5 * 2.0), a2 = a1 * std::exp(-0.25), a3 = a2 * std::exp(-1.0),
               a4 = a3 * std::exp(-0.25);
  const std::vector<double> ends{1.0, a1, a2, a3, a4};  // A at the start of the job and after each run
  const auto rows = RejRows();
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r) {
    EXPECT_NEAR(rows[r][1], ends[r], 1e-5) << r;
    EXPECT_NEAR(rows[r][2], 1.0 - ends[r], 1e-5) << r;
  }

  // The job's graphics table: one block per run, time and B.
  std::vector<std::vector<std::vector<double>>> blocks;
  for (const auto& l : ReadLines(File("decay.tbl"))) {
    if (l.rfind("#    TIME", 0) == 0) blocks.emplace_back();
    if (l.empty() || l[0] == '#' || blocks.empty()) continue;
    std::istringstream in(l);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    blocks.back().push_back(row);
  }
  ASSERT_EQ(blocks.size(), 4u);
  for (std::size_t b = 0; b < 4; ++b) {
    ASSERT_GE(blocks[b].size(), 2u);
    ASSERT_EQ(blocks[b].front().size(), 2u);
    EXPECT_NEAR(blocks[b].front()[1], std::max(1.0 - ends[b], 1e-99), 1e-4) << "run " << b + 1;
    EXPECT_NEAR(blocks[b].back()[1], 1.0 - ends[b + 1], 1e-4) << "run " << b + 1;
  }
}

TEST_F(JobRunTest, StopInRunThreeEndsTheJobWithoutAResultTable) {
  SetJobWindowHooks(std::make_shared<StoppingWindow>(File("decay_3.tmp").string()));
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Interrupted);
  EXPECT_TRUE(std::filesystem::exists(File("decay_3.res")));
  EXPECT_FALSE(std::filesystem::exists(File("decay_4.tmp")));
  EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));
  // Run 3 is step 1 of cycle 2: its case is present, not the run's copy.
  EXPECT_EQ(std::filesystem::path(Trim(InputFileName)).lexically_normal(), File("step1.slc"));
  bool stopped = false;
  for (const auto& l : ReadLines(File("decay_3.res"))) stopped = stopped || l.find("Calculation stopped by user") != std::string::npos;
  EXPECT_TRUE(stopped);
}

TEST_F(JobRunTest, AStepThatCannotBeLoadedOrCopiedEndsTheJobWithAnError) {
  // Step 2's case vanishes after the check.
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  ASSERT_TRUE(BeginJobRun(Job()));
  std::filesystem::remove(File("step2.slc"));
  const bool completed = RunJobCopy(JobRun.RunCopy) == JobOutcome::Completed;
  EXPECT_TRUE(completed);
  EXPECT_FALSE(AfterJobRun(completed));
  EXPECT_TRUE(Shown("Error loading case " + File("step2.slc").string()));
  EXPECT_EQ(FinishJobRun(JobOutcome::Completed), JobOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));

  // The copy of run 2 cannot be written (a folder stands in its place).
  WriteText(File("step2.slc"), DecayCase(0.25, 0.0, 1.0));
  std::filesystem::create_directories(File("decay_2.tmp"));
  messages_->shown.clear();
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
  EXPECT_TRUE(Shown("Error saving Solvarion Case " + File("decay_2.tmp").string() + "\rIs a directory"));
  EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));

  // A job whose case file is missing does not start.
  std::filesystem::remove(File("decay_2.tmp"));
  std::filesystem::remove(File("decay_1.tmp"));
  std::filesystem::remove(File("step1.slc"));
  messages_->shown.clear();
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(File("decay_1.tmp")));
}

TEST_F(JobRunTest, StepsWhoseSpeciesDifferAreRefusedBeforeTheJobRuns) {
  std::string other = DecayCase(0.25, 0.0, 1.0);
  other.replace(other.find("RE1: A = B"), 10, "RE1: B = A");  // B before A
  ASSERT_TRUE(LOADJOB(Job(), true));
  WriteText(File("step2.slc"), other);
  EXPECT_FALSE(JOB_CHECK());
  EXPECT_TRUE(Shown("The list of species differs from the species in the first case\rIt must be corrected in the case "
                    "file step2.slc to be accepted"));
  // Other plot expressions: corrected when the user agrees (a window that
  // answers Yes) and the step's case file rewritten.
  struct AgreeingWindow final : JobWindowHooks {
    bool correctStepCase(const std::string&, const std::string&, const std::string&) override { return true; }
  };
  SetJobWindowHooks(std::make_shared<AgreeingWindow>());
  WriteText(File("step2.slc"), DecayCase(0.25, 0.0, 1.0, "CON(A) = 1", "SAVE", "PE1: B\nPE2: A\nPLOT(TIME; PE1, PE2)"));
  messages_->shown.clear();
  EXPECT_TRUE(JOB_CHECK());
  ASSERT_TRUE(LOADCASE(File("step2.slc").string(), false));
  EXPECT_TRUE(CHECK_PE(false));
}

// Run job's correction of a step case changes the lines it corrects and no
// other: the step's case, written by hand, keeps every other line as it was
// written, a plot expression that draws what step 1's draws keeps its
// comment, and the lines corrected keep their layout where the correction
// left it, and their comments.
TEST_F(JobRunTest, TheCorrectionOfAStepCaseChangesOnlyTheLinesItCorrects) {
  struct AgreeingWindow final : JobWindowHooks {
    bool correctStepCase(const std::string&, const std::string&, const std::string&) override { return true; }
  };
  SetJobWindowHooks(std::make_shared<AgreeingWindow>());
  const std::vector<std::string> written = {
      "$identification",
      "  Step 2, written by hand",
      "",
      "$chemical reactions",
      "re1 :  A  =  B ;  A = 2.5E-01   ! slower",
      "",
      "$concentrations",
      "con( A )  =  5.0",
      "",
      "$integration",
      "tstart  =  0",
      "tend    =  1.0",
      "eps     =  1.0E-10",
      "",
      "$outputcontrol",
      "save",
      "",
      "$graphics",
      "pe1 :  A   ! what is left of A",
      "pe2 :  A*2   ! twice A",
      "plot ( time ; pe2 , pe1 ) ! the one to print",
      "",
      "$enddata"};
  std::string text;
  for (const auto& l : written) text += l + "\n";
  WriteText(File("step2.slc"), text);
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  std::vector<std::string> expected = written;
  expected[19] = "pe2 :  B   ! twice A";                        // step 1's expression, its own comment
  expected[20] = "plot ( time ; pe1 , pe2 ) ! the one to print";  // the job's plot command, its own comment
  EXPECT_EQ(ReadLines(File("step2.slc")), expected);
  // The corrected case is taken as it stands: a second check asks nothing.
  struct AskedWindow final : JobWindowHooks {
    int asked = 0;
    bool correctStepCase(const std::string&, const std::string&, const std::string&) override { return ++asked, false; }
  };
  const auto asked = std::make_shared<AskedWindow>();
  SetJobWindowHooks(asked);
  EXPECT_TRUE(JOB_CHECK());
  EXPECT_EQ(asked->asked, 0);
}

// A step case the reader refuses is named with the reader's message and the
// line it concerns, not only by its number.
TEST_F(JobRunTest, AStepTheReaderRefusesIsNamedWithTheMessageAndItsLine) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  std::string broken = DecayCase(0.25, 0.0, 1.0);
  broken.replace(broken.find("EPS    = 1.0E-10"), 16, "EPS    = 1.0E-1X");
  WriteText(File("step2.slc"), broken);
  messages_->shown.clear();
  EXPECT_FALSE(JOB_CHECK());
  ASSERT_FALSE(messages_->shown.empty());
  const std::string& said = messages_->shown.back();
  EXPECT_EQ(said.rfind("Error loading job step #2: " + File("step2.slc").string() + "\r", 0), 0u) << said;
  EXPECT_NE(said.find("\rSyntax-error reading line      9: \"EPS    = 1.0E-1X\" in Integration Parameters\r"),
            std::string::npos)
      << said;
}

// A balanced case marked UNBAL: the case writer says so when the user's case
// is written, but a job's copies, one before every run, do not stop the job
// to say it again and again.
TEST_F(JobRunTest, ABalancedCaseMarkedUnbalDoesNotStopEveryRun) {
  for (const char* step : {"step1.slc", "step2.slc"}) {
    std::string text = ReadAll(File(step));
    text.replace(text.find("$ENDDATA"), 8, "$MISCELLANEOUS\nUNBAL\n\n$ENDDATA");
    WriteText(File(step), text);
  }
  messages_->shown.clear();
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  for (const auto& m : messages_->shown) EXPECT_EQ(m.find("Reaction system is balanced"), std::string::npos) << m;
}

TEST_F(JobRunTest, ChecksCompareWholeEntriesInOrder) {
  ASSERT_TRUE(LOADCASE(File("step1.slc").string(), false));
  TakeReferenceSpecies();
  TakeReferencePlotExpressions();
  TakeReferencePlotCommands();
  EXPECT_TRUE(CHECK_RNA(false) && CHECK_PE(false) && CHECK_PLOTS(false));
  // Species in another order: refused, then replaced entry by entry.
  std::swap(SpeciesNames(1), SpeciesNames(2));
  EXPECT_FALSE(CHECK_RNA(false));
  EXPECT_TRUE(CHECK_RNA(true));
  EXPECT_EQ(Trim(SpeciesNames(1)), "A");
  EXPECT_TRUE(CHECK_RNA(false));
  // One plot expression more: made equal.
  PlotExpressionCount = 3;
  PlotExpressionList.vec().push_back("PE3: A+B");
  EXPECT_FALSE(CHECK_PE(false));
  EXPECT_TRUE(CHECK_PE(true));
  EXPECT_EQ(PlotExpressionCount, 2);
  // Plot commands that differ in blanks or letter case do not conform.
  for (const char* other : {"PLOT(TIME;PE1, PE2)", "plot(TIME; PE1, PE2)"}) {
    PlotCommandList(1) = other;
    EXPECT_FALSE(CHECK_PLOTS(false)) << other;
  }
  // Two empty lists conform.
  JobState.RefPlotCommandCount = 0;
  RunParameters.PlotCommandCount = 0;
  EXPECT_TRUE(CHECK_PLOTS(false));
}

TEST(JobChain, SaveFileKeysMatchWithoutBlanks) {
  ConcentrationLines.allocate(1, 2);
  ConcentrationLines(1) = "CON( O2 ) = 1.0  ! air";
  ConcentrationLines(2) = "CON(H2)=2";
  RunParameters.ConcentrationLineCount = 2;
  // Named per process: another build's suite may run this test at the same time.
  const auto path = std::filesystem::temp_directory_path() / ("solvarion-chain-test-" + std::to_string(::getpid()) + ".sav");
  WriteText(path, "*** TIME AT END OF SIMULATION....=  4.000000E+00\nCON(O2)     =  5.0E-01\nCON(N2) = 3\n");
  ASSERT_TRUE(ChainFromSaveFile(path.string(), 4.0, 1.5));
  EXPECT_EQ(RunParameters.TSTART, 4.0);
  EXPECT_EQ(RunParameters.TEND, 5.5);
  ASSERT_EQ(RunParameters.ConcentrationLineCount, 3);
  EXPECT_EQ(ConcentrationLines(1), "CON(O2)=5.0E-01");
  EXPECT_EQ(ConcentrationLines(2), "CON(H2)=2");
  EXPECT_EQ(ConcentrationLines(3), "CON(N2)=3");
  // The end time keeps every digit of the run that wrote the file.
  WriteText(path, "*** TIME AT END OF SIMULATION....=  3.333333E-01\n");
  ASSERT_TRUE(ChainFromSaveFile(path.string(), 1.0 / 3.0, 1.0));
  EXPECT_EQ(RunParameters.TSTART, 1.0 / 3.0);
  std::filesystem::remove(path);
  EXPECT_FALSE(ChainFromSaveFile(path.string(), 0.0, 1.0));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// The shipped example job through the headless runner, in a copy of its
// folder: exit 0 and the closed-form values; a broken job exits with 1.
TEST_F(JobRunTest, TheRunnerRunsTheExampleJob) {
  for (const char* name : {"decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
    std::filesystem::copy_file(std::filesystem::path(SOLVARION_EXAMPLES) / name, dir_ / name);
  const auto run = [](const std::string& job) { return RunRunner(job, "/dev/null"); };
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  ASSERT_EQ(run((dir_ / "decay-job.slj").string()), 0);
  const auto lines = ReadLines(dir_ / "decay-job.rej");
  ASSERT_GE(lines.size(), 10u);
  const double a[] = {1.0, std::exp(-1.0), std::exp(-1.25), std::exp(-2.25), std::exp(-2.5)};
  for (int r = 0; r < 5; ++r) {
    std::istringstream in(lines[static_cast<std::size_t>(5 + r)].substr(7));
    double t = 0, A = 0, B = 0;
    in >> t >> A >> B;
    EXPECT_NEAR(A, a[r], 1e-5) << r;
    EXPECT_NEAR(A + B, 1.0, 1e-5) << r;
  }
  // Named from the folder above the job's: the step loads move the current
  // folder, the job and its result files stay where they were named.
  std::filesystem::remove(dir_ / "decay-job.rej");
  std::filesystem::current_path(dir_.parent_path());
  EXPECT_EQ(run((dir_.filename() / "decay-job.slj").string()), 0);
  EXPECT_EQ(ReadLines(dir_ / "decay-job.rej"), lines);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  WriteText(dir_ / "broken.slj", "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./missing.slc\n$End Job\n");
  EXPECT_EQ(run((dir_ / "broken.slj").string()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "broken.rej"));
}

// The job's graphics table writes the time column of all its runs with one
// count of digits: a long step needs few, a short step late in time many,
// and the rows of the two compare as their times do (the end of a long first
// step, 100006000 s, is not rounded to 1.0001E+08 above the short step's
// rows). Either step may come first.
TEST_F(JobRunTest, TheJobTablesTimeColumnHasOneWidthAndNeverGoesBack) {
  const double late = 1.00006e8;
  WriteText(dir_ / "long.slc", DecayCase(1.0e-8, 0.0, late));
  WriteText(dir_ / "short.slc", DecayCase(0.1, late, late + 10.0));
  WriteText(dir_ / "long-after.slc", DecayCase(1.0e-8, late + 10.0, 2.0e8));
  // Times of three exponent digits make a column a character wider.
  WriteText(dir_ / "huge.slc", DecayCase(1.0e-200, 1.0e100, 2.0e100));
  WriteText(dir_ / "huge-after.slc", DecayCase(1.0e-200, 2.0e100, 3.0e100));
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  struct Job {
    const char *first, *second;
    double boundary;
  };
  for (const Job& j : {Job{"long", "short", late}, Job{"short", "long-after", late + 10.0}, Job{"huge", "huge-after", 2.0e100}}) {
    SCOPED_TRACE(j.first);
    const std::string job = (dir_ / (std::string(j.first) + "-job.slj")).string(), err = (dir_ / "err.txt").string();
    WriteText(job, std::string("$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./") + j.first + ".slc\nSTEP 2\nCASEFILE ./" +
                       j.second + ".slc\n$Graphics\nPLOT(TIME;PE1,PE2)\n$End Job\n");
    ASSERT_EQ(RunRunner(job, err), 0) << ReadAll(err);
    std::vector<std::string> times;
    for (const auto& l : ReadLines(dir_ / (std::string(j.first) + "-job.tbl")))
      if (!l.empty() && l[0] != '#' && l.find("SSD") == std::string::npos) times.push_back(l.substr(0, l.find(' ', 2)));
    ASSERT_GT(times.size(), 4u);
    // Read in the "C" convention whatever the locale.
    const auto number = [](const std::string& t) {
      const std::size_t first = t.find_first_not_of(' ');
      double v = 0.0;
      std::from_chars(t.data() + first, t.data() + t.size(), v);
      return v;
    };
    double before = -1.0;
    for (const std::string& t : times) {
      EXPECT_EQ(t.size(), times.front().size()) << t;
      const double value = number(t);
      EXPECT_GE(value, before) << t;
      before = value;
    }
    // The step boundary is printed as it is: the short step needs the digits.
    EXPECT_EQ(std::count_if(times.begin(), times.end(), [&](const std::string& t) { return number(t) == j.boundary; }), 2);
  }
}

// A job reads its steps as the runner reads a case: tabs around separators
// and blanks inside keywords are squeezed out, so a case that runs alone
// runs as a one-step job too.
TEST_F(JobRunTest, TheRunnerRunsAOneStepJobOfACaseWithTabs) {
  std::filesystem::copy_file(std::filesystem::path(SOLVARION_TEST_DATA) / "case" / "tabs-around-separators.slc",
                             dir_ / "tabs.slc");
  WriteText(dir_ / "Jtabs.slj",
            "$Solvarion Job\n one-step tabs\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  2000.0\n"
            "CASEFILE ./tabs.slc\n$Output control\nCYCLES=1\n$End Job\n");
  const std::string err = (dir_ / "err.txt").string();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_EQ(RunRunner((dir_ / "Jtabs.slj").string(), err), 0) << ReadAll(err);
  EXPECT_EQ(ReadAll(err).find("found in input"), std::string::npos) << ReadAll(err);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Jtabs.rej"));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

TEST_F(JobRunTest, ARunWithMoreSpeciesThanStepOneEndsTheJobWithAnError) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  ASSERT_TRUE(BeginJobRun(Job()));
  // Step 2's case changes after the check: a third species.
  std::string more = DecayCase(0.25, 0.0, 1.0);
  more.replace(more.find("RE1: A = B; A="), 14, "RE2: B = C; A=1\nRE1: A = B; A=");
  WriteText(File("step2.slc"), more);
  JobOutcome last = RunJobCopy(JobRun.RunCopy);
  ASSERT_TRUE(AfterJobRun(last == JobOutcome::Completed));
  last = RunJobCopy(JobRun.RunCopy);
  EXPECT_EQ(last, JobOutcome::Completed);
  EXPECT_FALSE(AfterJobRun(true));
  EXPECT_TRUE(Shown("Too many species in case #2"));
  EXPECT_EQ(FinishJobRun(last), JobOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

TEST_F(JobRunTest, ACountOfRunsBeyondTheLimitIsRefusedWithAMessage) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  for (int cycles : {2147483647, 1000000000}) {
    JobState.JobCycles = cycles;
    messages_->shown.clear();
    EXPECT_FALSE(BeginJobRun(Job())) << cycles;
    EXPECT_TRUE(Shown("Too many runs in the job: 2 steps x " + std::to_string(cycles) + " cycles (at most " +
                      std::to_string(MaxJobRuns) + " runs)"))
        << cycles;
  }
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example job through the runner under hostile conditions: the right
// status, and nothing written that the job does not own.
TEST_F(JobRunTest, TheRunnerEndsHostileJobsRightAndWritesOnlyItsOwnFiles) {
  namespace fs = std::filesystem;
  for (const char* name : {"decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / name, dir_ / name);
  // PREFIX: shell commands before the runner (a file size limit, say).
  const auto run = [&](const std::string& job, const std::string& prefix = "") {
    const std::string command =
        "bash -c \"" + prefix + "exec '" + SOLVARION_RUNNER + "' '" + job + "'\" 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string job = (dir_ / "decay-job.slj").string();
  const std::string text = ReadFile(dir_ / "decay-job.slj");

  // A cycle count whose run count overflows: refused, no abort.
  for (const char* cycles : {"2147483647", "1000000000"}) {
    std::string big = text;
    big.replace(big.find("CYCLES=2"), 8, std::string("CYCLES=") + cycles);
    WriteText(dir_ / "big.slj", big);
    EXPECT_EQ(run((dir_ / "big.slj").string()), 1) << cycles;
  }

  // A link planted where a run's copy goes is replaced, never written through.
  WriteText(dir_ / "victim.txt", "victim\n");
  fs::create_symlink("victim.txt", dir_ / "decay-job_1.tmp");
  ASSERT_EQ(run(job), 0);
  EXPECT_EQ(ReadFile(dir_ / "victim.txt"), "victim\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "decay-job_1.tmp"));

  // A job file with a UTF-8 byte-order mark runs like one without.
  WriteText(dir_ / "decay-job.slj", "\xEF\xBB\xBF" + text);
  EXPECT_EQ(run(job), 0);

  // A full disk (files limited to 3 KiB: every run's files fit, the job's
  // graphics table of 4 KiB does not): the job is not complete, and every
  // file of the job's run before stays as it was.
  WriteText(dir_ / "decay-job.slj", text);
  const std::string tableBefore = ReadFile(dir_ / "decay-job.tbl");
  const std::string resultsBefore = ReadFile(dir_ / "decay-job.rej");
  EXPECT_EQ(run(job, "trap '' XFSZ; ulimit -f 3; "), 1);
  EXPECT_EQ(ReadFile(dir_ / "decay-job.tbl"), tableBefore);
  EXPECT_EQ(ReadFile(dir_ / "decay-job.rej"), resultsBefore);
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A step case changed on disk after Load job runs for its own TEND - TSTART,
// as the runner, which reads the job just before it runs, runs it: both give
// the same result table (decay at 0.5 for 2 s, then at 0.25 for 3 s).
// The job's graphics table removed while the job runs: the next run's rows
// are not written into a new file that would pass for the whole job's
// table; the job fails and says why.
TEST_F(JobRunTest, AJobTableRemovedWhileTheJobRunsEndsTheJobAsFailed) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  ASSERT_TRUE(BeginJobRun(Job()));
  messages_->shown.clear();
  JobOutcome last = RunJobCopy(JobRun.RunCopy);
  ASSERT_TRUE(AfterJobRun(last == JobOutcome::Completed));
  std::filesystem::remove(File("decay.tbl"));
  do last = RunJobCopy(JobRun.RunCopy);
  while (AfterJobRun(last == JobOutcome::Completed));
  EXPECT_EQ(FinishJobRun(last), JobOutcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(File("decay.tbl")));
  bool said = false;
  for (const auto& m : messages_->shown) said = said || (m.find("Error saving job file") != std::string::npos &&
                                                         m.find("removed or changed while the job ran") != std::string::npos);
  EXPECT_TRUE(said) << (messages_->shown.empty() ? "" : messages_->shown.front());
}

TEST_F(JobRunTest, AStepChangedOnDiskAfterTheLoadRunsForItsCasesDuration) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  WriteText(File("step2.slc"), DecayCase(0.25, 0.0, 3.0, "CON( A ) = 5.0", "SAVE"));
  ASSERT_TRUE(BeginJobRun(Job()));
  JobOutcome last = JobOutcome::Failed;
  do last = RunJobCopy(JobRun.RunCopy);
  while (AfterJobRun(last == JobOutcome::Completed));
  ASSERT_EQ(FinishJobRun(last), JobOutcome::Completed);
  const auto window = RejRows();
  ASSERT_EQ(window.size(), 5u);
  const double times[] = {0.0, 2.0, 5.0, 7.0, 10.0};
  const double a[] = {1.0, std::exp(-1.0), std::exp(-1.75), std::exp(-2.75), std::exp(-3.5)};
  for (std::size_t r = 0; r < window.size(); ++r) {
    EXPECT_NEAR(window[r][0], times[r], 1e-9) << "row " << r;
    EXPECT_NEAR(window[r][1], a[r], 2e-5 * a[r]) << "row " << r;
  }
  std::filesystem::remove(File("decay.rej"));
  FreshJob();
  EXPECT_EQ(RunRunner(Job(), File("runner.err").string()), 0);
  EXPECT_EQ(RejRows(), window);
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A save file named like an output of the step's own run: the window's
// reader takes the line, only the run's reader knows the run's outputs.
const struct {
  const char* line;
  const char* message;
} RefusedByTheRunOnly[] = {
    {"SAVE step2.res", "SAVE FILE WOULD REPLACE THE REPORT FILE"},
    {"SAVE ./step2.tbl", "SAVE FILE WOULD REPLACE THE PLOT TABLE FILE"},
};

std::string StepCaseRefusedByTheRun(const char* line) {
  std::string text = DecayCase(0.25, 0.0, 1.0);
  text.replace(text.find("PRINTS = 4\nSAVE"), 15, std::string("PRINTS = 4\n") + line);
  return text;
}

// A step's case the run's reader refuses stops the job before it runs, with
// the run's message and line, though the window's reader takes it.
TEST_F(JobRunTest, AStepCaseTheRunRefusesIsRefusedBeforeTheJobRuns) {
  for (const auto& [bad, message] : RefusedByTheRunOnly) {
    SCOPED_TRACE(bad);
    std::string squeezed = bad;
    std::erase(squeezed, ' ');
    const std::string text = StepCaseRefusedByTheRun(bad);
    WriteText(File("step2.slc"), text);
    messages_->shown.clear();
    ASSERT_TRUE(LOADJOB(Job(), true));
    EXPECT_FALSE(JOB_CHECK());
    // The line by its number in the file, as the case's reader names it.
    const auto number = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(bad)), '\n');
    EXPECT_TRUE(Shown("The run refuses the case of job step #2 (" + File("step2.slc").string() + ")\r" + message +
                      "\rline " + std::to_string(number) + ": " + squeezed))
        << (messages_->shown.empty() ? "no message" : messages_->shown.back());
    EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));
    // The check's scratch copies stand in its own folder, never beside the case.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(entry.path().string().find(".next"), std::string::npos) << entry.path();
  }
}

// A step check the user cancels says it was cancelled, and the job does not
// run: no refusal is told that is not there.
TEST_F(JobRunTest, ACancelledStepCheckSaysItWasCancelled) {
  struct Cancel final : CaseCheckWaitPort {
    bool waiting(std::chrono::milliseconds) override { return false; }
    void done() override {}
  };
  ASSERT_TRUE(LOADJOB(Job(), true));
  messages_->shown.clear();
  SetCaseCheckWaitPort(std::make_shared<Cancel>());
  const bool checked = JOB_CHECK();
  SetCaseCheckWaitPort(nullptr);
  EXPECT_FALSE(checked);
  EXPECT_TRUE(Shown("The check of job step #1 (" + File("step1.slc").string() + ") was cancelled\rThe job does not run"));
  for (const auto& m : messages_->shown) EXPECT_EQ(m.find("refuses"), std::string::npos) << m;
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A step too short for the resolution of its late start time is refused
// for that reason, not for a TEND = TSTART the user never wrote.
TEST_F(JobRunTest, AStepShorterThanItsStartTimesResolutionIsRefusedForThat) {
  // A step that would end where it starts, one that would run 15 ns for its
  // 10 ns, and one whose duration the clock keeps to a millionth (it runs).
  struct Step {
    double start, duration;
    const char* said;  // blank: the job completes
  };
  for (const Step& s : {Step{1.0e12, 1.0e-5, "below the resolution of its start time"},
                        Step{1.0e8, 1.0e-8, "cannot be kept at its start time  1.0000E+08 s: it would run  1.4901E-08 s"},
                        Step{1.0e8, 0.1, ""}}) {
    SCOPED_TRACE(s.duration);
    WriteText(File("long.slc"), DecayCase(1.0e-13, 0.0, s.start));
    WriteText(File("short.slc"), DecayCase(0.25, 0.0, s.duration));
    WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./long.slc\nSTEP 2\nCASEFILE ./short.slc\n"
                     "$Output control\nCYCLES=1\n$End Job\n");
    FreshJob();
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless(Job()), *s.said ? JobOutcome::Failed : JobOutcome::Completed);
    bool said = false, misleading = false;
    for (const auto& m : messages_->shown) {
      said = said || (*s.said && m.find(s.said) != std::string::npos);
      misleading = misleading || m.find("TEND = TSTART") != std::string::npos;
    }
    EXPECT_EQ(said, *s.said != 0) << (messages_->shown.empty() ? "" : messages_->shown.front());
    EXPECT_FALSE(misleading);
  }
}

// Late in time the clock keeps a step's duration only to the spacing of the
// times it can tell: a step it would shorten or lengthen by more than a
// millionth of its duration is refused, one it keeps closer runs. The
// durations at 1E8 s are off by 1.3E-4, 1.7E-5 and 2.0E-6 (refused) and by
// 5.4E-7 and 6.0E-8 (run) of themselves.
TEST_F(JobRunTest, AStepIsRefusedWhenItsStartTimeKeepsItsDurationOnlyToMoreThanAMillionth) {
  constexpr double start = 1.0e8;
  int refused = 0, run = 0;
  for (double duration : {1.0e-5, 1.0e-4, 1.0e-3, 1.0e-2, 0.1}) {
    SCOPED_TRACE(duration);
    const double kept = (start + duration) - start;
    const bool refuse = std::abs(kept - duration) > 1.0e-6 * duration;
    (refuse ? refused : run) += 1;
    WriteText(File("long.slc"), DecayCase(1.0e-13, 0.0, start));
    WriteText(File("short.slc"), DecayCase(0.25, 0.0, duration));
    WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./long.slc\nSTEP 2\nCASEFILE ./short.slc\n"
                     "$Output control\nCYCLES=1\n$End Job\n");
    FreshJob();
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless(Job()), refuse ? JobOutcome::Failed : JobOutcome::Completed);
    const bool said = std::any_of(messages_->shown.begin(), messages_->shown.end(), [](const std::string& m) {
      return m.find("cannot be kept at its start time  1.0000E+08 s") != std::string::npos;
    });
    EXPECT_EQ(said, refuse) << (messages_->shown.empty() ? "" : messages_->shown.front());
  }
  // Both sides of the millionth are tried, the refused ones well inside a thousandth.
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(run, 2);
}

std::filesystem::path RealChecker() {
  return std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check";
}

// A reader program in DIR that writes the case file it is given into LOG
// and reads it as the real one does.
std::filesystem::path CountingChecker(const std::filesystem::path& dir, const std::filesystem::path& log) {
  const std::filesystem::path program = dir / "counting-check";
  std::ofstream(program, std::ios::binary) << "#!/bin/sh\necho \"$1\" >> '" << log.string() << "'\nexec '"
                                           << RealChecker().string() << "' \"$@\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

// A job whose steps come back to the same cases (two cases alternating) has
// each read by the run's reader once; a case is still refused at the first
// step that names it, and one the check corrects is read again.
TEST_F(JobRunTest, TheJobCheckReadsEachCaseOfTheStepsOnceWithTheRunsReader) {
  const std::filesystem::path real = RealChecker(), log = dir_ / "checked.log";
  const std::filesystem::path program = CountingChecker(dir_, log);
  UseCaseCheckerProgram(program.string());
  std::string steps;
  for (int k = 1; k <= 6; ++k)
    steps += "STEP " + std::to_string(k) + "\nCASEFILE ./step" + std::to_string(2 - k % 2) + ".slc\n";
  WriteText(Job(), "$Solvarion Job\n$Job List\n" + steps + "$Graphics\nPLOT(TIME;PE1,PE2)\n$End Job\n");
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_EQ(JobState.StepCount, 6);
  EXPECT_TRUE(JOB_CHECK());
  std::vector<std::string> read = ReadLines(log);
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{File("step1.slc").string(), File("step2.slc").string()}));

  // A step case the run refuses (the reader of the window takes it).
  WriteText(File("step2.slc"), StepCaseRefusedByTheRun(RefusedByTheRunOnly[0].line));
  std::filesystem::remove(log);
  messages_->shown.clear();
  EXPECT_FALSE(JOB_CHECK());
  EXPECT_TRUE(std::any_of(messages_->shown.begin(), messages_->shown.end(), [&](const std::string& m) {
    return m.rfind("The run refuses the case of job step #2 (", 0) == 0;
  })) << (messages_->shown.empty() ? "no message" : messages_->shown.back());

  // Other plot expressions in step 2, corrected when the user agrees: the
  // case written anew is read again where step 4 names it.
  struct AgreeingWindow final : JobWindowHooks {
    bool correctStepCase(const std::string&, const std::string&, const std::string&) override { return true; }
  };
  SetJobWindowHooks(std::make_shared<AgreeingWindow>());
  WriteText(File("step2.slc"), DecayCase(0.25, 0.0, 1.0, "CON(A) = 1", "SAVE", "PE1: B\nPE2: A\nPLOT(TIME; PE1, PE2)"));
  std::filesystem::remove(log);
  EXPECT_TRUE(JOB_CHECK());
  read = ReadLines(log);
  EXPECT_EQ(std::count(read.begin(), read.end(), File("step2.slc").string()), 2);
  EXPECT_EQ(std::count(read.begin(), read.end(), File("step1.slc").string()), 1);
  UseCaseCheckerProgram(real.string());
}

// The runner's job starts the checks of its step cases as the job file is
// read: each case is still read by the run's reader once, a case the run
// refuses is refused at the first step that names it with the same message,
// and a case the check corrects is read again, not judged by the check
// started before it was written.
TEST_F(JobRunTest, StepChecksStartedAheadJudgeAsTheCheckOfEachStep) {
  const std::filesystem::path real = RealChecker(), log = dir_ / "checked.log";
  const std::filesystem::path program = CountingChecker(dir_, log);
  std::string steps;
  for (int k = 1; k <= 6; ++k)
    steps += "STEP " + std::to_string(k) + "\nCASEFILE ./step" + std::to_string(2 - k % 2) + ".slc\n";
  WriteText(Job(), "$Solvarion Job\n$Job List\n" + steps + "$Graphics\nPLOT(TIME;PE1,PE2)\n$End Job\n");
  const std::string refused = StepCaseRefusedByTheRun(RefusedByTheRunOnly[0].line);
  struct AgreeingWindow final : JobWindowHooks {
    bool correctStepCase(const std::string&, const std::string&, const std::string&) override { return true; }
  };
  const struct {
    const char* what;
    std::string step2;
    bool agree, checked;
    int step2Reads;
  } rows[] = {
      {"conforming", DecayCase(0.25, 0.0, 1.0), false, true, 1},
      {"refused by the run", refused, false, false, 1},
      {"corrected", DecayCase(0.25, 0.0, 1.0, "CON(A) = 1", "SAVE", "PE1: B\nPE2: A\nPLOT(TIME; PE1, PE2)"), true, true, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    UseCaseCheckerProgram(program.string());
    if (row.agree) SetJobWindowHooks(std::make_shared<AgreeingWindow>());
    WriteText(File("step2.slc"), row.step2);
    std::filesystem::remove(log);
    messages_->shown.clear();
    StepChecksAhead ahead;
    ASSERT_TRUE(LOADJOB(Job(), true, &ahead));
    ASSERT_EQ(JobState.StepCount, 6);
    EXPECT_EQ(JOB_CHECK(true, &ahead), row.checked);
    const std::vector<std::string> read = ReadLines(log);
    EXPECT_EQ(std::count(read.begin(), read.end(), File("step1.slc").string()), 1);
    EXPECT_EQ(std::count(read.begin(), read.end(), File("step2.slc").string()), row.step2Reads);
    const bool refusedAtTwo = std::any_of(messages_->shown.begin(), messages_->shown.end(), [&](const std::string& m) {
      return m.rfind("The run refuses the case of job step #2 (", 0) == 0;
    });
    EXPECT_EQ(refusedAtTwo, !row.checked) << (messages_->shown.empty() ? "no message" : messages_->shown.back());
    SetJobWindowHooks(nullptr);
  }
  UseCaseCheckerProgram(real.string());
}

}  // namespace
}  // namespace solvarion::casetest
