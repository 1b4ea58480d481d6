// Reading and writing the job file. Case paths are written relative to the
// job's folder when the case lies in it ("./name") and read against that
// folder, never against the program's current folder.
#include "case/jobs/job_file.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/jobs/job_document.h"
#include "case/jobs/step_checks.h"
#include "case/written_text.h"
#include "case/plots/data_files.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "engine/base/input_file.h"
#include "engine/base/text_routines.h"

namespace solvarion {

bool IsJobFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".slj";
}

using namespace casetext;

namespace {

std::string Real14(double v) { return FmtKeepingLetter("(ES14.7)", {v}); }

bool Begins(std::string_view text, std::string_view key) { return text.substr(0, key.size()) == key; }

std::string NameAndExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The most characters of a line of a job file: the CASEFILE line of the
// longest case path a run takes (1023 characters), as the writer writes it.
constexpr std::size_t JobLineLimit = 9 + 1023;

// The lines of a text file, line ends (LF or CR LF) and a UTF-8 byte-order
// mark removed, as the case reader takes them; false when it cannot be
// opened (PROBLEM: why; a pipe or a device is never waited on, a file larger
// than a case can be is refused before it is read) or holds a line longer
// than a job's (TOOLONG: which).
bool ReadAllLines(const std::string& path, std::vector<std::string>& lines, int* problem = nullptr,
                  std::string* tooLong = nullptr) {
  TextLines in(path, JobLineLimit);
  if (problem) *problem = in.problem();
  if (!in.is_open()) return false;
  std::string l;
  while (in.readLine(l)) {
    if (in.tooLong()) break;
    // White space at a line's end is blanks and tabs alike (and the CR of
    // a CR LF end): an editor's invisible tab after a name is no part of it.
    l.erase(l.find_last_not_of(" \t\r") + 1);
    lines.push_back(l);
  }
  if (in.tooLong()) {
    if (tooLong) *tooLong = in.tooLongText();
    return false;
  }
  return true;
}

void StoreIdLine(const std::string& line) {
  const int n = JobState.JobIdLineCount + 1;
  Array1<std::string>& ids = JobSteps.JobIdLines;
  if (!ids.allocated() || ids.ubound() < n) {
    std::vector<std::string> old = ids.allocated() ? ids.vec() : std::vector<std::string>{};
    ids.allocate(1, n + 10);
    for (std::size_t k = 0; k < old.size(); ++k) ids(static_cast<int>(k) + 1) = old[k];
  }
  ids(n) = line;
  JobState.JobIdLineCount = n;
}

enum class ReadEnd { Ok, Failed, Quiet };

// The reader over the file's lines.
class JobReader {
 public:
  JobReader(const std::string& jobName, bool report, std::vector<std::string> lines, StepChecksAhead* ahead)
      : jobName_(jobName), folder_(JobFolderOf(jobName)), report_(report), lines_(std::move(lines)), ahead_(ahead) {}

  bool stopped() const { return stopped_; }

  ReadEnd read() {
    startChecks();
    std::string line;
    if (!next(line) || !Begins(Upper(line), "$SOLV")) return ReadEnd::Failed;
    JobState.JobIdLineCount = 0;
    bool ended = true;
    while (next(line)) {
      if (!line.empty() && line[0] == '$') {
        ended = false;
        break;
      }
      if (IsBlank(line) && JobState.JobIdLineCount == 0) continue;
      StoreIdLine(Trimmed(line));
    }
    if (ended || !Begins(Upper(line), "$JOB ")) return ReadEnd::Failed;
    if (!next(line)) return ReadEnd::Failed;
    // The first record is a step written in capitals; a job saved without
    // steps goes on with its graphics or output section or its end.
    const std::string first = Upper(Left(line, 5));
    if (!Begins(line, "STEP ") && first != "$GRAP" && first != "$OUTP" && first != "$END ")
      return ReadEnd::Failed;
    return records(line);
  }

 private:
  bool next(std::string& line) {
    if (at_ >= lines_.size()) {
      exhausted_ = true;
      return false;
    }
    line = lines_[at_++];
    return true;
  }

 public:
  // Where the read stopped, for the message of a file that does not load:
  // the line read last, or the end of the file.
  std::string where() const {
    if (exhausted_ || at_ == 0)
      return "\rthe file ends after line " + std::to_string(lines_.size()) + " before \"$End Job\"";
    return "\rline " + std::to_string(at_) + ": " + Trimmed(lines_[at_ - 1]) + why_;
  }

