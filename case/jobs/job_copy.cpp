// The copies of a job's runs: the case of a step chained from the save file
// of the run before (ChainFromSaveFile), its time-temperature table moved
// onto the job's clock, and the copy written (WriteCopy). BeginJobRun and
// PrepareJobRun (job_run.cpp) call it.
#include "case/jobs/job_copy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_text.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_outputs.h"
#include "case/jobs/job_run.h"
#include "case/run_copy_mark.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/run/run_protocol.h"

namespace solvarion {

using namespace casetext;

namespace {

// The key of a concentration line: its text from the 4th character up to
// the first "=", blanks squeezed out and any comment cut off.
bool ConcentrationKey(const std::string& line, std::string& key) {
  const std::string s = HEAD(COMPRESS(line), 0, "!");
  const auto eq = s.find('=');
  if (eq == std::string::npos || eq < 3) return false;
  key = s.substr(3, eq - 3);
  return true;
}

// The concentration lines of the case in memory by key, for the chaining: a
// save file has a line for every species, and each finds its line at once.
class ConcentrationIndex {
 public:
  ConcentrationIndex() {
    const int count = RunParameters.ConcentrationLineCount;
    stored_ = ConcentrationLines.allocated() ? std::max(std::min(count, ConcentrationLines.ubound()), 0) : 0;
    at_.reserve(static_cast<std::size_t>(stored_));
    std::string key;
    for (int i = 1; i <= stored_; ++i)
      if (ConcentrationKey(ConcentrationLines(i), key)) at_.emplace(key, i);  // the first line of a key counts
  }

  // The squeezed "CON(" line replaces the line of its species, or is added.
  void put(const std::string& squeezed) {
    std::string key;
    if (!ConcentrationKey(squeezed, key)) return;
    const auto [it, added] = at_.emplace(key, stored_ + static_cast<int>(added_.size()) + 1);
    if (!added) {
      line(it->second) = squeezed;
      return;
    }
    added_.push_back(squeezed);
  }

