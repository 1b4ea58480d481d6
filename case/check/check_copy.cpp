// The copy that writes a changed case and has it read, and the window's
// wait for its answer.
#include "case/check/check_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/check/protocol.h"
#include "case/check/reading.h"
#include "case/check_unanswered.h"
#include "case/references.h"
#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"
#include "engine/run/run_driver.h"

namespace solvarion {

namespace casecheck {

namespace {

// The verdicts of a check that gave none: its reader did not end in its
// time, or its answer could not be read.
constexpr const char* NoEndText = "The run's reader did not come to an end on the case";
constexpr const char* NoAnswerText = "The check gave no answer that could be read";
// The port is asked this often while a copy works.
constexpr int WaitSliceMs = 20;

std::shared_ptr<CaseCheckWaitPort>& WaitPort() {
  static std::shared_ptr<CaseCheckWaitPort> port;
  return port;
}

// Each run of numbers that moved by as much one after another is one entry
// "kind first to count": an insert moves every later reaction of a large
// list by one, which is a few entries, not a hundred thousand.
std::string MovedRecord(const RenumberingWatch& watch) {
  std::string text;
  const auto runs = [&text](char kind, const std::map<int, int>& moved) {
    for (auto e = moved.begin(); e != moved.end();) {
      const auto [from, to] = *e;
      int count = 1;
      for (++e; e != moved.end() && e->first == from + count && e->second == to + count; ++e) ++count;
      text += std::string(1, kind) + " " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(count) + " ";
    }
  };
  runs('R', watch.reactions());
  runs('P', watch.plotExpressions());
  return text;
}

// In the copy: the change made, the case written and read (by the reader
// program, started afresh in this process's place, or here when there is
// none). CHECKER: the reader program's path, found before the copy was made.
// WARM: the warm reader taken for the check, if any; KNOWNTAKEN: the
// digests of texts read and taken (not read again). FIRSTONLY: only the
// first new refusal is wanted, so when the case as it stands is one of
// those texts (it has no refusal of its own), the changed case's first
// refusal is the verdict: it is read once. FORESEEN: the file of the digest
// of the text a check beside writes (its warm reader stops at that text);
// TELLDIGEST: this copy's digest is put in its ForeseenFile for such a reader.
// STANDSFROM: where the digest of the case as it stands comes from (the
// copy that writes that case for its own check tells it: it is written
// once); STANDSTO: where this copy, writing the case as it stands, tells
// its digest (-1: none).
[[noreturn]] void ChildCheck(int out, const std::function<void()>& change, const std::string& file,
                             const std::string& folder, const std::string& checker, const WarmTaken& warm,
                             const TakenTexts& knownTaken, bool firstOnly, const std::string& foreseen,
                             bool tellDigest, int standsFrom, int standsTo) {
  // The reader program (or this process) reads the case file PATH.
  const auto read = [&](const std::string& path, int most) {
    if (!checker.empty() && ::dup2(out, STDOUT_FILENO) >= 0) {
      const std::string count = std::to_string(most);
      const char* args[] = {checker.c_str(), path.c_str(), folder.c_str(), count.c_str(), nullptr};
      CheckerEnvironment environment;
      ::execve(checker.c_str(), const_cast<char* const*>(args), environment.get());
      // Not started: the reading is done here.
    }
    CaseCheckAnswer(path, folder, most, out);
  };
  try {
    // The copy has no window to wait in: it reads where it is.
    SetCaseReadPort(nullptr);
    // What the change logs stays in the child: the window's log (a widget, a
    // file) is never written from the copy.
    const UnheardReading unheard;
    if (!file.empty()) {
      // A file of the user's is read once: its copies would stand elsewhere.
      if (warm.to >= 0 && AskWarmReader(warm.to, warm.asked, file, folder, 1)) {
        if (!WriteAll(out, Frame(WarmFrame, ""))) throw std::runtime_error("the answer could not be sent");
      } else {
        read(file, 1);
      }
    } else {
      RenumberingWatch watch;
      if (change) change();
      // One name for a constant and a parameter, seen in the lists as
      // changed: a refusal the reader stops at first (one naming no line it
      // could read past) does not hide it.
      const std::string clash = ClashingName();
      // In the folder the parent made for this check and removes whatever
      // way the child ends (killed at the wait's end too).
      const std::string name = folder + "/case.slc";
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("no file for the copy of the case");
      // Written through a small buffer: every page the copy writes is first
      // copied from the window's.
      constexpr std::size_t Chunk = 1 << 16;
      std::string text;
      text.reserve(Chunk + 4096);
      bool written = true;
      TextDigest digest;
      EachCaseFileLine(folder, CaseFileKind::User, [&](const std::string& l) {
        text += l;
        text += '\n';
        if (text.size() < Chunk) return;
        digest.add(text);
        written = written && WriteAll(fd, text);
        text.clear();
      });
      digest.add(text);
      written = written && WriteAll(fd, text);
      ::close(fd);
      if (standsTo >= 0) {
        // Told whole or not at all (a pipe takes a digest in one piece);
        // a copy that no longer wants it has closed its end, which is no
        // fault of this check.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, nullptr);
        if (written) WriteAll(standsTo, digest.text() + "\n");
        ::close(standsTo);
      }
      if (written && tellDigest) {
        // Written aside and renamed: the reader that looks for it finds it
        // whole or not at all.
        const std::string aside = folder + ForeseenFile + ".part";
        const int d = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool told = d >= 0 && WriteAll(d, digest.text() + "\n");
        if (d >= 0) ::close(d);
        if (told) ::rename(aside.c_str(), (folder + ForeseenFile).c_str());
      }
      if (const std::string moved = MovedRecord(watch); written && !moved.empty()) {
        const int m = ::open((folder + MovedFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool kept = m >= 0 && WriteAll(m, moved);
        if (m >= 0) ::close(m);
        if (!kept) throw std::runtime_error("no file for the numbers the change moved");
      }
      // Sent before the reader's answer; the parent takes the reader's own
      // report of the same clash (a case it reads whole) once only.
      if (written && !clash.empty() &&
          !WriteAll(out, Frame(ClashFrame, ClashText(clash) + '\0' + "#" + clash)))
        throw std::runtime_error("the answer could not be sent");
      if (written && !WriteAll(out, Frame(TextFrame, digest.text())))
        throw std::runtime_error("the answer could not be sent");
      // The first refusal alone is read when the case as it stands is known
      // taken (no digest told: every refusal is read, the verdict the same).
      int most = MaxRefusals;
      if (firstOnly && !knownTaken.empty() && standsFrom >= 0) {
        std::string stands;
        char c = 0;
        for (ssize_t n = 0; stands.size() <= MaxDigestText;) {
          n = ::read(standsFrom, &c, 1);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0 || c == '\n') break;
          stands += c;
        }
        if (c == '\n' && Known(knownTaken, stands)) most = 1;
      }
      if (written && clash.empty() && Known(knownTaken, digest.text())) {
        // The window has its answer already.
      } else if (written && warm.to >= 0 && AskWarmReader(warm.to, warm.asked, name, folder, most, foreseen)) {
        // The window reads the warm reader's answer itself.
        if (!WriteAll(out, Frame(WarmFrame, ""))) throw std::runtime_error("the answer could not be sent");
      } else if (written) {
        read(name, most);
      } else {
        WriteAll(out, Frame(RefusalFrame, std::string("The copy of the case could not be written") + '\0') +
                          Frame(EndFrame, ""));
      }
    }
  } catch (const std::exception& e) {
    WriteAll(out, Frame(RefusalFrame, std::string("The case could not be checked: ") + e.what() + '\0') +
                      Frame(EndFrame, ""));
  }
  ::_exit(0);
}

}  // namespace

void Moved::expand() {
  std::istringstream in(std::exchange(record, {}));
  std::string kind;
  int from = 0, to = 0, count = 0;
  while (in >> kind >> from >> to >> count) {
    std::map<int, int>& into = kind == "R" ? reactions : plotExpressions;
    for (int i = 0; i < count; ++i) into.insert_or_assign(into.end(), from + i, to + i);
  }
}

CheckFolder::CheckFolder() {
  std::error_code ec;
  std::string name = (std::filesystem::temp_directory_path(ec) / "solvarion-check-XXXXXX").string();
  if (!ec && ::mkdtemp(name.data())) path_ = name;
}

CheckFolder::~CheckFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

CheckCopy::CheckCopy(Order order)
    : change_(std::move(order.change)), file_(std::move(order.file)), direct_(order.direct),
      warmFile_(order.warmFile), knownTaken_(std::move(order.knownTaken)), firstOnly_(order.firstOnly),
      foreseen_(std::move(order.foreseen)), foresees_(order.foresees), standing_(order.standing) {
  launch();
}

void CheckCopy::abandon() {
  // Ended while this check holds it: no other check can have taken it.
  if (warm_.at >= 0) EndWarmReader(warm_.at, warm_.life);
  stop();
}

std::vector<CaseRefusal> CheckCopy::answer(std::chrono::steady_clock::time_point start,
                                           std::chrono::milliseconds wait, Moved* moved) {
  if (!failure_.empty()) return {{failure_, ""}};
  const auto until = start + wait;
  const std::shared_ptr<CaseCheckWaitPort> port = WaitPort();
  bool killed = false, cancelled = false;
  char buffer[65536];
  while (!ended_) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (left.count() <= 0) {
      killed = true;
      break;
    }
    // A stop asked for (the runner's signal while a job's steps are
    // checked) ends the wait as a cancel does.
    if (RunStopRequested() ||
        (port && !port->waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - start)))) {
      cancelled = true;
      break;
    }
    // After the copy's word, the warm reader's answer (ended since: none).
    WarmReader* const warm = fromWarm_ ? WarmReaderAt(warm_.at, warm_.life) : nullptr;
    if (fromWarm_ && !warm) break;
    const int source = warm ? warm->from : fd_;
    pollfd p{source, POLLIN, 0};
    const int slice = std::min<int>(WaitSliceMs, static_cast<int>(left.count()));
    const int ready = ::poll(&p, 1, slice);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    (warm ? warm->unread : reply_).append(buffer, static_cast<std::size_t>(n));
    takeFrames();
    if (unreadable_) break;
  }
  // A warm reader whose answer did not come whole is ended with the
  // others: the next check starts fresh ones.
  if (warm_.at >= 0 && (cancelled || killed || !ended_ || unreadable_)) EndWarmReaders();
  // A copy slow to end after its whole answer is not waited for.
  stop();
  // The reader program ended without its whole answer, or gave none in
  // the check's time (it is killed by now, its whole group): it is not
  // used again, and the copy reads the case itself, in a time of its own.
  if (!cancelled && (killed || !ended_ || unreadable_) && checked_) {
    if (killed)
      LogLine("The check by the reader program timed out after " + std::to_string(wait.count()) +
              " ms: it was stopped, and the case is read by the window itself");
    CheckerFailed();
    reply_.clear();
    refusals_.clear();
    clash_.reset();
    text_.clear();
    taken_.clear();
    continued_.clear();
    ended_ = unreadable_ = fromWarm_ = warmStarted_ = false;
    frames_ = 0;
    std::error_code ec;
    if (!folder_.path().empty())
      for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    launch();
    return answer(killed ? std::chrono::steady_clock::now() : start, wait, moved);
  }
  if (cancelled) return {{CheckCancelledText, ""}};
  if (unreadable_) return {{NoAnswerText, ""}};
  if (killed || !ended_) return {{NoEndText, ""}};
  if (moved) readMoved(*moved);
  return refusals_;
}