 private:

  ReadEnd records(std::string line) {
    for (;;) {
      const std::string key = Upper(Left(line, 5));
      if (key == "STEP ") {
        if (!openStep(line)) return ReadEnd::Failed;
      } else if (key == "TSTAR") {
        if (!time(line, 8, start_)) return ReadEnd::Failed;
        // As in a case: a start before 0 is refused, never replaced.
        if (start_ < 0.0) {
          why_ = "\rTSTART MUST NOT BE NEGATIVE: " + Trimmed(LeftAdjust(Sub(line, 7, static_cast<int>(line.size()))));
          return ReadEnd::Failed;
        }
        startWritten_ = true;
      } else if (key == "DURAT") {
        if (!time(line, 10, duration_)) return ReadEnd::Failed;
      } else if (key == "CASEF") {
        if (const ReadEnd r = caseFile(line); r != ReadEnd::Ok) return r;
      } else if (key == "$GRAP") {
        if (!plotCommands(line)) return ReadEnd::Failed;
        continue;  // the line after the commands is acted on as it stands
      } else if (key == "$OUTP") {
        if (!cycles()) return ReadEnd::Failed;
      } else if (key == "$END ") {
        return end(line);
      } else {
        if (report_) WARN("Unexpected line in Job file " + jobName_ + "\r" + Trimmed(line));
        return ReadEnd::Failed;
      }
      if (!next(line)) return ReadEnd::Failed;  // the file ended before "$End Job"
    }
  }

  // The time of LINE from column FROM on, read whole as a case's number is:
  // a text the run would not read ("1,5", "2x", "NaN", "1E400", none) is
  // refused, never taken in part nor passed over for the case's own time.
  bool time(const std::string& line, int from, double& value) {
    const std::string text = Trimmed(LeftAdjust(Sub(line, from, static_cast<int>(line.size()))));
    int ierr = 0;
    const double read = DECIMAL(text, SIGN_ANY, ierr);
    if (ierr != 0 || text.find_first_of("0123456789") == std::string::npos || !std::isfinite(read)) {
      why_ = "\rINVALID NUMBER: " + text;
      return false;
    }
    value = read;
    return true;
  }

  // "STEP n": steps are numbered 1, 2, 3 ... in order; a number that is not
  // the next one, or a step left without its case file, spoils the job.
  bool openStep(const std::string& line) {
    if (open_ != 0 && open_ > JobState.StepCount) return false;
    int n = 0;
    if (!ListInt(Left(LeftAdjust(line.substr(5)), 10), n)) return false;
    if (n != JobState.StepCount + 1) return false;
    open_ = n;
    startWritten_ = false;
    return true;
  }

  // The step case a "CASEFILE" record names.
  std::string stepPath(const std::string& line) const {
    return ResolveStepPath(Trimmed(LeftAdjust(Sub(line, 9, static_cast<int>(line.size())))), folder_);
  }

  // The checks of the step cases the file names are started before the
  // first is read (a record the read refuses later costs a check unused).
  void startChecks() {
    if (!ahead_) return;
    for (const std::string& line : lines_) {
      if (Upper(Left(line, 5)) != "CASEF") continue;
      if (const std::string path = stepPath(line); !path.empty() && RegularInputProblem(path) == 0) ahead_->start(path);
    }
  }

