// The guard of a job run's output names: the job's own files never replace
// a file it reads, a step case's results or a case beside the job, nor a
// file under their names that the job did not write. BeginJobRun asks it
// before the job writes anything.
#include "case/jobs/job_output_guard.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "case/jobs/job_outputs.h"
#include "case/jobs/job_run.h"
#include "case/run_copy_mark.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/output_lock.h"
#include "engine/base/text_routines.h"

namespace solvarion {

namespace {

// The job's own outputs that a file named NAME (no folder) could be: the
// job's report, table, result table and lock, and, for a name of a run's
// file ("<job>_<run>.<ext>" or its lock ".<job>_<run>.lock"), that run's
// copy, report, table, save file and lock.
std::vector<std::string> OutputsNamedLike(const std::string& name) {
  namespace fs = std::filesystem;
  std::vector<std::string> outputs{JobFile(".res"), JobFile(".tbl"), JobFile(".rej"), OutputLockPath(JobRun.JobRunBase)};
  const std::string jobName = fs::path(JobRun.JobRunBase).filename().string();
  for (const std::string& stem : {jobName + "_", "." + jobName + "_"}) {
    const auto dot = name.find_last_of('.');
    if (name.rfind(stem, 0) != 0 || dot == std::string::npos || dot <= stem.size()) continue;
    const std::string digits = name.substr(stem.size(), dot - stem.size());
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int run = std::stoi(digits);
    if (run < 1 || run > JobRun.JobRunTotal) continue;
    for (const char* extension : {".tmp", ".res", ".tbl", ".sav"}) outputs.push_back(JobRunFile(run, extension));
    outputs.push_back(OutputLockPath(JobRunFile(run, "")));
  }
  return outputs;
}

// The files the job reads: the job file and its step cases, each once (a
// job of many steps names a few cases many times).
std::vector<std::string> JobInputs(const std::string& jobName) {
  std::vector<std::string> inputs{jobName};
  std::unordered_set<std::string> seen{jobName};
  for (int s = 1; s <= JobState.StepCount; ++s)
    if (std::string step = Trim(JobSteps.StepCaseFiles(s)); seen.insert(step).second) inputs.push_back(std::move(step));
  return inputs;
}

// Files by their names, each found at once as NamesSameFile finds one: by
// its path made whole, or by the file it leads to (a link, another spelling
// of its folder). A name of none gives 0.
class FileSet {
 public:
  void add(const std::string& path, int value) {
    names_.emplace(Whole(path), value);
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0) files_.emplace(std::make_pair(st.st_dev, st.st_ino), value);
  }
  int find(const std::string& path) const {
    if (const auto it = names_.find(Whole(path)); it != names_.end()) return it->second;
    if (files_.empty()) return 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    const auto it = files_.find(std::make_pair(st.st_dev, st.st_ino));
    return it == files_.end() ? 0 : it->second;
  }

 private:
  static std::string Whole(const std::string& path) {
    std::error_code ec;
    const auto whole = std::filesystem::absolute(path, ec).lexically_normal();
    return ec ? path : whole.string();
  }
  std::unordered_map<std::string, int> names_;
  std::map<std::pair<dev_t, ino_t>, int> files_;
};

}  // namespace

// The file the job reads (the job file, a step case) that one of its own
// outputs would replace: the job's report, table, result table or lock, or
// a run's copy, report, table, save file or lock; blank when there is none.
// A name is taken as given and as the file it leads to (a link named
// otherwise may lead to a run's copy).
std::string InputUnderAnOutput(const std::string& jobName) {
  namespace fs = std::filesystem;
  for (const std::string& input : JobInputs(jobName)) {
    if (StopRequest) return {};
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(input, ec);
    std::vector<std::string> names{fs::path(input).filename().string()};
    if (!ec) names.push_back(resolved.filename().string());
    for (const std::string& name : names)
      for (const std::string& output : OutputsNamedLike(name))
        if (NamesSameFile(output, input) || (!ec && NamesSameFile(output, resolved.string()))) return input;
  }
  return {};
}

namespace {

// Whether the runner would read PATH as a case or job: a name the program
// gives cases and jobs (".slc", ".dat", ".slj" in any letter case, or none)
// whatever it holds, or any other name whose text begins with a section
// ("$IDENTIFICATION", "$Solvarion Job"), as every case and job does; a log
// the user sends the runner's messages to ("run.err") is none.
bool ReadAsACase(const std::string& path) {
  const std::string extension = path.substr(static_cast<std::size_t>(CaseBaseLengthOf(path)));
  std::string lower = extension;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.empty() || lower == ".slc" || lower == ".dat" || lower == ".slj") return true;
  std::ifstream in(path, std::ios::binary);
  char c = 0;
  while (in.get(c) && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
  }
  return in && c == '$';
}