void CheckCopy::readMoved(Moved& moved) const {
  if (folder_.path().empty()) return;
  std::ifstream record(folder_.path() + MovedFile, std::ios::binary);
  moved.record.assign(std::istreambuf_iterator<char>(record), {});
}

void CheckCopy::takeFrames() {
  WarmReader* const warm = fromWarm_ ? WarmReaderAt(warm_.at, warm_.life) : nullptr;
  if (fromWarm_ && !warm) return;
  std::string& reply = warm ? warm->unread : reply_;
  std::size_t at = 0;
  bool switched = false;
  while (!ended_ && !unreadable_ && reply.size() - at >= 1 + LengthDigits) {
    const char kind = reply[at];
    const std::string_view digits = std::string_view(reply).substr(at + 1, LengthDigits);
    // The copy's frames, or the warm reader's (its own start, no text of the copy's).
    const bool known = warm ? (kind == RefusalFrame || kind == EndFrame || kind == TakenFrame || kind == StartFrame ||
                               kind == ContinuedFrame || kind == PassedFrame)
                            : (kind == RefusalFrame || kind == EndFrame || kind == ClashFrame ||
                               kind == TextFrame || kind == TakenFrame || kind == WarmFrame || kind == PassedFrame);
    if (!known || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      unreadable_ = true;
      break;
    }
    const std::size_t length = std::strtoull(std::string(digits).c_str(), nullptr, 10);
    // A frame longer than any answer holds is refused at its head: its
    // text is never waited for, nor held.
    if (length > MaxFrameText)
      LogLine("The reader program sent a frame of " + std::to_string(length) +
              " characters, more than any answer holds: the case is read by the window itself");
    if (length > MaxFrameText || ((kind == EndFrame || kind == WarmFrame) && length != 0) ||
        ((kind == TextFrame || kind == TakenFrame || kind == StartFrame || kind == ContinuedFrame ||
          kind == PassedFrame) &&
         length > MaxDigestText)) {
      unreadable_ = true;
      break;
    }
    if (reply.size() - at - 1 - LengthDigits < length) break;
    const std::string_view text = std::string_view(reply).substr(at + 1 + LengthDigits, length);
    at += 1 + LengthDigits + length;
    if (warm && !warmStarted_) {
      // The rest of answers nobody waited for, up to this check's.
      if (kind == StartFrame) {
        const std::string number(text);
        const std::uint64_t n = std::strtoull(number.c_str(), nullptr, 10);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || n <= warm->heard ||
            n > warm_.asked) {
          unreadable_ = true;
          break;
        }
        warm->heard = n;
        warm->frames = 0;
        warmStarted_ = n == warm_.asked;
      } else if (++warm->frames > MaxAnswerRefusals + 8) {
        unreadable_ = true;
        break;
      }
      continue;
    }
    // A whole answer is its refusals and a few marks: frames that are no
    // refusal (digests, the clash told again) count too, or an answer of
    // them alone would go on until the check's time is up.
    if (++frames_ > MaxAnswerRefusals + 8) {
      unreadable_ = true;
      break;
    }
    if (kind == StartFrame) {
      unreadable_ = true;
      break;
    }
    if (kind == WarmFrame) {
      // The copy has handed the reading to the warm reader: nothing more
      // comes from the copy.
      if (warm_.at < 0) {
        unreadable_ = true;
        break;
      }
      fromWarm_ = switched = true;
      break;
    }
    if (kind == EndFrame) {
      ended_ = true;
      break;
    }
    if (kind == PassedFrame) {
      if (text.empty() || text.find_first_not_of("0123456789abcdef-") != std::string_view::npos) {
        unreadable_ = true;
        break;
      }
      // Told once: the hook may make a copy of the program, which is
      // made from here.
      if (passedOver_) std::exchange(passedOver_, {})(refusals_, std::string(text));
      continue;
    }
    if (kind == TextFrame || kind == TakenFrame || kind == ContinuedFrame) {
      // Only a reading told of a foreseen text stops at it.
      if (text.find_first_not_of("0123456789abcdef-") != std::string_view::npos ||
          (kind == ContinuedFrame && (text.empty() || foreseen_.empty() || !continued_.empty()))) {
        unreadable_ = true;
        break;
      }
      (kind == TextFrame ? text_ : kind == TakenFrame ? taken_ : continued_) = std::string(text);
      // A text already read and taken, with no refusal before its
      // reading: the answer is that reading's.
      if (kind == TextFrame && refusals_.empty() && Known(knownTaken_, text_)) {
        taken_ = text_;
        ended_ = true;
        break;
      }
      continue;
    }
    if (!RefusalText(text) || refusals_.size() >= MaxAnswerRefusals + 2) {
      unreadable_ = true;
      break;
    }
    const auto zero = text.find('\0');
    CaseRefusal refusal{std::string(text.substr(0, zero)),
                        zero == std::string_view::npos ? std::string() : std::string(text.substr(zero + 1))};
    if (kind == ClashFrame) {
      clash_ = refusal;
    } else if (clash_ && refusal.message == clash_->message && refusal.line == clash_->line) {
      continue;
    }
    refusals_.push_back(std::move(refusal));
  }
  reply.erase(0, at);
  if (switched) takeFrames();
}