  ReadEnd caseFile(const std::string& line) {
    if (open_ == 0) return ReadEnd::Failed;
    const int n = open_;
    std::string path = stepPath(line);
    const int problem = path.empty() ? ENOENT : RegularInputProblem(path);
    if (problem != 0) {
      if (!report_) return ReadEnd::Quiet;
      // A folder, a FIFO or a device is there but is never read: say so.
      const std::string why = problem == ENOENT ? " does not exist" : " cannot be read\r" + FileErrorText(problem);
      WARN("The case file \"" + path + "\"\rin job \"" + jobName_ + "\"" + why + "\rselect another for step #" +
           std::to_string(n));
      const std::string chosen = Trimmed(JobWindow().chooseCaseFile(path));
      if (chosen.empty()) return ReadEnd::Quiet;
      path = chosen;
      JobState.JobChanged = true;
    }
    JobWindow().caseNamed(path);
    if (ahead_) ahead_->start(path);
    const bool loaded = LOADCASE(path, true);
    // A read the user stopped ends the job's read: nothing more is read nor
    // told, and the job before stays.
    if (!loaded && CaseReadWasStopped()) {
      stopped_ = true;
      return ReadEnd::Quiet;
    }
    CaseLoaded = loaded;
    CaseChanged = !loaded;
    // A job chains its steps through the restart save files.
    if (!RunParameters.SAVE) {
      RunParameters.SAVE = true;
      CaseChanged = true;
    }
    ENSURE_JOBS(n);
    JobState.StepCount = n;
    // Step 1 starts at the start the job file gives it, else (none, the 0
    // of a job written before, or the case's own written to 8 digits) at
    // its case's TSTART; later steps are chained after it.
    const bool caseStart = !(start_ > 0.0) || Real14(start_) == Real14(RunParameters.TSTART);  // as written from it
    JobSteps.StepStartTimes(n) = n == 1 && loaded && caseStart ? RunParameters.TSTART : start_;
    JobSteps.StepDurations(n) = loaded ? RunParameters.TEND - RunParameters.TSTART : duration_;
    // A start time the file leaves out is filled in at once where the step
    // before is read (the end does it for every step): the pages shown
    // between two steps' reads (a job read over another) see a job whose
    // times chain, not one changed.
    if (!startWritten_ && n > 1 && stored_.count(n - 1))
      JobSteps.StepStartTimes(n) = JobSteps.StepStartTimes(n - 1) + JobSteps.StepDurations(n - 1);
    stored_.insert(n);
    JobSteps.StepCaseFiles(n) = path;
    if (written_.size() <= static_cast<std::size_t>(n)) written_.resize(static_cast<std::size_t>(n) + 1, false);
    written_[static_cast<std::size_t>(n)] = startWritten_;
    // A step 1 that did not read gives the job no species to compare: its
    // own errors are told, and no later step is blamed for differing from
    // what it did not hold.
    if (n == 1) {
      TakeReferenceSpecies();
      TakeReferencePlotExpressions();
      referenceRead_ = loaded;
    } else if (loaded && referenceRead_ && !CHECK_RNA(false)) {  // a case with an input error has had its message
      if (report_)
        WARN("The list of species differs from the species in a previous case\rIt must be corrected for the case file \"" +
             NameAndExtension(path) + "\" to be accepted");
      return ReadEnd::Failed;
    }
    return ReadEnd::Ok;
  }

  // "$Graphics": the plot commands that follow; LINE becomes the first line
  // after them.
  bool plotCommands(std::string& line) {
    if (!next(line)) return false;
    std::vector<std::string> collected;
    bool more = true;
    while (more && Begins(Upper(Left(line, 5)), "PLOT(")) {
      collected.push_back(Trimmed(line));
      more = next(line);
    }
    if (!more) return false;  // the file ended inside the section
    if (!collected.empty() && graphicsRead_)
      WARN("Misplaced PLOT-command(s) at\r" + collected.front());
    graphicsRead_ = graphicsRead_ || !collected.empty();
    JobState.RefPlotCommandCount = static_cast<int>(collected.size());
    JobSteps.RefPlotCommands.allocate(1, JobState.RefPlotCommandCount);
    for (int i = 1; i <= JobState.RefPlotCommandCount; ++i)
      JobSteps.RefPlotCommands(i) = collected[static_cast<std::size_t>(i - 1)];
    return true;
  }

  // "$Output control": the one line "CYCLES=n" after it, n from 1 to
  // MaxJobCycles.
  bool cycles() {
    std::string line;
    if (!next(line)) return false;
    line = Upper(line);
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || Trimmed(line.substr(0, eq)) != "CYCLES") return false;
    int n = 0;
    if (!ListInt(LeftAdjust(line.substr(eq + 1)), n) || n < 1 || n > MaxJobCycles) return false;
    JobState.JobCycles = n;
    return true;
  }

  ReadEnd end(const std::string& line) {
    if (open_ != 0 && open_ > JobState.StepCount) return ReadEnd::Failed;
    if (CaseLoaded) SETSTATUSTEXT(2, "Case file [" + NameAndExtension(Trimmed(InputFileName)) + "] loaded");
    fillInStartTimes();
    ChainStartTimes();
    if (Trimmed(Upper(line)) != "$END JOB") return ReadEnd::Failed;
    ENSURE_JOBS(std::max(JobState.StepCount, 1));
    JobSteps.JobListRows(0) = JobListHeader();
    return ReadEnd::Ok;
  }