  // The added lines go to the end of the list, which grows once.
  void close() {
    if (added_.empty()) return;
    std::vector<std::string> lines = ConcentrationLines.allocated() ? ConcentrationLines.vec() : std::vector<std::string>{};
    lines.resize(static_cast<std::size_t>(stored_));
    lines.insert(lines.end(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    ConcentrationLines.allocate(1, static_cast<int>(lines.size()));
    for (std::size_t k = 0; k < lines.size(); ++k) ConcentrationLines(static_cast<int>(k) + 1) = std::move(lines[k]);
    RunParameters.ConcentrationLineCount = stored_ = static_cast<int>(lines.size());
  }

 private:
  std::string& line(int i) { return i <= stored_ ? ConcentrationLines(i) : added_[static_cast<std::size_t>(i - stored_ - 1)]; }

  int stored_ = 0;
  std::unordered_map<std::string, int> at_;
  std::vector<std::string> added_;
};

// A step's time-temperature table is on its case's clock: the case's
// TSTART is where the step starts. The run's copy goes on the job's clock,
// FROM (the case's TSTART) moved to START: the table's times move with it,
// so the step has the temperatures its case has alone (rows at the case's
// TSTART and TEND, FROM and TO, become the run's START and END exactly).
void MoveTimeTemperatureTable(double from, double to, double start, double end) {
  const double by = start - from;
  if (by == 0.0 || !RunParameters.TABLETIMETEMP) return;
  for (int k = 1; k <= TableCount; ++k) {
    if (!CEQUAL(COMPRESS(TableHeader(k)), "TABLETIMETEMP")) continue;
    const int first = TableStore.TableFirstLine(k);
    for (int i = 1; i <= TableStore.TableRowCount(k) && first + i <= TableLines.size(); ++i) {
      std::string& row = TableLines(first + i);
      std::vector<double> time;
      if (!ReadNumberRow(row, 1, time)) continue;  // the run refuses it as the case's own
      const std::string rest = LeftAdjust(row);
      const auto gap = rest.find_first_of(" \t;");
      const double moved = time[0] == from ? start : time[0] == to ? end : time[0] + by;
      row = RealText(moved) + (gap == std::string::npos ? std::string() : rest.substr(gap));
    }
    ++TableStoreVersion;
    return;  // the first such table is the one the run reads
  }
}

}  // namespace

// Writes the copy of run JobRunIndex from the case in memory and makes the
// run flags ready for its worker. Every copy prints at least once (the end
// values are taken from the last print) and writes its save file under its
// own name (the next run chains from it).
bool WriteCopy() {
  const int n = JobRun.JobRunIndex;
  RunParametersRecord& rp = RunParameters;
  rp.MAXPLOTSTEPS = JobRun.JobPlotSteps;
  if (rp.PRINTS <= 0) rp.PRINTS = 1;
  rp.SAVE = true;
  SaveFileName.clear();
  // The flags a run starts from. A Stop pressed since the job started is
  // kept: the run then stops at once.
  BeginRun(StopAtStart::Kept);
  // A step whose duration is below the resolution of its start time: its
  // copy would end where it starts, and the run refuse it for a reason the
  // user never gave ("TEND = TSTART").
  if (const double duration = JobRun.RunFor; duration > 0.0 && !(rp.TEND > rp.TSTART)) {
    WARN("Job run #" + std::to_string(n) + ": the step's duration" + FmtKeepingLetter("(ES12.4)", {duration}) +
         " s is below the resolution of its start time" + FmtKeepingLetter("(ES12.4)", {rp.TSTART}) +
         " s: it would end where it starts\rThis run is refused");
    return false;
  } else if (const double kept = rp.TEND - rp.TSTART; duration > 0.0 && std::abs(kept - duration) > 1.0e-6 * duration) {
    // Late in time a short step's end rounds to the next time the clock
    // can tell: 10 ns at 1E8 s would run 15 ns, and its case's result
    // would not be the step's.
    WARN("Job run #" + std::to_string(n) + ": the step's duration" + FmtKeepingLetter("(ES12.4)", {duration}) +
         " s cannot be kept at its start time" + FmtKeepingLetter("(ES12.4)", {rp.TSTART}) + " s: it would run" +
         FmtKeepingLetter("(ES12.4)", {kept}) + " s\rThis run is refused");
    return false;
  }
  MoveTimeTemperatureTable(JobRun.CaseFrom, JobRun.CaseTo, rp.TSTART, rp.TEND);
  const std::string copy = JobCopyName(n);
  CaseWindow().showParameters();
  // A copy that cannot be written ends the job as failed, naming it; the
  // job stays active until its end is shown, and the run before it (none
  // for the first) stays the job's last: its copy is the case read at the
  // end. An unwritten copy never becomes the present case.
  if (!SAVECASE(copy, CaseFileKind::ProgramCopy, JobCopyMark(JobRun.JobFile, JobRun.JobStep, n))) {
    TellWriteFailure("Error saving Solvarion Case " + copy);
    return false;
  }
  JobRun.RunCopy = copy;
  // A step is run from its own copy: the window's last run says nothing here.
  RunCopyOf.clear();
  JobRun.RunFrom = rp.TSTART;
  JobRun.RunTo = rp.TEND;
  JobWindow().caseNamed(copy);
  CaseChanged = false;
  if (n == 1) LogLine("------------------");
  LogLine("Analysing " + JobRun.RunCopy);
  ShowJobProgress();
  return true;
}

bool ChainFromSaveFile(const std::string& savePath, double previousEnd, double duration) {
  std::vector<std::string> lines;
  if (!ReadJobFileLines(savePath, lines)) return false;
  ConcentrationIndex concentrations;
  for (const auto& line : lines) {
    // A large case's file takes a while: a Stop ends the chaining.
    if (StopRequest) break;
    if (line.rfind("*** TIME AT END OF SIM", 0) == 0) {
      const auto eq = line.find('=', 10);
      double t = 0.0;
      if (eq != std::string::npos && ListReal(LeftAdjust(line.substr(eq + 1)), t)) {
        // The file holds the end time to every digit; a file written
        // before holds seven: the run's own end time where it is the same
        // number, so chained times keep every digit.
        double printed = 0.0;
        if (ListReal(LeftAdjust(Fmt("(ES13.6)", {previousEnd})), printed) && printed == t) t = previousEnd;
        RunParameters.TSTART = t;
        RunParameters.TEND = t + duration;
      }
    }
    const std::string s = HEAD(COMPRESS(line), 0, "!");
    if (CEQUAL(s, "CON(")) concentrations.put(s);
    // The temperature a heat balance integrated goes on as its value: a
    // step with a heat balance of its own starts there, not at its case's
    // TEMP (a step without one keeps its case's constant temperature).
    double temperature = 0.0;
    if (CEQUAL(s, "TEMP=") && ListReal(s.substr(5), temperature) && temperature > 0.0 &&
        RunParameters.ReactionHeatsGiven && !RunParameters.TABLETIMETEMP)
      RunParameters.TEMP = temperature;
  }
  concentrations.close();
  return true;
}

}  // namespace solvarion