void CheckCopy::launch() {
  if (file_.empty() && folder_.path().empty()) {
    failure_ = "The case could not be checked (no temporary folder)";
    return;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    failure_ = "The case could not be checked (no pipe)";
    return;
  }
  const std::string checker = CheckerProgram();
  checked_ = !checker.empty();
  const pid_t parent = ::getpid();
  // A change is read by a warm reader when one can be had.
  if (!direct_ && (file_.empty() || warmFile_) && checked_ && CheckerKeptWarm()) warm_ = TakeWarmReader(checker);
  if (foresees_ && warm_.at < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    failure_ = "The case could not be checked beside (no reader)";
    return;
  }
  // A case file is read by the reader program started straight away: no
  // copy of this process is made, whose every page it then writes (a
  // large case read next) would first fault.
  if (direct_ && !file_.empty() && checked_ && spawnReader(checker, ends[1], parent)) {
    ::close(ends[1]);
    fd_ = ends[0];
    return;
  }
  {
    // The child runs the engine's code with the locks of its shared areas
    // free, whatever the window's other threads were doing.
    EngineLocksForFork locks;
    pid_ = ::fork();
    locks.release();
  }
  if (pid_ < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    failure_ = "The case could not be checked (no process)";
    return;
  }
  if (pid_ == 0) {
    ::close(ends[0]);
    // A group of its own: whatever the reader program starts ends with it.
    ::setpgid(0, 0);
    // The copy (and the reader program in its place) ends with the window:
    // a window killed during a long check leaves no reading behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    // Of the pipe between the two checks of a change, the end it uses.
    int standsFrom = -1, standsTo = -1;
    if (standing_.read >= 0 && standing_.write >= 0) {
      ::close(standing_.writes ? standing_.read : standing_.write);
      (standing_.writes ? standsTo : standsFrom) = standing_.writes ? standing_.write : standing_.read;
    }
    ChildCheck(ends[1], change_, file_, folder_.path(), checker, warm_, knownTaken_, firstOnly_, foreseen_,
               foresees_, standsFrom, standsTo);
  }
  // The pipe's ends are the caller's: a copy made again (its reader
  // program failed) is made without them.
  standing_ = {};
  // Set here too, so that the group stands before the parent may stop it.
  ::setpgid(pid_, pid_);
  // Closed before another copy is made: only this copy holds the write end.
  ::close(ends[1]);
  fd_ = ends[0];
}