// The files beside the job that the runner would read as a case, by the
// stem it names their results by (ResultsBase): whatever their extension
// and its letter case ("run_2.SLC", "run_2.v1", "run_2"), except the job
// file itself and the job's own outputs and run copies (an earlier run of
// the job does not block the next). Sorted names, so the message names the
// same one each time.
std::map<std::string, std::vector<std::string>> CasesBesideTheJob(const std::string& job) {
  namespace fs = std::filesystem;
  std::vector<std::string> own{job};
  for (const char* extension : {".res", ".tbl", ".rej"}) own.push_back(JobFile(extension));
  for (int run = 1; run <= JobRun.JobRunTotal; ++run)
    for (const char* extension : {".res", ".tbl", ".sav", ".tmp"}) own.push_back(JobRunFile(run, extension));
  std::sort(own.begin(), own.end());
  const std::string folder = CaseFolder(JobRun.JobRunBase);
  std::map<std::string, std::vector<std::string>> cases;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (StopRequest) return {};
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || fileError) continue;
    const std::string path = folder + it->path().filename().string();
    if (std::binary_search(own.begin(), own.end(), path) || NamesSameFile(path, job) || !ReadAsACase(path)) continue;
    cases[ResultsBase(path)].push_back(path);
  }
  for (auto& [stem, names] : cases) std::sort(names.begin(), names.end());
  return cases;
}

}  // namespace

// The job's report, graphics table, result table or lock that is a result
// of a step case's own runs (its report, graphics table or lock), as the
// message naming both; blank when there is none. Linear in the runs and in
// the step cases: a job of thousands of steps is judged in moments, and a
// stop asked for meanwhile ends the judgement (blank, the caller looks).
std::string OutputOfAStepCase(const std::string& job) {
  const std::pair<const char*, const char*> words[] = {{"REPORT", "report"}, {"PLOT TABLE", "graphics table"},
                                                       {"LOCK", "lock"}};
  std::vector<std::string> steps = JobInputs(job);
  steps.erase(steps.begin());  // the step cases alone, each once
  for (const std::string& step : steps) {
    if (StopRequest) return {};
    for (const std::string& output : {JobFile(".res"), JobFile(".tbl"), JobFile(".rej"), OutputLockPath(JobRun.JobRunBase)}) {
      const std::string word = RunOutputNamed(output, step);
      for (const auto& [named, said] : words)
        if (word == named)
          return "The job's file " + output + " is the " + said + " of its step case " + step +
                 ": the job and the case would write over each other's results (name the job otherwise)";
    }
  }
  // A run's copy, report, graphics table and save file (JOB_n.tmp, .res,
  // .tbl, .sav) must not replace a step case's own results, nor the files
  // of a case or job named JOB_n beside the job. A step copied in the job
  // list is named JOB_n.slc by the window itself: that case is the job's
  // own, and run n's files are its results.
  const std::pair<const char*, const char*> own[] = {{".res", "report"}, {".tbl", "graphics table"},
                                                      {".sav", "save file"}, {".tmp", "run copy"}};
  // The step cases' results by name (the value: the step case's place in
  // STEPS, plus one), and the step cases themselves.
  std::array<FileSet, 4> results;
  FileSet cases;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (StopRequest) return {};
    const int value = static_cast<int>(k) + 1;
    for (std::size_t e = 0; e < 4; ++e) results[e].add(ResultsBase(steps[k]) + own[e].first, value);
    cases.add(CaseFilePath(steps[k]), value);
  }
  const auto beside = CasesBesideTheJob(job);
  for (int run = 1; run <= JobRun.JobRunTotal; ++run) {
    if (StopRequest) return {};
    // The step case run RUN runs, when it is the job's copied step JOB_run.slc.
    const int ownCopied = cases.find(JobRunFile(run, ".slc"));
    const std::string runStep = Trim(JobSteps.StepCaseFiles((run - 1) % JobState.StepCount + 1));
    for (std::size_t e = 0; e < 4; ++e) {
      const std::string output = JobRunFile(run, own[e].first);
      const int found = results[e].find(output);
      if (found == 0) continue;
      const std::string& step = steps[static_cast<std::size_t>(found - 1)];
      if (ownCopied != 0 && NamesSameFile(CaseFilePath(runStep), CaseFilePath(step)) &&
          NamesSameFile(CaseFilePath(step), JobRunFile(run, ".slc")))
        continue;
      return "The job's run file " + output + " is the " + own[e].second + " of its step case " + step +
             ": the job and the case would write over each other's results (name the job otherwise)";
    }
    if (const auto found = beside.find(JobRunFile(run, "")); found != beside.end())
      for (const std::string& neighbour : found->second)
        if (cases.find(neighbour) == 0)
          return "The job's run files " + JobRunFile(run, ".res") + ", .tbl and .sav are the results of " +
                 (IsJobFile(neighbour) ? "the job " : "the case ") + neighbour +
                 ": the job would write over them (name the job otherwise)";
  }
  // The job's own report and graphics table are those of a case whose
  // results are named as the job's.
  if (const auto found = beside.find(JobRun.JobRunBase); found != beside.end())
    return "The job's files " + JobFile(".res") + " and .tbl are the results of " +
           (IsJobFile(found->second.front()) ? "the job " : "the case ") + found->second.front() +
           ": the job would write over them (name the job otherwise)";
  return {};
}

