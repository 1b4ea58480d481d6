// The files of a job run: their names, their writes, and the outputs of an
// earlier run of the job, set aside at the job's start and put back or
// dropped at its end. Called by the rooms of the job run beside it
// (job_run.cpp, job_copy.cpp, job_results.cpp, job_output_guard.cpp).
#include "case/jobs/job_outputs.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <unordered_set>

#include <signal.h>
#include <unistd.h>

#include "case/case_document.h"
#include "case/jobs/job_output_drop.h"
#include "case/jobs/job_run.h"
#include "engine/base/channels.h"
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

// What a second signal tells of the files set aside: put back by the job's
// next run while this one runs, removed once it has ended.
std::string PutBackNote, DropNote;

void SetAsideNotes() {
  SetEndingNote(nullptr);
  const std::string hidden = "\".<name>." + std::to_string(::getpid()) + ".old\"";
  PutBackNote = "The earlier files of the job, set aside as " + hidden + ", are put back by the job's next run";
  DropNote = "The earlier files of the job, set aside as " + hidden + ", are being removed (else by the job's next run)";
}

std::vector<std::string> JobOutputNames() {
  std::vector<std::string> names{JobFile(".res"), JobFile(".tbl"), JobFile(".rej")};
  for (int run = 1; run <= JobRun.JobRunTotal; ++run)
    for (const char* extension : {".res", ".tbl", ".sav"}) names.push_back(JobRunFile(run, extension));
  return names;
}

std::string HiddenName(const std::string& name, long pid = ::getpid()) {
  const std::filesystem::path path(name);
  return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(pid) + ".old")).string();
}

// The note beside the job, made before the set-aside files of process PID
// are removed: they are to go, the job's new outputs stand.
std::string DropMark(long pid) {
  const std::filesystem::path base(JobRun.JobRunBase);
  return (base.parent_path() / ("." + base.filename().string() + "." + std::to_string(pid) + ".drop")).string();
}

// The process PID whose number a hidden name carries is gone.
bool ProcessGone(long pid) { return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The outputs of this job that a process no longer alive set aside and left
// (a second signal, a kill): those of a run that had ended and was dropping
// them (its note says so) are dropped; those of a run cut short are put back
// in place of what it wrote, so the job's outputs are again those of the
// run before it. One line tells which.
void TakeOverLeftOutputs() {
  namespace fs = std::filesystem;
  std::unordered_set<std::string> own;
  for (const std::string& name : JobOutputNames()) own.insert(fs::path(name).filename().string());
  const std::string folder = fs::path(JobRun.JobRunBase).parent_path().string();
  const std::string job = fs::path(JobRun.JobRunBase).filename().string();
  // By process: the name each hidden file was set aside from.
  std::map<long, std::vector<SetAside>> left;
  std::vector<long> marked;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const bool old = file.ends_with(".old"), drop = file.ends_with(".drop");
    if (file.size() < 2 || file[0] != '.' || (!old && !drop)) continue;
    const std::string stem = file.substr(1, file.size() - (old ? 4 : 5) - 1);
    const auto dot = stem.find_last_of('.');
    if (dot == std::string::npos || dot + 1 == stem.size() || dot + 10 < stem.size() ||
        stem.find_first_not_of("0123456789", dot + 1) != std::string::npos)
      continue;
    const long pid = std::stol(stem.substr(dot + 1));
    const std::string name = stem.substr(0, dot);
    if (!ProcessGone(pid)) continue;
    if (drop && name == job) marked.push_back(pid);
    if (old && own.count(name) != 0)
      left[pid].push_back({(fs::path(folder) / name).string(), (fs::path(folder) / file).string()});
  }
  for (long pid : marked)
    if (left.count(pid) == 0) ::unlink(DropMark(pid).c_str());
  for (auto& [pid, files] : left) {
    const std::string mark = DropMark(pid);
    const std::string said = "Files of an earlier run of the job left by process " + std::to_string(pid) + ": ";
    if (fs::exists(mark, ec)) {
      std::vector<std::string> hidden;
      for (const SetAside& file : files) hidden.push_back(file.hidden);
      DropInTheBackground(hidden, mark);
      LogLine(said + std::to_string(files.size()) + " dropped (that run had ended)");
      continue;
    }
    int back = 0;
    for (const SetAside& file : files) {
      fs::rename(file.hidden, file.name, ec);
      back += ec ? 0 : 1;
    }
    LogLine(said + std::to_string(back) + " of " + std::to_string(files.size()) +
            " put back (that run had not ended)");
  }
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
  SetEndingNote(nullptr);
}

// The removal is left to a detached process: neither a stop nor the
// program's end waits for it. The note made first tells a later run that
// finds some of them left (the removal killed) that they are to go.
void DropEarlierOutputs() {
  if (EarlierOutputs.empty()) return;
  std::vector<std::string> hidden;
  hidden.reserve(EarlierOutputs.size());
  for (const SetAside& file : EarlierOutputs) hidden.push_back(file.hidden);
  EarlierOutputs.clear();
  const std::string mark = DropMark(::getpid());
  SetEndingNote(DropNote.c_str());
  WriteFreshFile(mark, {"Set-aside outputs of the job to remove"});
  DropInTheBackground(hidden, mark);
  SetEndingNote(nullptr);
}

// False (after the reason, with every file put back) when one cannot be
// set aside.
bool SetAsideEarlierOutputs() {
  namespace fs = std::filesystem;
  EarlierOutputs.clear();
  // A job of this process set aside files under the same names.
  AwaitBackgroundDrop();
  TakeOverLeftOutputs();
  SetAsideNotes();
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
    if (EarlierOutputs.size() == 1) SetEndingNote(PutBackNote.c_str());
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
