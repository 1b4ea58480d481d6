// The files of a job run: their names, their writes, and the outputs of an
// earlier run of the job, set aside at the job's start and put back or
// dropped at its end. Called by the rooms of the job run beside it
// (job_run.cpp, job_copy.cpp, job_results.cpp, job_output_guard.cpp).
#include "case/jobs/job_outputs.h"

#include <filesystem>

#include <unistd.h>

#include "case/jobs/job_run.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion {

std::string JobFile(const char* extension) { return JobRun.JobRunBase + extension; }

std::string JobRunFile(int run, const char* extension) {
  return JobRun.JobRunBase + "_" + std::to_string(run) + extension;
}

std::string JobCopyName(int run) { return JobRunFile(run, ".tmp"); }

namespace {

// The outputs of an earlier run of the job (its report, table, result
// table, and every run's report, graphics table and save file), set aside
// under a hidden name at the job's start: a run of this job that writes
// none of them must not pass an old one off as its own, and a job that
// fails puts every one of them back as it was (the job's outputs are
// replaced together, or not at all). Renames only: they need no room on a
// full disk nor under a size limit.
struct SetAside {
  std::string name, hidden;
};
std::vector<SetAside> EarlierOutputs;

std::vector<std::string> JobOutputNames() {
  std::vector<std::string> names{JobFile(".res"), JobFile(".tbl"), JobFile(".rej")};
  for (int run = 1; run <= JobRun.JobRunTotal; ++run)
    for (const char* extension : {".res", ".tbl", ".sav"}) names.push_back(JobRunFile(run, extension));
  return names;
}

std::string HiddenName(const std::string& name) {
  const std::filesystem::path path(name);
  return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".old")).string();
}

}  // namespace

// Puts back what was set aside, in place of what this job wrote. The names
// put back are added to PUTBACK.
void PutBackEarlierOutputs(std::vector<std::string>* putBack) {
  namespace fs = std::filesystem;
  for (const std::string& name : JobOutputNames()) {
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(name, ec);
    if (fs::is_regular_file(there) || fs::is_symlink(there)) fs::remove(name, ec);
  }
  for (const SetAside& file : EarlierOutputs) {
    std::error_code ec;
    fs::rename(file.hidden, file.name, ec);
    if (ec) WARN("The file " + file.name + " of an earlier run of the job could not be put back\r" + ec.message() +
                 "\rIt is kept as " + file.hidden);
    else if (putBack) putBack->push_back(file.name);
  }
  EarlierOutputs.clear();
}

void DropEarlierOutputs() {
  for (const SetAside& file : EarlierOutputs) ::unlink(file.hidden.c_str());
  EarlierOutputs.clear();
}

// False (after the reason, with every file put back) when one cannot be
// set aside.
bool SetAsideEarlierOutputs() {
  namespace fs = std::filesystem;
  EarlierOutputs.clear();
  for (const std::string& name : JobOutputNames()) {
    // A stop meanwhile: every file goes back, and the job does not begin.
    if (StopRequest) {
      PutBackEarlierOutputs();
      return false;
    }
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(name, ec);
    if (!fs::is_regular_file(there) && !fs::is_symlink(there)) continue;
    const std::string hidden = HiddenName(name);
    fs::rename(name, hidden, ec);
    if (ec) {
      WARN("The file " + name + " of an earlier run of the job cannot be set aside\r" + ec.message() +
           "\rThis run is refused");
      PutBackEarlierOutputs();
      return false;
    }
    EarlierOutputs.push_back({name, hidden});
  }
  return true;
}

// A file of the running job not written: told at once, and kept for the
// job report (standard error may be gone by the time it is read).
void TellWriteFailure(const std::string& message) {
  const std::string text = WithWriteFailure(message);
  WARN(text);
  if (JobRun.FailureText.empty()) JobRun.FailureText = text;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool append) {
  return append ? AppendLines(path, lines) : WriteFreshFile(path, lines);
}

}  // namespace solvarion
