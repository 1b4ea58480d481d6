// The check of a case file (a load's, a job step's, the runner's): read by
// the reader program as the run reads it, beside the document as it stands
// when the file was just loaded. Called by the window's load, the job's
// step checks and the runner.
#include <chrono>
#include <memory>
#include <utility>

#include "case/case_check.h"
#include "case/check/check_copy.h"
#include "case/check/new_refusals.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"

namespace solvarion {

using namespace casecheck;

struct CaseFileCheck::Running {
  Running(const std::string& path, bool direct) : copy({.file = path, .direct = direct}) {}
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  CheckCopy copy;
};

CaseFileCheck::CaseFileCheck(const std::string& path, bool direct) : running_(std::make_unique<Running>(path, direct)) {}

CaseFileCheck::~CaseFileCheck() = default;

namespace {
thread_local bool checkingFile = false;
// While one lives, the calling thread waits for the check of a case file.
struct FileCheckMark {
  const bool outer = std::exchange(checkingFile, true);
  ~FileCheckMark() { checkingFile = outer; }
};
}  // namespace

bool CheckOfCaseFile() { return checkingFile; }

CaseRefusal CaseFileCheck::verdict() {
  if (!running_) return CaseRefusal{"The case could not be checked (its verdict was taken already)", ""};
  const FileCheckMark mark;
  const CheckEnd end;
  const std::vector<CaseRefusal> refusals = running_->copy.answer(running_->start, std::chrono::milliseconds(AnswerWaitMs));
  running_.reset();  // reaped and its folder gone before the port is told
  return First(refusals);
}

CaseRefusal CheckCaseFile(const std::string& path) { return CaseFileCheck(path).verdict(); }

CaseRefusal CheckLoadedCase(const std::string& path) {
  const FileCheckMark mark;
  const CheckEnd end;
  const auto start = std::chrono::steady_clock::now();
  const auto wait = std::chrono::milliseconds(AnswerWaitMs);
  CheckCopy file({.file = path, .warmFile = true});
  // Side by side with the file's reading, the document as the checks of
  // its changes write it: its reader is warm for them, and its text, taken,
  // is known taken.
  CheckCopy asItStands({.knownTaken = RememberedTaken()});
  const CaseRefusal verdict = First(file.answer(start, wait));
  if (CheckCancelled(verdict)) return verdict;
  if (asItStands.answer(start, wait).empty()) RememberTaken(asItStands.takenText());
  return verdict;
}

}  // namespace solvarion
