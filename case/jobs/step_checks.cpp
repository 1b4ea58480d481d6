// The three step checks against the job's reference lists, and the check of
// every step before a job runs.
#include "case/jobs/step_checks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "case/line_rewrite.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "engine/input/translation.h"
#include "engine/reports/ssd.h"

namespace solvarion {

namespace {

std::string Entry(const Array1<std::string>& list, int i) {
  if (!list.allocated() || i < list.lbound() || i > list.ubound()) return {};
  return list(i);
}

// Room for entries LO..N, keeping what LIST holds.
void Room(Array1<std::string>& list, int lo, int n) {
  if (list.allocated() && list.lbound() == lo && list.ubound() >= n) return;
  std::vector<std::string> old;
  int oldLo = lo;
  if (list.allocated()) {
    old = list.vec();
    oldLo = list.lbound();
  }
  list.allocate(lo, n);
  for (std::size_t k = 0; k < old.size(); ++k) {
    const int i = oldLo + static_cast<int>(k);
    if (i >= lo && i <= n) list(i) = old[k];
  }
}

// An entry as the check compares it: without its trailing blanks.
std::string Whole(const std::string& entry) { return Trim(entry); }

// A plot expression or command as the check compares it: without its
// comment (a note of the step's own, which draws nothing).
std::string Expression(const std::string& entry) {
  const std::string e = Trim(entry);
  if (e.empty() || e[0] == '!') return e;
  return Trim(WithoutComment(e));
}

// The check of list L (count N, entries from 1; LO its lower bound) against
// the reference R (count M), entries compared as SAME gives them. A fix
// replaces only the entries that differ; where they are compared without
// their comments, an entry replaced keeps its own comment, as an edited line
// does.
bool Conform(Array1<std::string>& L, int& n, int lo, const Array1<std::string>& R, int m, bool fix,
             std::string (*same)(const std::string&) = Whole) {
  if (n != m) {
    if (!fix) return false;
    Room(L, lo, m);
    // Entries that stay (as many as both have) are compared below.
    for (int i = n + 1; i <= m; ++i) L(i) = Entry(R, i);
    n = m;
  }
  for (int i = 1; i <= n; ++i) {
    if (same(Entry(L, i)) == same(Entry(R, i))) continue;
    if (!fix) return false;
    Room(L, lo, n);
    const std::string own = Entry(L, i), ref = Entry(R, i);
    L(i) = same == Expression ? KeptRewrite(own, WithoutComment(own), WithoutComment(ref)) : ref;
  }
  return true;
}

// The first entry of L (count N) that differs from the reference R (count
// M), for telling which line is in question.
std::string FirstDifference(const Array1<std::string>& L, int n, const Array1<std::string>& R, int m,
                            std::string (*same)(const std::string&) = Whole) {
  for (int i = 1; i <= std::max(n, m); ++i) {
    const std::string own = i <= n ? Trim(Entry(L, i)) : std::string();
    const std::string ref = i <= m ? Trim(Entry(R, i)) : std::string();
    if (i <= n && i <= m && same(own) == same(ref)) continue;
    if (i > n) return "(missing) " + ref;
    return own;
  }
  return {};
}

std::string PlotExpressionDifference() {
  return FirstDifference(PlotExpressionList, PlotExpressionCount, JobSteps.RefPlotExpressions,
                         JobState.RefPlotExpressionCount, Expression);
}

std::string PlotCommandDifference() {
  return FirstDifference(PlotCommandList, RunParameters.PlotCommandCount, JobSteps.RefPlotCommands,
                         JobState.RefPlotCommandCount, Expression);
}

void Take(Array1<std::string>& ref, int& refCount, const Array1<std::string>& list, int count) {
  refCount = std::max(count, 0);
  ref.allocate(1, refCount);
  for (int i = 1; i <= refCount; ++i) ref(i) = Entry(list, i);
}

std::string NameAndExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CHECK_RNA(bool fix) {
  return Conform(SpeciesNames, RunParameters.SpeciesCount, 0, JobSteps.RefSpecies, JobState.RefSpeciesCount, fix);
}

bool CHECK_PE(bool fix) {
  return Conform(PlotExpressionList, PlotExpressionCount, 1, JobSteps.RefPlotExpressions,
                 JobState.RefPlotExpressionCount, fix, Expression);
}

bool CHECK_PLOTS(bool fix) {
  return Conform(PlotCommandList, RunParameters.PlotCommandCount, 1, JobSteps.RefPlotCommands,
                 JobState.RefPlotCommandCount, fix, Expression);
}

void TakeReferenceSpecies() {
  Take(JobSteps.RefSpecies, JobState.RefSpeciesCount, SpeciesNames, RunParameters.SpeciesCount);
}

void TakeReferencePlotExpressions() {
  Take(JobSteps.RefPlotExpressions, JobState.RefPlotExpressionCount, PlotExpressionList, PlotExpressionCount);
}

void TakeReferencePlotCommands() {
  Take(JobSteps.RefPlotCommands, JobState.RefPlotCommandCount, PlotCommandList, RunParameters.PlotCommandCount);
}

namespace {

// Passes the reader's log lines on and keeps the first that tells an error.
class ReaderLines final : public CaseLog {
 public:
  explicit ReaderLines(CaseLog& next) : next_(next) {}
  void line(std::string_view text) override {
    std::string lower(text);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (firstError.empty() && lower.find("error") != std::string::npos) firstError = Trim(std::string(text));
    next_.line(text);
  }
  std::string firstError;