namespace {

// The file name of PATH.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Whether there is nothing at NAME a write could lose, or only what the job
// wrote there: a file (or what a link there leads to) whose first LINES
// lines OURS finds the job's head.
bool OwnedByTheJob(const std::string& name, int lines, const std::function<bool(const std::vector<std::string>&)>& ours) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status there = fs::symlink_status(name, ec);
  if (!fs::is_regular_file(there) && !fs::is_symlink(there)) return true;
  if (fs::file_size(name, ec) == 0 && !ec) return true;
  const std::vector<std::string> head = HeadLines(name, lines);
  return static_cast<int>(head.size()) == lines && ours(head);
}

// Whether the head LINE of one of the job's own files (its report, table or
// result table) is the one the job writes: START and the job's folder and
// name (the job file's name: a job moved or copied with its folder keeps
// its files).
bool JobHead(const std::string& line, const std::string& start) {
  return line.rfind(start, 0) == 0 && NameOf(line.substr(start.size())) == NameOf(JobRun.JobRunBase) &&
         line.size() > start.size();
}

// Whether PATH, the case file named at its fixed place in the head of a
// run's report, table or save file (never in the identification a case
// chooses), is the job's copy for run RUN: the copy itself, or a copy of
// the same name elsewhere (the job moved or copied with its folder) that
// is gone or was a copy the program wrote. A case of the user's under the
// copy's name elsewhere is not.
bool RunOfTheCopy(const std::string& path, int run) {
  const std::string copy = JobCopyName(run);
  if (!std::filesystem::path(path).is_absolute() || NameOf(path) != NameOf(copy)) return false;
  if (NamesSameFile(path, copy)) return true;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  const std::vector<std::string> head = HeadLines(path, 1);
  return !head.empty() && IsRunCopyMark(head.front());
}

}  // namespace

// The first file under a name the job writes that the job did not write
// (by its own mark, never by a text a case or a user chose); blank when
// there is none. A stop asked for meanwhile ends the look (blank; the
// caller looks).
std::string ForeignOutput() {
  // The length of a run's date in a head line (" 16-DEC-2026 12:24").
  constexpr std::size_t DateLength = 18;
  if (!OwnedByTheJob(JobFile(".res"), 1, [](const auto& h) { return JobHead(h[0], "# Solvarion job "); }))
    return JobFile(".res");
  if (!OwnedByTheJob(JobFile(".tbl"), 1, [](const auto& h) { return JobHead(h[0], "# Solvarion job "); }))
    return JobFile(".tbl");
  if (!OwnedByTheJob(JobFile(".rej"), 1,
                     [](const auto& h) { return JobHead(h[0], "# Sequential Analysis - Solvarion Job: "); }))
    return JobFile(".rej");
  for (int run = 1; run <= JobRun.JobRunTotal; ++run) {
    if (StopRequest) return {};
    // The copy: a copy the program wrote for a run, by its first line (the
    // job's mark, or Analyze's of a step the job list copied as JOB_n.slc).
    if (!RunCopyReplaceable(JobCopyName(run))) return JobCopyName(run);
    // The report: " INPUT DATA FILE: " and the copy, its second line.
    if (!OwnedByTheJob(JobRunFile(run, ".res"), 2, [run](const auto& h) {
          const std::string start = " INPUT DATA FILE: ";
          return h[1].rfind(start, 0) == 0 && RunOfTheCopy(h[1].substr(start.size()), run);
        }))
      return JobRunFile(run, ".res");
    // The save file: "*** ", the copy and the run's date, its second line.
    if (!OwnedByTheJob(JobRunFile(run, ".sav"), 2, [run](const auto& h) {
          return h[0] == "*** SOLVARION SAVE FILE FOR MANUAL RESTART" && h[1].rfind("*** ", 0) == 0 &&
                 h[1].size() > 4 + DateLength && RunOfTheCopy(h[1].substr(4, h[1].size() - 4 - DateLength), run);
        }))
      return JobRunFile(run, ".sav");
    // The graphics table: "#", the run's date, a blank and the copy's
    // folder and name, its first line.
    if (!OwnedByTheJob(JobRunFile(run, ".tbl"), 1, [run](const auto& h) {
          return h[0].rfind('#', 0) == 0 && h[0].size() > 2 + DateLength && h[0][1 + DateLength] == ' ' &&
                 RunOfTheCopy(h[0].substr(2 + DateLength) + ".tmp", run);
        }))
      return JobRunFile(run, ".tbl");
  }
  return {};
}

}  // namespace solvarion
