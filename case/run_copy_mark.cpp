// The first line of a run's copy of a case, and the look at the head of a
// file under a name a run writes.
#include "case/run_copy_mark.h"

#include <filesystem>
#include <system_error>

#include "engine/base/input_file.h"

namespace solvarion {

namespace {

constexpr const char* JobPrefix = "* Solvarion job ";
constexpr const char* StepWord = ": step ";
constexpr const char* RunWord = ", run ";
constexpr const char* AnalyzePrefix = "* Solvarion run copy of ";
// The longest head line read: a mark or a result file's head names one path.
constexpr std::size_t HeadLineLimit = 8192;

// Whether LINE is a job copy's mark: the job's path, the step and the run.
bool IsJobMark(const std::string& line) {
  if (line.rfind(JobPrefix, 0) != 0) return false;
  const auto step = line.rfind(StepWord);
  const auto runAt = line.rfind(RunWord);
  if (step == std::string::npos || runAt == std::string::npos || step < std::string(JobPrefix).size() ||
      runAt < step)
    return false;
  const std::string job = line.substr(std::string(JobPrefix).size(), step - std::string(JobPrefix).size());
  const std::string run = line.substr(runAt + std::string(RunWord).size());
  const std::string stepDigits = line.substr(step + std::string(StepWord).size(), runAt - step - std::string(StepWord).size());
  const auto digits = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; };
  return !job.empty() && digits(run) && digits(stepDigits);
}

}  // namespace

std::string JobCopyMark(const std::string& job, int step, int run) {
  return JobPrefix + job + StepWord + std::to_string(step) + RunWord + std::to_string(run);
}

std::string AnalyzeCopyMark(const std::string& casePath) { return AnalyzePrefix + casePath; }

bool IsRunCopyMark(const std::string& line) {
  return IsJobMark(line) || (line.rfind(AnalyzePrefix, 0) == 0 && line.size() > std::string(AnalyzePrefix).size());
}

std::vector<std::string> HeadLines(const std::string& path, int count) {
  std::vector<std::string> lines;
  InputFile in(path);
  if (!in) return lines;
  std::string line;
  for (int k = 0; k < count; ++k) {
    line.clear();
    bool ended = false;
    // A line longer than a head line is cut there, and the look ends with
    // it: nothing beyond is read (a file of one endless line included).
    for (char c; line.size() < HeadLineLimit && in.get(c);) {
      if (c == '\n') {
        ended = true;
        break;
      }
      line += c;
    }
    if (!ended && line.empty()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (!ended) break;
  }
  return lines;
}

bool NothingToLose(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link is replaced by the write, never written through.
  const fs::file_status there = fs::symlink_status(path, ec);
  if (!fs::is_regular_file(there)) return true;
  return fs::file_size(path, ec) == 0 && !ec;
}

bool RunCopyReplaceable(const std::string& path) {
  if (NothingToLose(path)) return true;
  const std::vector<std::string> head = HeadLines(path, 1);
  return !head.empty() && IsRunCopyMark(head.front());
}

}  // namespace solvarion