bool CheckCopy::spawnReader(const std::string& checker, int out, pid_t parent) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  const std::string most = "1", owner = std::to_string(parent);
  const char* args[] = {checker.c_str(), file_.c_str(), folder_.path().c_str(), most.c_str(), owner.c_str(), nullptr};
  // A group of its own, as a copy's: stopped, its own children go too.
  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  CheckerEnvironment environment;
  const bool started = ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
                       ::posix_spawn(&pid, checker.c_str(), &actions, &attributes, const_cast<char* const*>(args),
                                     environment.get()) == 0;
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (started) pid_ = pid;
  return started;
}

void CheckCopy::stop() {
  if (warm_.at >= 0) LetWarmReaderGo(warm_.at, warm_.life);
  warm_ = {};
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return;
  // The copy's whole group: a reader program's own children too.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

CheckEnd::~CheckEnd() {
  if (const std::shared_ptr<CaseCheckWaitPort> port = WaitPort()) port->done();
}

}  // namespace casecheck

using namespace casecheck;

const char* const CheckCancelledText = "The check was cancelled: the change is not taken";

bool CheckCancelled(const CaseRefusal& refusal) { return refusal.message == CheckCancelledText; }

bool CheckUnanswered(const CaseRefusal& refusal) {
  return refusal.message == NoEndText || refusal.message == NoAnswerText;
}

void SetCaseCheckWaitPort(std::shared_ptr<CaseCheckWaitPort> port) { WaitPort() = std::move(port); }

}  // namespace solvarion
