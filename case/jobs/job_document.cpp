// The job in memory and the rules that keep its start times, durations and
// list rows consistent.
#include "case/jobs/job_document.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/stop_latch.h"

namespace solvarion {

// The two records belong together: StepCapacity here tells how long the arrays in JobSteps are, so
// LOADJOB saves and puts back both, and ClearJob resets both.
JobStateRecord JobState;
JobStepsRecord JobSteps;

namespace {

std::shared_ptr<JobWindowHooks>& HookSlot() {
  static std::shared_ptr<JobWindowHooks> hooks;
  return hooks;
}

// A real of the job list and the job file: ES14.7 without its blanks.
std::string Real(double v) {
  std::string s = FmtKeepingLetter("(ES14.7)", {v});
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Old entries keep their index, not just their order: 1..2 grown to 1..4 keeps entries 1 and 2 and
// gives 3 and 4 the fill value. Entries outside LO..N are dropped.
template <class T>
void Grow(Array1<T>& a, int lo, int n, const T& fill) {
  // Contents and lower bound are taken before allocate, since the fill loop then overwrites every
  // entry.
  std::vector<T> old;
  if (a.allocated()) old = a.vec();
  const int oldLo = a.allocated() ? a.lbound() : lo;
  a.allocate(lo, n);
  for (int i = lo; i <= n; ++i) a(i) = fill;
  for (std::size_t k = 0; k < old.size(); ++k) {
    const int i = oldLo + static_cast<int>(k);
    if (i >= lo && i <= n) a(i) = old[k];
  }
}

}  // namespace

void SetJobWindowHooks(std::shared_ptr<JobWindowHooks> hooks) { HookSlot() = std::move(hooks); }

bool JobWindowHooks::correctStepCase(const std::string& question, const std::string& path, const std::string& line) {
  WARN(question + "\rNot answered without a window: No, the case file is left as it is\rCase file: " + path +
       "\rLine: " + line);
  return false;
}

void JobWindowHooks::caseNamed(const std::string& path) { StepLatch(path); }

void StepLatch(const std::string& path) {
  static const char* const latch = std::getenv("SOLVARION_STEP_LATCH");
  if (!latch) return;
  static int named = 0;
  const std::string held = latch;
  // Split at the last colon, so the file name may itself hold colons.
  const auto colon = held.find_last_of(':');
  const std::string file = std::filesystem::path(path).filename().string();
  if (colon == std::string::npos || held.substr(0, colon) != file) return;
  // The count moves only for a matching name and runs on for the whole process, so at most one
  // naming is held. It is compared as text: "2" holds the second naming, "02" none.
  if (std::to_string(++named) != held.substr(colon + 1)) return;
  HoldUntilStop(held);
}

// The reference is good only while the same hooks stay set; SetJobWindowHooks may destroy the
// object behind it.
JobWindowHooks& JobWindow() {
  static JobWindowHooks none;
  auto& h = HookSlot();
  return h ? *h : none;
}

void ENSURE_JOBS(int n) {
  JobStateRecord& s = JobState;
  if (n <= s.StepCapacity) return;
  if (s.StepCapacity == 0) {
    // Created anew: old contents are dropped.
    JobSteps.StepStartTimes.release();
    JobSteps.StepDurations.release();
    JobSteps.StepCaseFiles.release();
    JobSteps.JobListRows.release();
  }
  Grow(JobSteps.StepStartTimes, 1, n, -1.0);
  Grow(JobSteps.StepDurations, 1, n, 0.0);
  Grow(JobSteps.StepCaseFiles, 1, n, std::string("-"));
  Grow(JobSteps.JobListRows, 0, n, std::string("-"));
  s.StepCapacity = n;
}

std::string JobListHeader() { return "Step\tT_start (sec)\tDuration (sec)\tCase file"; }

std::string JobListRow(int k) {
  std::string row = "  " + std::to_string(k) + "\t" + Real(JobSteps.StepStartTimes(k)) + "\t" +
                    Real(JobSteps.StepDurations(k)) + "\t" + Trim(JobSteps.StepCaseFiles(k));
  // The case file stands last in the row, so the cut shortens the path and spares the times.
  if (row.size() > 260) row.resize(260);
  return row;
}

void ChainStartTimes() {
  // The job starts where its first step's case starts (its TSTART, or the
  // job file's): a case run as a one-step job gives the case's own result.
  double t = JobState.StepCount >= 1 ? std::max(JobSteps.StepStartTimes(1), 0.0) : 0.0;
  // With a first start of 2 and durations 3 and 4, the steps start at 2 and 5. The -1 of a new
  // entry counts as 0.
  for (int k = 1; k <= JobState.StepCount; ++k) {
    if (JobSteps.StepStartTimes(k) != t) {
      JobSteps.StepStartTimes(k) = t;
      JobState.JobChanged = true;
    }
    JobSteps.JobListRows(k) = JobListRow(k);
    t += JobSteps.StepDurations(k);
  }
  // Without capacity the row array is not allocated, so there is no row 0 to set.
  if (JobState.StepCapacity > 0) JobSteps.JobListRows(0) = JobListHeader();
}

void UpdateStepDurations(const std::string& caseFile, double duration) {
  for (int k = 1; k <= JobState.StepCount; ++k) {
    // No stop at the first match, as several steps may run the same case file.
    if (Trim(JobSteps.StepCaseFiles(k)) != Trim(caseFile)) continue;
    if (JobSteps.StepDurations(k) != duration) JobState.JobChanged = true;
    JobSteps.StepDurations(k) = duration;
  }
  ChainStartTimes();
}

void InsertJobStep(int at, const std::string& caseFile, double duration) {
  const int n = JobState.StepCount + 1;
  at = std::clamp(at, 1, n);
  ENSURE_JOBS(n);
  JobState.StepCount = n;
  // Moved from the end down, so each entry is copied before it is overwritten. Start times stay
  // put: a step inserted at 1 takes over the job's start, and ChainStartTimes works out the rest.
  for (int k = n; k > at; --k) {
    JobSteps.StepCaseFiles(k) = JobSteps.StepCaseFiles(k - 1);
    JobSteps.StepDurations(k) = JobSteps.StepDurations(k - 1);
  }
  JobSteps.StepCaseFiles(at) = caseFile;
  JobSteps.StepDurations(at) = duration;
  JobState.JobChanged = true;
  ChainStartTimes();
}

void RemoveJobStep(int at) {
  if (at < 1 || at > JobState.StepCount) return;
  // Removing step 1 likewise leaves the job's start in place for the step that moves up.
  for (int k = at; k < JobState.StepCount; ++k) {
    JobSteps.StepCaseFiles(k) = JobSteps.StepCaseFiles(k + 1);
    JobSteps.StepDurations(k) = JobSteps.StepDurations(k + 1);
  }
  --JobState.StepCount;
  JobState.JobChanged = true;
  ChainStartTimes();
}

void ClearJob() {
  JobSteps = JobStepsRecord{};
  JobState = JobStateRecord{};
}

std::string JobFolderOf(const std::string& jobName) {
  const std::string path = Trim(jobName);
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ResolveStepPath(const std::string& written, const std::string& jobFolder) {
  std::string path = written;
  // Tested before the backslashes are turned, so an absolute path keeps its own. An empty path
  // stays empty, which the job reader treats as a missing file.
  if (path.empty() || path[0] == '/') return path;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return jobFolder + path;
}

std::string WrittenStepPath(const std::string& caseFile, const std::string& jobFolder) {
  const std::string path = Trim(caseFile);
  // The folder's own slash is kept: "/jobs/a.slc" in "/jobs/" gives "./a.slc", which
  // ResolveStepPath turns back. The test for an empty folder also keeps size() - 1 from wrapping.
  if (!jobFolder.empty() && path.size() > jobFolder.size() && path.compare(0, jobFolder.size(), jobFolder) == 0)
    return "." + path.substr(jobFolder.size() - 1);
  return path;
}

}  // namespace solvarion