 private:
  CaseLog& next_;
};

}  // namespace

namespace {

// The checks that read side by side: each reader is a process of its own.
constexpr std::size_t ChecksAtOnce = 3;

}  // namespace

void StepChecksAhead::start(const std::string& path) {
  if (std::find(waiting_.begin(), waiting_.end(), path) != waiting_.end()) return;
  waiting_.push_back(path);
  startMore();
}

void StepChecksAhead::startMore() {
  for (; started_.size() < ChecksAtOnce && next_ < waiting_.size(); ++next_)
    started_.emplace(waiting_[next_], std::make_unique<CaseFileCheck>(waiting_[next_], true));
}

CaseRefusal StepChecksAhead::verdict(const std::string& path) {
  const auto it = started_.find(path);
  if (it == started_.end()) return CheckCaseFile(path);
  const std::unique_ptr<CaseFileCheck> check = std::move(it->second);
  started_.erase(it);
  startMore();
  return check->verdict();
}

bool JOB_CHECK(bool tellReaderError, StepChecksAhead* ahead) {
  // The case files the run's reader has taken: a job whose steps come back
  // to the same cases (a cycle of two) has each read by it once.
  std::unordered_set<std::string> taken;
  // The case files found good as they stand (no correction written): a
  // later step of the same file is the same case, judged the same against
  // step 1's lists, and is not read again (a job of hundreds of steps of two
  // cases reads two).
  std::unordered_set<std::string> passed;
  for (int k = 1; k <= JobState.StepCount; ++k) {
    // A Stop given during the check ends it: no job, and no step blamed.
    if (StopRequest) return false;
    const std::string path = Trim(JobSteps.StepCaseFiles(k));
    if (k > 1 && passed.count(path)) continue;
    JobWindow().caseNamed(path);
    // The reader's lines still reach the log; the first error among them
    // goes into the message too.
    auto seen = std::make_shared<ReaderLines>(CaseLogSink());
    bool loaded = false;
    {
      ScopedCaseLog through(seen);
      loaded = LOADCASE(path, false);
    }
    // A read stopped by the user (the window's Stop, the runner's signal)
    // ends the check as a stop: no step is blamed.
    if (!loaded && (CaseReadWasStopped() || RunStopRequested())) return false;
    if (!loaded) {
      // The step's case and what its reader found: its first input error
      // (the line named in it), or the message and the line it concerns.
      std::string why = tellReaderError ? seen->firstError : std::string();
      if (why.empty() && tellReaderError) {
        why = Trim(ErrorText);
        std::replace(why.begin(), why.end(), '&', '\r');  // "&" breaks an engine message into lines
        if (!why.empty() && !Trim(ErrorLine).empty()) why += "\r" + Trim(ErrorLine);
      }
      WARN("Error loading job step #" + std::to_string(k) + ": " + path + (why.empty() ? "" : "\r" + why) +
           "\rCheck it");
      return false;
    }
    // What Analyze refuses of a case, no step runs either; its hint comes
    // first (a pasted table with no type is a record the run's reader
    // cannot place).
    if (const std::string refusal = CaseRunRefusal(); !refusal.empty()) {
      WARN("Job step #" + std::to_string(k) + " (" + NameAndExtension(path) + "): " + refusal);
      return false;
    }
    // A step's case is judged as the run's reader judges it: the window's
    // reader takes values the run refuses.
    CaseRefusal refusal = taken.count(path) ? CaseRefusal{} : ahead ? ahead->verdict(path) : CheckCaseFile(path);
    // A step's data files hold times on the job's clock, which its case
    // alone does not run on: the step's run judges its readings where the
    // job puts it.
    if (refusal.message.rfind(DataTimeOutOfRange, 0) == 0) refusal = {};
    // A stop asked for meanwhile (one that ends the program ends the check
    // too) ends the job's check as a stop.
    if (StopRequest) return false;
    // A check the user cancelled refuses nothing: the job does not run.
    if (CheckCancelled(refusal)) {
      WARN("The check of job step #" + std::to_string(k) + " (" + path + ") was cancelled\rThe job does not run");
      return false;
    }
    if (refusal) {
      // The line named by its number in the file, as a case's reader names it.
      std::string said = refusal.text();
      if (const int number = RefusedLineNumber(path, refusal); number > 0)
        said = refusal.message + "\rline " + std::to_string(number) + ": " + refusal.line;
      WARN("The run refuses the case of job step #" + std::to_string(k) + " (" + path + ")\r" + said);
      return false;
    }
    taken.insert(path);
    if (k == 1) {
      TakeReferenceSpecies();
      TakeReferencePlotExpressions();
      TakeReferencePlotCommands();
      passed.insert(path);
      continue;
    }
    const std::string name = NameAndExtension(path);
    if (!CHECK_RNA(false)) {
      WARN("The list of species differs from the species in the first case\rIt must be corrected in the case file " +
           name + " to be accepted");
      return false;
    }
    bool corrected = false;
    struct Check {
      bool (*check)(bool);
      std::string (*difference)();
      const char* what;
    };
    for (const Check& c : {Check{CHECK_PE, PlotExpressionDifference, "plotexpressions"},
                           Check{CHECK_PLOTS, PlotCommandDifference, "plotcommands"}}) {
      auto check = c.check;
      const std::string what = c.what;
      if (check(false)) continue;
      // Yes rewrites the user's case file: the window asks, headless says No.
      if (!JobWindow().correctStepCase(
              "The " + what + " differ from those in the first case\rShall I correct the case file " + name, path,
              c.difference())) {
        WARN("The case must be repaired");
        return false;
      }
      check(true);
      corrected = true;
      CaseWindow().showParameters();
    }
    if (corrected && !SAVECASE(path)) {
      WARN(WithWriteFailure("Error saving Solvarion Case " + path));
      return false;
    }
    // A case written anew is judged anew where a later step names it.
    if (corrected) taken.erase(path);
    else passed.insert(path);
  }
  return true;
}

}  // namespace solvarion
