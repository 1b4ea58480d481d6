// Sums of squared deviations in a job run from the window: the graph of the
// whole job shows the sums of every step, each named with its step, and the
// job's graphics table keeps them after its rows; a step case holding a
// pasted table of no type is refused before any run, as Analyze refuses it;
// the job's graphics table is the runner's, with one time column, and the
// job's graph marks where each of its runs ended.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../app/window_press.h"
#include "../graphics/recording_canvas.h"
#include "app/services/services.h"
#include "case/jobs/job_run.h"
#include "engine/base/fortran_format.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"
#include "job_window_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class JobSums : public jobtest::JobWindowSuite {};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Writes FROM's case as TO with ADDED put in before the line that begins
// with MARK.
void CaseWith(const fs::path& from, const fs::path& to, const std::string& mark, const std::string& added) {
  std::istringstream in(ReadText(from));
  std::string text;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(mark, 0) == 0) text += added;
    text += l + "\n";
  }
  std::ofstream(to, std::ios::trunc) << text;
}

// A job of the two decay cases, one cycle, in files of its own.
void JobOf(const fs::path& job, const std::string& fast, const std::string& slow) {
  std::ofstream(job) << "$Solvarion Job\n sums\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  2.0000000E+00\n"
                        "CASEFILE ./" << fast << "\nSTEP 2\nTSTART  2.0000000E+00\nDURATION  1.0000000E+00\n"
                        "CASEFILE ./" << slow << "\n$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=1\n$End Job\n";
}

double Squared(double x) { return x * x; }

// JOB loaded with File > Load job and run with Run job on its page: whether
// the job completed (its result table was written).
bool RunJobInWindow(const fs::path& job) {
  auto port = apptest::Record();
  port->answer = 'N';
  edtest::ChooseFile(job);
  press::Menu(30045);  // File > Load job
  if (!sv::JobState.JobOpen) return false;
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job
  return jobtest::WaitForJob() && fs::exists(fs::path(job).replace_extension(".rej"));
}

}  // namespace

TEST_F(JobSums, TheWholeJobGraphNamesTheSumsOfEveryStep) {
  // A = exp(-0.5 t) for 2 s, then exp(-1) exp(-0.25 (t - 2)).
  std::ofstream(dir_ / "fast-readings.csv") << "t;A\n0.5;0.78\n1.0;0.6\n1.5;0.47\n";
  std::ofstream(dir_ / "slow-readings.csv") << "t;A\n2.5;0.33\n";
  CaseWith(dir_ / "decay-fast.slc", dir_ / "sums-fast.slc", "PLOT(", "DF1: \"fast-readings.csv\"\nSSD(DF1,PE1)\n");
  CaseWith(dir_ / "decay-slow.slc", dir_ / "sums-slow.slc", "PLOT(", "DF1: \"slow-readings.csv\"\nSSD(DF1,PE1)\n");
  JobOf(dir_ / "sums-job.slj", "sums-fast.slc", "sums-slow.slc");

  ASSERT_TRUE(RunJobInWindow(dir_ / "sums-job.slj")) << "the job did not complete";

  // The known answers of both steps.
  const double first = Squared(std::exp(-0.25) - 0.78) + Squared(std::exp(-0.5) - 0.6) + Squared(std::exp(-0.75) - 0.47);
  const double second = Squared(std::exp(-1.125) - 0.33);
  ASSERT_EQ(sv::JobRun.Sums.size(), 2u);
  EXPECT_EQ(sv::JobRun.Sums[0].step, 1);
  EXPECT_EQ(sv::JobRun.Sums[1].step, 2);
  EXPECT_NEAR(sv::JobRun.Sums[0].value, first, 1e-5 * first);
  EXPECT_NEAR(sv::JobRun.Sums[1].value, second, 1e-5 * second);

  // The job's table: its rows, then the sums named with their steps.
  const std::vector<std::string> table = ReadLines(dir_ / "sums-job.tbl");
  ASSERT_GE(table.size(), 3u);
  EXPECT_EQ(table[table.size() - 3].substr(0, 13), "# SSD command");
  EXPECT_EQ(table[table.size() - 2].substr(0, 24), "  Step 1: SSD(DF1,PE1)  ");
  EXPECT_EQ(table[table.size() - 1].substr(0, 24), "  Step 2: SSD(DF1,PE1)  ");
  // The rows read back are the runs' rows alone: times from 0 to 3 s.
  ASSERT_TRUE(sv::GraphicsTable.allocated());
  const int n = sv::RunParameters.PlotStepCount;
  for (int r = 1; r <= n; ++r) EXPECT_GE(sv::GraphicsTable(r, 0), sv::GraphicsTable(r - 1, 0)) << r;
  EXPECT_DOUBLE_EQ(sv::GraphicsTable(n, 0), 3.0);

  // The graph of the whole job: both sums, each named with its step.
  CurrentPlot = 1;
  solvarion::ui::testing::RecordingCanvas dc(40.0, 1080, 720);
  PLOT_GRAPH(dc, 40.0f, 0, 720, 1080, 0, false);
  std::vector<std::string> sums;
  for (const auto& t : dc.texts)
    if (t.text.find("SSD(") != std::string::npos) sums.push_back(t.text);
  ASSERT_EQ(sums.size(), 2u) << (sums.empty() ? "" : sums[0]);
  EXPECT_EQ(sums[0], "Step 1: SSD(DF1,PE1) = " + sv::Fmt("(1P,E14.7)", {sv::JobRun.Sums[0].value}).substr(1));
  EXPECT_EQ(sums[1], "Step 2: SSD(DF1,PE1) = " + sv::Fmt("(1P,E14.7)", {sv::JobRun.Sums[1].value}).substr(1));
}