  // A step written without its start time starts where the steps before it
  // end: the read fills the time in, which is no change of the job (only a
  // written time that differs from the chained one is).
  void fillInStartTimes() {
    if (JobState.StepCount < 1) return;
    double t = std::max(JobSteps.StepStartTimes(1), 0.0);
    for (int k = 1; k <= JobState.StepCount; ++k) {
      if (static_cast<std::size_t>(k) >= written_.size() || !written_[static_cast<std::size_t>(k)])
        JobSteps.StepStartTimes(k) = t;
      t += JobSteps.StepDurations(k);
    }
  }

  std::string jobName_;
  std::string folder_;
  bool report_;
  bool stopped_ = false;  // a step's read stopped by the user
  std::vector<std::string> lines_;
  StepChecksAhead* ahead_;  // told each step case before it is read
  std::size_t at_ = 0;
  int open_ = 0;          // the step opened by the last "STEP" record
  std::string why_;       // the cause of a refusal the line alone does not tell
  double start_ = 0.0;    // "TSTART" and "DURATION" of that step
  double duration_ = 0.0;
  bool startWritten_ = false;     // the open step has its "TSTART" record
  std::set<int> stored_;          // the steps stored so far
  std::vector<bool> written_;     // per step 1..StepCount: its start was written
  bool graphicsRead_ = false;
  bool referenceRead_ = false;  // step 1's case read whole: the species to compare with
  bool exhausted_ = false;  // a line was wanted after the last one
};

}  // namespace

std::string JobPlotCommand(const std::string& command) {
  std::string s = Trimmed(command);
  // 1-based limit: just before the comment mark, or the text's length.
  const auto mark = s.find('!');
  std::size_t limit = mark == std::string::npos ? s.size() : mark;
  for (;;) {
    const auto blank = s.find(' ');
    if (blank == std::string::npos || blank + 1 >= limit) break;
    s.erase(blank, 1);
    --limit;
  }
  return Trimmed(s);
}

std::vector<std::string> StepDurationNotices(const std::string& jobName) {
  std::vector<std::string> lines, notices;
  if (!ReadAllLines(jobName, lines)) return notices;
  int step = 0;
  for (const std::string& line : lines) {
    const std::string key = Upper(Left(line, 5));
    if (key == "STEP ") {
      step = 0;
      ListInt(Left(LeftAdjust(line.substr(5)), 10), step);
    } else if (key == "DURAT" && step >= 1 && step <= JobState.StepCount) {
      double written = 0.0;
      if (!ListReal(Sub(line, 10, static_cast<int>(line.size())), written)) continue;
      // The file holds eight digits of the duration it was saved with.
      const double own = JobSteps.StepDurations(step);
      if (std::fabs(written - own) <= 1.0e-7 * std::max(std::fabs(own), std::fabs(written))) continue;
      notices.push_back("Step " + std::to_string(step) + " of job " + NameAndExtension(jobName) + ": DURATION" +
                        Real14(written) + " differs from TEND - TSTART =" + Real14(own) + " of its case " +
                        NameAndExtension(Trim(JobSteps.StepCaseFiles(step))) + "; the step runs for its case's TEND - TSTART");
    }
  }
  return notices;
}

std::vector<std::string> JobFileLines(const std::string& jobName) {
  const std::string folder = JobFolderOf(jobName);
  std::vector<std::string> out{"$Solvarion Job"};
  for (int i = 1; i <= JobState.JobIdLineCount; ++i) out.push_back(Trimmed(JobSteps.JobIdLines(i)));
  out.push_back("$Job List");
  for (int k = 1; k <= JobState.StepCount; ++k) {
    out.push_back("STEP " + std::to_string(k));
    out.push_back("TSTART " + Real14(JobSteps.StepStartTimes(k)));
    out.push_back("DURATION " + Real14(JobSteps.StepDurations(k)));
    out.push_back("CASEFILE " + WrittenStepPath(JobSteps.StepCaseFiles(k), folder));
  }
  out.push_back("$Graphics");
  const int plots = PlotCommandList.allocated() ? std::min(RunParameters.PlotCommandCount, PlotCommandList.ubound()) : 0;
  for (int i = 1; i <= plots; ++i) out.push_back(JobPlotCommand(PlotCommandList(i)));
  out.push_back("$Output control");
  out.push_back("CYCLES=" + std::to_string(JobState.JobCycles));
  out.push_back("$End Job");
  return out;
}

