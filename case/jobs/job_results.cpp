// The records of a job's runs: the result table (Record, JobResultLines),
// the job's graphics table (a run's rows and sums appended, the whole read
// back) and the job report's line on each run. The job run (job_run.cpp)
// calls it after every run and at the job's end; the graphs and the job's
// page name sums by JobSumLabel.
#include "case/jobs/job_results.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_outputs.h"
#include "case/jobs/job_run.h"
#include "case/jobs/job_table.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/table_real.h"
#include "engine/base/text_routines.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/reports/graphics_table.h"

namespace solvarion {

using namespace casetext;

// Records run N from the engine's state after it: its end time and the
// species' values at its last print. False when it has more species than
// step 1 (the job then ends with an error).
bool Record(int n) {
  JobRunRecord& j = JobRun;
  if (n < 1 || n > j.JobRunTotal) return false;
  j.JobResultTable(0, n) = RunParameters.TEND;
  const int k = RunParameters.SpeciesCount;
  if (k > j.ResultSpecies) {
    ERRORS("Too many species in case #" + std::to_string(n));
    RunError = true;
    return false;
  }
  const int prints = RunParameters.PRINTS;
  const bool stored = PrintTable.allocated() && prints >= PrintTable.lbound2() && prints <= PrintTable.ubound2();
  for (int i = 1; i <= k; ++i)
    j.JobResultTable(i, n) = stored && i <= PrintTable.ubound1() ? PrintTable(i, prints) : 0.0;
  j.ResultNames.assign(static_cast<std::size_t>(j.ResultSpecies), std::string());
  for (int i = 1; i <= k && SpeciesNames.allocated() && i <= SpeciesNames.ubound(); ++i)
    j.ResultNames[static_cast<std::size_t>(i - 1)] = Trim(SpeciesNames(i));
  return true;
}

// Appends run N's graphics table to the job's; the sums of squared
// deviations a finished run carries after its rows are kept with the run's
// step and cycle for the job's end. False when the table could not be
// written completely (a full disk).
bool AppendRunTable(int n) {
  std::vector<std::string> lines;
  if (!ReadJobFileLines(JobRunFile(n, ".tbl"), lines)) return true;  // a run that made none
  std::vector<std::string> kept;
  bool sums = false;
  for (const auto& l : lines) {
    if (l.rfind("# SSD command", 0) == 0) {
      sums = true;
      continue;
    }
    if (!sums) {
      kept.push_back(Trimmed(l));
      continue;
    }
    // "  SSD(DF1,PE1)" and from column 47 the value.
    double value = 0.0;
    if (l.size() <= 46 || !ReadFortranReal(Trimmed(l.substr(46)), value)) continue;
    JobRun.Sums.push_back({JobRun.JobStep, JobRun.JobCycle, Trimmed(LeftAdjust(l.substr(0, 46))), value});
  }
  // The rows' times as the run computed them: the job's time column is
  // written from them with the digits of the whole table.
  std::vector<double> times;
  if (GraphicsTable.allocated())
    for (int r = GraphicsTable.lbound1(); r <= GraphicsTable.ubound1(); ++r) times.push_back(GraphicsTable(r, 0));
  return AppendJobTableRows(JobRun.Table, JobFile(".tbl"), std::move(kept), times);
}

// The sums of every run, after the job's rows, as a run's table carries its
// own: a header line, then each sum named with its step and cycle.
bool AppendJobSums() {
  if (JobRun.Sums.empty()) return true;
  if (!JobTableIntact(JobRun.Table, JobFile(".tbl"))) return false;
  std::vector<std::string> lines{Fmt("(A,T50,A)", {"# SSD command", "SSD value"})};
  for (const JobRunRecord::StepSum& s : JobRun.Sums)
    lines.push_back(FmtKeepingLetter("(2X,A,T47,ES14.7)", {JobSumLabel(s) + " " + s.command, s.value}));
  return WriteLines(JobFile(".tbl"), lines, true);
}

namespace {

// The run's report as its line names it: the job's start removed every
// report of an earlier run, so one that is there is this run's.
std::string RunReportText(int n) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(JobRunFile(n, ".res"), ec)) return ", report " + JobRunFile(n, ".res");
  return ", no report written";
}

// TIME in ES form with DIGITS after the point, no blank in front.
std::string TimeText(double time, int digits) {
  return LeftAdjust(TableReal(time, digits + 7, digits));
}

}  // namespace