// The job's graphics table from Run job is the runner's, row for row: a
// long step and a short one late in time share one time column, whose rows
// never go back where the two steps meet.
TEST_F(JobSums, TheWindowsJobTableIsTheRunnersWithOneTimeColumn) {
  const auto decay = [](const char* k, const char* tstart, const char* tend) {
    return std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=") + k + "\n$CONCENTRATIONS\nCON(A) = 1.0\n$INTEGRATION\nTSTART = " +
           tstart + "\nTEND = " + tend + "\nEPS = 1.0E-10\n$OUTPUTCONTROL\nSAVE\n$GRAPHICS\nPE1: A\nPE2: B\n"
           "PLOT(TIME; PE1, PE2)\n$ENDDATA\n";
  };
  std::ofstream(dir_ / "late-long.slc") << decay("1.0E-8", "0", "1.00006E8");
  std::ofstream(dir_ / "late-short.slc") << decay("0.1", "1.00006E8", "100006010");
  const auto job = [&](const std::string& name) {
    std::ofstream(dir_ / name) << "$Solvarion Job\n late\n$Job List\nSTEP 1\nCASEFILE ./late-long.slc\nSTEP 2\n"
                                  "CASEFILE ./late-short.slc\n$Graphics\nPLOT(TIME;PE1,PE2)\n$End Job\n";
  };
  job("late-window.slj");
  job("late-runner.slj");
  const std::string command = std::string("cd '") + dir_.string() + "' && '" + SOLVARION_RUNNER + "' late-runner.slj >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  ASSERT_TRUE(RunJobInWindow(dir_ / "late-window.slj")) << "the job did not complete";

  const auto rows = [](const fs::path& p) {
    std::vector<std::string> kept;
    for (const std::string& l : ReadLines(p))
      if (!l.empty() && l[0] != '#') kept.push_back(l);
    return kept;
  };
  const std::vector<std::string> window = rows(dir_ / "late-window.tbl");
  ASSERT_GT(window.size(), 4u);
  EXPECT_EQ(window, rows(dir_ / "late-runner.tbl"));
  double before = -1.0;
  for (const std::string& r : window) {
    EXPECT_EQ(r.find(' ', 2), window.front().find(' ', 2)) << r;
    // Read in the "C" convention whatever the locale (a German desktop's).
    const std::size_t first = r.find_first_not_of(' ');
    double t = 0.0;
    std::from_chars(r.data() + first, r.data() + r.size(), t);
    EXPECT_GE(t, before) << r;
    before = t;
  }
}