bool SAVEJOB(const std::string& jobName) {
  // Saved exactly as a case is: through the one writer of the user's files,
  // never over a job file another program or window wrote since this window
  // read or wrote it without asking.
  const std::string target = Trimmed(jobName);
  bool written = false;
  if (!target.empty() && MayWriteOver(target, "job")) written = WriteUserFile(target, JobFileLines(jobName));
  if (!written) {
    WARN(WithWriteFailure("Error saving job file " + target));
    return false;
  }
  NoteFileOnDisk(target);
  return true;
}

namespace {

// The last job read ended by a Stop of the user (set on the window's thread).
bool JobReadStopped = false;

class QuietLog final : public CaseLog {
 public:
  void line(std::string_view) override {}
};

// The case document as it stands before a job is read. The job's steps load
// their cases into the document; a job refused puts the document back: its
// lines, written as they stand, are read again (in a folder of its own, gone
// afterwards) and the names, marks and current folder are those of before.
class KeptCase {
 public:
  KeptCase()
      : input_(InputFileName), folder_(CaseFileFolder), date_(CaseFileDate), cut_(CaseReadCut),
        loaded_(CaseLoaded), changed_(CaseChanged), edited_(ReactionsEdited) {
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec);
    std::string name = (std::filesystem::temp_directory_path(ec) / "solvarion-job-XXXXXX").string();
    if (!ec && ::mkdtemp(name.data())) scratch_ = name;
    lines_ = CaseFileLines(scratch_.empty() ? std::string() : scratch_);
  }
  ~KeptCase() {
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }
  KeptCase(const KeptCase&) = delete;
  KeptCase& operator=(const KeptCase&) = delete;

  void restore() {
    if (!scratch_.empty()) {
      const std::string file = scratch_ + "/case.slc";
      {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines_) out << l << '\n';
      }
      ScopedCaseLog quiet(std::make_shared<QuietLog>());
      LOADCASE(file, false);
    }
    InputFileName = input_;
    CaseFileFolder = folder_;
    CaseFileDate = date_;
    CaseReadCut = cut_;
    CaseLoaded = loaded_;
    CaseChanged = changed_;
    ReactionsEdited = edited_;
    std::error_code ec;
    if (!cwd_.empty()) std::filesystem::current_path(cwd_, ec);
  }

 private:
  std::string input_, folder_, date_, cut_;
  bool loaded_, changed_, edited_;
  std::filesystem::path cwd_;
  std::string scratch_;
  std::vector<std::string> lines_;
};

}  // namespace

bool JobReadWasStopped() { return JobReadStopped; }

bool LOADJOB(const std::string& jobName, bool report, StepChecksAhead* ahead) {
  JobReadStopped = false;
  std::vector<std::string> lines;
  int problem = 0;
  std::string tooLong;
  if (!ReadAllLines(Trimmed(jobName), lines, &problem, &tooLong)) {
    if (report && problem != 0) WARN("Can't open jobfile \"" + Trimmed(jobName) + "\"\r" + FileErrorText(problem, "a job file"));
    if (report && problem == 0) WARN("Error loading jobfile \"" + Trimmed(jobName) + "\"\r" + tooLong);
    return false;
  }
  // A file read only in part never becomes the job: its steps would run (or
  // be saved) as the whole job. The job before stays until one is read whole.
  const JobStateRecord stateBefore = JobState;
  const JobStepsRecord stepsBefore = JobSteps;
  KeptCase caseBefore;
  JobState.JobChanged = false;
  JobState.StepCount = 0;
  JobState.RefPlotCommandCount = 0;
  JobState.JobCycles = 1;
  JobReader reader(Trimmed(jobName), report, std::move(lines), ahead);
  const ReadEnd end = reader.read();
  JobReadStopped = reader.stopped();
  if (end != ReadEnd::Ok) {
    JobState = stateBefore;
    JobSteps = stepsBefore;
    caseBefore.restore();
  }
  if (end == ReadEnd::Failed && report) WARN("Error loading jobfile \"" + Trimmed(jobName) + "\"" + reader.where());
  // The file as read: a save asks before it writes over what another wrote since.
  if (end == ReadEnd::Ok) NoteFileOnDisk(Trimmed(jobName));
  CaseWindow().showParameters();
  return end == ReadEnd::Ok;
}

}  // namespace solvarion