// The job report's line on run N (step STEP of cycle CYCLE) that has ended:
// its case, time span, outcome and report.
bool ReportRun(int n, int step, int cycle, bool completed) {
  const JobRunRecord& j = JobRun;
  const std::string outcome = completed                   ? "completed"
                              : StopRequest || !RunError ? "interrupted"
                                                         : "stopped with error(s)";
  const std::string stepCase = step >= 1 && step <= JobState.StepCount ? Trim(JobSteps.StepCaseFiles(step)) : "";
  const int digits = RunSpanDigits(j.RunFrom, j.RunTo, 5);
  return WriteLines(JobFile(".res"),
             {"Run " + std::to_string(n) + " (step " + std::to_string(step) + ", cycle " + std::to_string(cycle) +
                  "): " + stepCase,
              "  time " + TimeText(j.RunFrom, digits) + " to " + TimeText(j.RunTo, digits) +
                  " s, " + outcome + RunReportText(n)},
             true);
}

namespace {

std::string Field13(const std::string& name) {
  std::string s = name.substr(0, std::min<std::size_t>(13, name.size()));
  s.resize(13, ' ');
  return s;
}

}  // namespace

std::string JobSumLabel(const JobRunRecord::StepSum& sum) {
  return "Step " + std::to_string(sum.step) +
         (JobState.JobCycles > 1 ? ", cycle " + std::to_string(sum.cycle) : std::string()) + ":";
}

std::vector<std::string> JobResultLines(const std::string& rejPath) {
  const JobRunRecord& j = JobRun;
  std::vector<std::string> out{"# Sequential Analysis - Solvarion Job: " + j.JobRunBase, "# File: " + rejPath,
                               "# Concentrations initially and at the end of each step in each cycle",
                               std::string(20, '_')};
  const int steps = std::max(JobState.StepCount, 1);
  // The TIME column with the digits its rows need to differ.
  std::vector<double> times;
  for (int c = 0; c <= j.JobRunTotal; ++c) times.push_back(j.JobResultTable(0, c));
  const int digits = TimeColumnDigits(times, 5);
  for (int first = 1; first <= j.ResultSpecies; first += 5) {
    const int last = std::min(first + 4, j.ResultSpecies);
    std::string title = "Step/cycle  TIME         " + std::string(static_cast<std::size_t>(digits - 5), ' ');
    for (int i = first; i <= last; ++i)
      title += Field13(static_cast<std::size_t>(i - 1) < j.ResultNames.size() ? j.ResultNames[static_cast<std::size_t>(i - 1)] : "");
    out.push_back(title);
    for (int c = 0; c <= j.JobRunTotal; ++c) {
      const int step = c == 0 ? 0 : (c - 1) % steps + 1;
      const int cycle = c == 0 ? 0 : (c - 1) / steps + 1;
      // The step right-adjusted in four characters, or as wide as it is.
      std::string row = std::to_string(step);
      if (row.size() < 4) row.insert(0, 4 - row.size(), ' ');
      row += "/" + std::to_string(cycle) + " ";
      row += " " + TableReal(j.JobResultTable(0, c), digits + 7, digits);
      for (int i = first; i <= last; ++i) row += FmtKeepingLetter("(1X,ES12.5)", {j.JobResultTable(i, c)});
      out.push_back(row);
    }
    out.emplace_back();
  }
  return out;
}

bool ReadJobGraphicsTable(const std::string& tablePath) {
  std::vector<std::string> lines;
  GraphicsTable.release();
  ForgetPlotExpressionsOfRun();  // the job's steps have cases of their own
  // The columns are named by the table itself: a run that was stopped (or
  // failed) has cleared the names its run before left.
  GraphicsTableHeader.clear();
  if (!ReadJobFileLines(tablePath, lines)) return false;
  std::vector<std::vector<double>> rows;
  for (const auto& l : lines) {
    if (l.rfind("# SSD command", 0) == 0) break;  // the sums after the rows
    if (GraphicsTableHeader.empty() && l.rfind("#    TIME", 0) == 0) GraphicsTableHeader = Trimmed(l);
    if (l.empty() || l[0] == '#' || IsBlank(l)) continue;
    std::istringstream in(l);
    std::vector<double> row;
    for (std::string item; in >> item;) {
      double v = 0.0;
      row.push_back(ReadFortranReal(item, v) ? v : 0.0);
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    RunParameters.PlotStepCount = 0;
    return true;
  }
  const int columns = static_cast<int>(rows.front().size());
  GraphicsTable.allocate(0, static_cast<int>(rows.size()) - 1, 0, std::max(columns - 1, 0));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c)
      GraphicsTable(static_cast<int>(r), c) = rows[r][static_cast<std::size_t>(c)];
  RunParameters.PlotStepCount = static_cast<int>(rows.size()) - 1;
  return true;
}

}  // namespace solvarion