// The job's graph marks the end of every run it shows, on the time axis the
// job ran on: a job that starts at 1000 s marks 2000 s and 3000 s, not the
// sums of the durations from 0.
TEST_F(JobSums, TheJobGraphMarksWhereEachRunEnded) {
  const auto decay = [](const char* tstart, const char* tend) {
    return std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E-3\n$CONCENTRATIONS\nCON(A) = 1.0\n$INTEGRATION\nTSTART = ") +
           tstart + "\nTEND = " + tend + "\n$OUTPUTCONTROL\nSAVE\n$GRAPHICS\nPE1: A\nPE2: B\nPLOT(TIME; PE1, PE2)\n$ENDDATA\n";
  };
  std::ofstream(dir_ / "marks-a.slc") << decay("1000", "2000");
  std::ofstream(dir_ / "marks-b.slc") << decay("2000", "3000");
  std::ofstream(dir_ / "marks-job.slj") << "$Solvarion Job\n late\n$Job List\nSTEP 1\nTSTART  1.0000000E+03\n"
                                           "CASEFILE ./marks-a.slc\nSTEP 2\nCASEFILE ./marks-b.slc\n"
                                           "$Graphics\nPLOT(TIME;PE1,PE2)\n$End Job\n";
  ASSERT_TRUE(RunJobInWindow(dir_ / "marks-job.slj")) << "the job did not complete";

  CurrentPlot = 1;
  solvarion::ui::testing::RecordingCanvas dc(40.0, 1080, 720);
  PLOT_GRAPH(dc, 40.0f, 0, 720, 1080, 0, false);
  // The lines drawn with the dotted pen.
  const std::string dotted = " " + std::to_string(static_cast<int>(PenStyle::Dot));
  std::vector<int> marks;
  bool dot = false;
  for (const std::string& op : dc.log) {
    if (op.rfind("pen ", 0) == 0) dot = op.size() > dotted.size() && op.compare(op.size() - dotted.size(), dotted.size(), dotted) == 0;
    if (dot && op.rfind("line ", 0) == 0) marks.push_back(std::stoi(op.substr(5)));
  }
  // Where the axes put a time.
  const auto& frame = solvarion::ui::GraphFrame;
  const auto& axes = solvarion::ui::GraphAxes;
  const auto at = [&](double t) { return frame.PlotLeft + (t - axes.XFrom) / axes.XSpan * (frame.PlotRight - frame.PlotLeft); };
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0], at(2000.0), 1.0);
  EXPECT_NEAR(marks[1], at(3000.0), 1.0);
}

TEST_F(JobSums, RunJobRefusesAStepWithAPastedTableOfNoType) {
  CaseWith(dir_ / "decay-slow.slc", dir_ / "pasted-slow.slc", "$CHEMICAL", "$TABULAR DATA\nTABLE PASTED DATA\n0 280\n10 290\n\n");
  JobOf(dir_ / "pasted-job.slj", "decay-fast.slc", "pasted-slow.slc");

  auto port = apptest::Record();
  port->answer = 'N';
  edtest::ChooseFile(dir_ / "pasted-job.slj");
  press::Menu(30045);  // File > Load job
  ASSERT_TRUE(sv::JobState.JobOpen);
  port->shown.clear();
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job
  ASSERT_TRUE(jobtest::WaitForJob());

  // Refused before the first run, with the hint Analyze gives, naming the step.
  EXPECT_FALSE(fs::exists(dir_ / "pasted-job_1.res"));
  EXPECT_FALSE(fs::exists(dir_ / "pasted-job.tbl"));
  bool told = false;
  for (const std::string& m : port->shown) {
    EXPECT_EQ(m.find("BAD OR MISPLACED"), std::string::npos) << m;
    told = told || (m.find("has no type yet") != std::string::npos && m.find("Change type") != std::string::npos &&
                    m.find("pasted-slow.slc") != std::string::npos);
  }
  EXPECT_TRUE(told) << (port->shown.empty() ? "nothing shown" : port->shown.back());
}
