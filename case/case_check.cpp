// The run's verdict on a changed case, read in a child process so that the
// readers, which fill and free the shared case lists, leave the window's
// document alone.
#include "case/case_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "case/case_document.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"
#include "case/check/warm_readers.h"
#include "case/check/refusal_lines.h"
#include "case/check/reading.h"
#include "case/check/check_copy.h"
#include "case/check/new_refusals.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/check_unanswered.h"
#include "case/references.h"
#include "case/text_in_copy.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/input_file.h"
#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/run/run_driver.h"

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
