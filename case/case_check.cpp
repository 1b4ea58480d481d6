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

namespace {

// The verdicts of a check that gave none: its reader did not end in its
// time, or its answer could not be read.
constexpr const char* NoEndText = "The run's reader did not come to an end on the case";
constexpr const char* NoAnswerText = "The check gave no answer that could be read";
// The port is asked this often while a copy works.
constexpr int WaitSliceMs = 20;

// The numbers a change moved, old to new, as the copy recorded them; the
// maps are made only for refusals the case had before the change.
struct Moved {
  std::string record;
  std::map<int, int> reactions, plotExpressions;
  void expand();
};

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

void Moved::expand() {
  std::istringstream in(std::exchange(record, {}));
  std::string kind;
  int from = 0, to = 0, count = 0;
  while (in >> kind >> from >> to >> count) {
    std::map<int, int>& into = kind == "R" ? reactions : plotExpressions;
    for (int i = 0; i < count; ++i) into.insert_or_assign(into.end(), from + i, to + i);
  }
}

std::shared_ptr<CaseCheckWaitPort>& WaitPort() {
  static std::shared_ptr<CaseCheckWaitPort> port;
  return port;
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
      // copied from the window's, so the lines of a large case are never
      // all held at once.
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

// A folder of its own for one check (no name another could plant a link
// at), removed with all in it when the check ends, however it ends.
class CheckFolder {
 public:
  CheckFolder() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "solvarion-check-XXXXXX").string();
    if (!ec && ::mkdtemp(name.data())) path_ = name;
  }
  ~CheckFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  CheckFolder(const CheckFolder&) = delete;
  CheckFolder& operator=(const CheckFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One copy of the program at work on a check: the case with CHANGE applied,
// or the case file FILE when one is named. Made, it works; its answer is
// waited for by answer(). However the check ends, the copy is killed and
// reaped and its folder removed when this goes.
class CheckCopy {
 public:
  // KNOWNTAKEN: the digests of texts read and taken (TakenFrame of earlier
  // checks): the copy's answer is that, without a reading, when it writes
  // one. FIRSTONLY: see ChildCheck.
  // WARMFILE: the case file FILE is read by a warm reader too (a change's
  // case always is, when one can be had).
  CheckCopy(const std::function<void()>& change, const std::string& file, bool direct = false,
            TakenTexts knownTaken = {}, bool firstOnly = false, bool warmFile = false)
      : change_(change), file_(file), direct_(direct), warmFile_(warmFile), knownTaken_(std::move(knownTaken)),
        firstOnly_(firstOnly) {
    launch();
  }
  // A change's check beside another: FORESEEN ("": none) is the file of the
  // digest of the text of a check foreseen after this one (ForeseenFile of
  // its folder): this check's warm reader stops at that text. FORESEES: this
  // check is that foreseen one: it tells its text's digest there, and it is
  // made only by a warm reader (none free: it is not made at all).
  struct Beside {
    std::string foreseen;
    bool foresees = false;
  };
  CheckCopy(const std::function<void()>& change, TakenTexts knownTaken, Beside beside)
      : change_(change), knownTaken_(std::move(knownTaken)), foreseen_(std::move(beside.foreseen)),
        foresees_(beside.foresees) {
    launch();
  }
  // The two checks of a change, the case changed and as it stands, made
  // side by side: the one as it stands tells the other its text's digest
  // on a pipe (READ, WRITE its ends, the caller's to close once both are
  // made), so that case is written once. WRITES: this is the one that tells.
  struct Standing {
    int read = -1, write = -1;
    bool writes = false;
  };
  CheckCopy(const std::function<void()>& change, TakenTexts knownTaken, bool firstOnly, Standing standing)
      : change_(change), knownTaken_(std::move(knownTaken)), firstOnly_(firstOnly), standing_(standing) {
    launch();
  }
  // Whether the copy was made (a foreseen check without a warm reader is not).
  bool made() const { return failure_.empty(); }
  // Where this check tells its text's digest (Beside::foresees).
  std::string digestFile() const { return folder_.path().empty() ? std::string() : folder_.path() + ForeseenFile; }
  // The digest of the foreseen text at which the answer stopped ("": it did
  // not), the rest of the answer being that text's reading.
  const std::string& continuedAs() const { return continued_; }
  ~CheckCopy() { stop(); }
  // The copy stopped with its answer not wanted: the warm reader it took,
  // which may be reading its case, is ended too (a reader still at work on
  // a question nobody waits for would hold up the next check).
  void abandon() {
    // Ended while this check holds it: no other check can have taken it.
    if (warm_.at >= 0) EndWarmReader(warm_.at, warm_.life);
    stop();
  }
  CheckCopy(const CheckCopy&) = delete;
  CheckCopy& operator=(const CheckCopy&) = delete;

  // The refusals of the copy's answer, waited for until START + WAIT (the
  // check's start; the port is told the time since). A copy that has not
  // answered by then is stopped (NoEndText); a cancel stops it too.
  std::vector<CaseRefusal> answer(std::chrono::steady_clock::time_point start, std::chrono::milliseconds wait,
                                  Moved* moved = nullptr) {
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
  // The digest of the text whose read took the case ("" when none did or
  // the answer did not say).
  const std::string& takenText() const { return taken_; }
  // Told, while the answer is waited for, the refusals so far and the
  // digest of the text read next when a read passed over refused lines
  // (PassedFrame), once.
  using PassedOver = std::function<void(const std::vector<CaseRefusal>& sofar, const std::string& next)>;
  void whenPassedOver(PassedOver hook) { passedOver_ = std::move(hook); }
  // The numbers the change moved, as the copy recorded them before its
  // reading.
  void readMoved(Moved& moved) const {
    if (folder_.path().empty()) return;
    std::ifstream record(folder_.path() + MovedFile, std::ios::binary);
    moved.record.assign(std::istreambuf_iterator<char>(record), {});
  }

 private:
  // The whole frames that have come, taken out of the reply. A frame that
  // is none of the check's marks the answer unreadable (unreadable_).
  void takeFrames() {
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
  // The copy started, with the reader program when there is one.
  void launch() {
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

  // The reader program reading FILE_, its answer on OUT; it ends with
  // PARENT, which it is told. False: it could not be started.
  bool spawnReader(const std::string& checker, int out, pid_t parent) {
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

  // The copy gone (killed if need be, always reaped), its pipe closed, its
  // warm reader free for the next check.
  void stop() {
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

  std::function<void()> change_;
  std::string file_;
  bool direct_ = false;  // the reader program started straight away
  bool warmFile_ = false;
  bool checked_ = false;  // read by the reader program
  CheckFolder folder_;
  std::string failure_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string reply_;  // what has come and is no whole frame yet
  std::vector<CaseRefusal> refusals_;
  std::optional<CaseRefusal> clash_;  // the clash the copy saw in its lists
  std::string text_, taken_;  // TextFrame, TakenFrame
  TakenTexts knownTaken_;  // texts read and taken: not read again
  bool firstOnly_ = false;
  std::string foreseen_;  // Beside::foreseen
  bool foresees_ = false;
  std::string continued_;  // ContinuedFrame
  PassedOver passedOver_;
  Standing standing_;  // the first launch's pipe between the two checks of a change
  WarmTaken warm_;  // the warm reader of the check, if any
  bool fromWarm_ = false;  // its answer comes from the warm reader
  bool warmStarted_ = false;  // its answer to this check's question has started
  std::size_t frames_ = 0;  // the frames of the answer so far
  bool ended_ = false;
  bool unreadable_ = false;  // a frame that is none of the check's came
};

// The port is told when a check is over, however it ends.
struct CheckEnd {
  ~CheckEnd() {
    if (const std::shared_ptr<CaseCheckWaitPort> port = WaitPort()) port->done();
  }
};

CaseRefusal First(const std::vector<CaseRefusal>& refusals) {
  return refusals.empty() ? CaseRefusal{} : refusals.front();
}

// Whether two refusals are one: the same message naming the same line.
bool SameRefusal(const CaseRefusal& a, const CaseRefusal& b) {
  return a.message == b.message && Squeezed(a.line) == Squeezed(b.line);
}

}  // namespace

const char* const CheckCancelledText = "The check was cancelled: the change is not taken";

bool CheckCancelled(const CaseRefusal& refusal) { return refusal.message == CheckCancelledText; }

bool CheckUnanswered(const CaseRefusal& refusal) {
  return refusal.message == NoEndText || refusal.message == NoAnswerText;
}

void SetCaseCheckWaitPort(std::shared_ptr<CaseCheckWaitPort> port) { WaitPort() = std::move(port); }

std::string CaseRefusal::text() const { return line.empty() ? message : message + "\r" + line; }

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait);

struct CaseFileCheck::Running {
  Running(const std::string& path, bool direct) : copy({}, path, direct) {}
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
  CheckCopy file({}, path, false, {}, false, true);
  // Side by side with the file's reading, the document as the checks of
  // its changes write it: its reader is warm for them, and its text, taken,
  // is known taken.
  CheckCopy asItStands({}, std::string(), false, RememberedTaken());
  const CaseRefusal verdict = First(file.answer(start, wait));
  if (CheckCancelled(verdict)) return verdict;
  if (asItStands.answer(start, wait).empty()) RememberTaken(asItStands.takenText());
  return verdict;
}

CaseRefusal CheckCaseChange(const std::function<void()>& change) {
  return CheckCaseChange(change, std::chrono::milliseconds(AnswerWaitMs));
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, std::chrono::milliseconds wait) {
  return CheckCaseChange(change, {}, wait);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle) {
  return CheckCaseChange(change, settle, std::chrono::milliseconds(AnswerWaitMs));
}

namespace {

// The check of the items left after a round of CheckItemsChange, made
// while that round's check was read (the next round's changed case copy),
// and what that round's changed case copy tells when its read passed over
// refused lines.
struct ItemsAhead {
  std::unique_ptr<CheckCopy> made;
  CheckCopy::PassedOver passedOver;
};

// The refusals CHANGE brings (NewCaseRefusals).
// KNOWNTAKEN: the digest of a text read and taken (not read again);
// TAKEN, when given, receives that of the changed text when its read took
// it. FIRST: only the first new refusal is wanted (CheckCaseChange).
// FORESEEN: the change the caller foresees checking next, read beside by a
// warm reader of its own when one can be had (FORESEENTAKEN: whether the
// run took it). ITEMS: a round of CheckItemsChange (its copy of CHANGE may
// be made already: then neither FIRST nor SETTLE nor FORESEEN is given).
std::vector<CaseRefusal> NewRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                     std::chrono::milliseconds wait, const std::string& knownTaken = {},
                                     std::string* taken = nullptr, bool first = false,
                                     const std::function<void()>& foreseen = {}, bool* foreseenTaken = nullptr,
                                     ItemsAhead* items = nullptr) {
  if (foreseenTaken) *foreseenTaken = false;
  const auto settled = [&] {
    if (settle) settle();
  };
  const CheckEnd end;
  const auto start = std::chrono::steady_clock::now();
  const TakenTexts remembered = RememberedTaken();
  TakenTexts known = remembered;
  if (!knownTaken.empty()) known.push_back(knownTaken);
  // The foreseen change goes first: the changed case's reader is told
  // where that text's digest will stand, and stops where its next read
  // would be of that text (read beside, it is read once).
  std::optional<CheckCopy> ahead;
  if (foreseen && !settle && !first) {
    ahead.emplace(foreseen, known, CheckCopy::Beside{{}, true});
    if (!ahead->made()) ahead.reset();
  }
  const auto changeSettled = [&] {
    change();
    settled();
  };
  // The first refusal alone is wanted when the case as it stands is known
  // taken, which the copy sees before the change (a settle step would have
  // to be made on the case as it stands too: then every refusal is read).
  // The case as it stands, written for its own check, tells its digest to
  // the changed case's copy: it is written once.
  int stands[2] = {-1, -1};
  const bool firstOnly = first && !settle && !ahead;
  if (firstOnly && ::pipe2(stands, O_CLOEXEC) != 0) stands[0] = stands[1] = -1;
  // Made ahead as it would be made here, its change being CHANGE.
  std::unique_ptr<CheckCopy> afterMade = items ? std::move(items->made) : nullptr;
  if (!afterMade && ahead)
    afterMade = std::make_unique<CheckCopy>(changeSettled, known, CheckCopy::Beside{ahead->digestFile(), false});
  else if (!afterMade)
    afterMade = std::make_unique<CheckCopy>(changeSettled, known, firstOnly,
                                            CheckCopy::Standing{stands[0], stands[1], false});
  CheckCopy& after = *afterMade;
  if (items && items->passedOver) after.whenPassedOver(std::move(items->passedOver));
  // The case as it stands is read beside the changed one from the start: a
  // change it refuses is answered about as soon as one it takes. Its answer
  // is waited for only when the change brings a refusal; a text known taken
  // is not read again. A change the caller expects to write a text known
  // taken (the items left after a check of many) is answered at once: the
  // case as it stands is copied only when the change did not.
  std::optional<CheckCopy> asItStandsMade;
  const auto standsMade = [&] {
    if (!asItStandsMade)
      asItStandsMade.emplace(settled, remembered, false, CheckCopy::Standing{stands[0], stands[1], true});
    return &*asItStandsMade;
  };
  if (knownTaken.empty() || firstOnly) standsMade();
  // Held now by the two copies alone: the changed case's copy finds the
  // pipe's end when the other has told its digest or has gone.
  for (int& fd : stands)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  Moved moved;
  std::optional<std::vector<CaseRefusal>> before;
  // The older refusals, each naming a line the change renumbered by its new
  // number (it is the same refusal).
  const auto readBefore = [&] {
    if (before) return;
    CheckCopy& asItStands = *standsMade();
    before = asItStands.answer(start, wait);
    RememberTaken(asItStands.takenText());
    if (!before->empty() && CheckCancelled(before->front())) return;
    if (!before->empty() && CheckUnanswered(before->front())) before->clear();
    if (!before->empty()) moved.expand();
    for (CaseRefusal& b : *before) {
      b.line = RenumberedRefusalLine(b.line, NamedKind::Reaction, moved.reactions);
      b.line = RenumberedRefusalLine(b.line, NamedKind::PlotExpression, moved.plotExpressions);
      b.message = RenumberedMessage(b.message, NamedKind::Reaction, moved.reactions);
      b.message = RenumberedMessage(b.message, NamedKind::PlotExpression, moved.plotExpressions);
    }
  };
  // A change is taken when it brings no refusal the case did not have
  // already: every refusal is compared (each older one stands for one of
  // the changed case), so a fault behind an older one is not hidden by it,
  // and mending one line of several is not refused for the next.
  const auto withoutOlder = [&](std::vector<CaseRefusal> changed) {
    std::vector<CaseRefusal> older = *before;
    std::erase_if(changed, [&](const CaseRefusal& r) {
      const auto same = std::find_if(older.begin(), older.end(), [&](const CaseRefusal& b) { return SameRefusal(r, b); });
      if (same == older.end()) return false;
      older.erase(same);
      return true;
    });
    return changed;
  };
  // The whole answer is waited for: a first refusal is no verdict before
  // the answer it starts has proved to be one (bounded and ended).
  std::vector<CaseRefusal> changed = after.answer(start, wait, &moved);
  std::string tookText = after.takenText();
  if (ahead && !(!changed.empty() && (CheckUnanswered(changed.front()) || CheckCancelled(changed.front())))) {
    const std::vector<CaseRefusal> next = ahead->answer(start, wait);
    if (!next.empty() && CheckCancelled(next.front())) return next;
    const bool aheadTaken = next.empty() && !ahead->takenText().empty();
    if (aheadTaken) RememberTaken(ahead->takenText());
    if (foreseenTaken) *foreseenTaken = aheadTaken;
    if (!after.continuedAs().empty()) {
      // The answer stopped at the foreseen text: whole when that text was
      // taken; otherwise its every refusal is read as ever.
      if (!aheadTaken || ahead->takenText() != after.continuedAs()) {
        if (foreseenTaken) *foreseenTaken = false;
        ahead.reset();
        afterMade.reset();
        return NewRefusals(change, settle, wait, knownTaken, taken, first);
      }
      tookText = after.continuedAs();
    }
  }
  if (taken) *taken = tookText;
  RememberTaken(tookText);
  if (changed.empty() || CheckUnanswered(changed.front()) || CheckCancelled(changed.front())) return changed;
  readBefore();
  if (!before->empty() && CheckCancelled(before->front())) return *before;
  return withoutOlder(changed);
}

}  // namespace

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                         std::chrono::milliseconds wait) {
  return NewRefusals(change, settle, wait);
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change) {
  return NewCaseRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs));
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken) {
  return NewRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs), knownTaken, &taken);
}

std::vector<CaseRefusal> NewCaseRefusals(const std::function<void()>& change, const std::string& knownTaken,
                                         std::string& taken, const std::function<void()>& foreseen,
                                         bool& foreseenTaken) {
  return NewRefusals(change, {}, std::chrono::milliseconds(AnswerWaitMs), knownTaken, &taken, false, foreseen,
                     &foreseenTaken);
}

CaseRefusal CheckCaseChange(const std::function<void()>& change, const std::function<void()>& settle,
                            std::chrono::milliseconds wait) {
  return First(NewRefusals(change, settle, wait, {}, nullptr, true));
}

CaseRefusal CheckListChange(CaseList list, const std::function<void(CaseListEditor&)>& change) {
  return CheckCaseChange([&] { EditCaseList(list, change, true); });
}

std::vector<CaseRefusal> CheckItemsChange(const std::vector<std::string>& items,
                                          const std::function<void(const std::vector<int>& taken)>& apply,
                                          std::vector<int>& taken) {
  std::vector<CaseRefusal> refused;
  taken.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) taken.push_back(i);
  // The items of FROM that the refusals FOUND leave, in their order: each
  // refusal takes out the first item still in that it names (NAMED gets it).
  const auto left = [&items](std::vector<int> from, const std::vector<CaseRefusal>& found,
                             std::vector<CaseRefusal>* named) {
    for (const CaseRefusal& r : found) {
      const auto item = std::find_if(from.begin(), from.end(),
                                     [&](int i) { return RefusalNames(r, items[static_cast<std::size_t>(i)]); });
      if (item == from.end()) continue;
      if (named) named->push_back(r);
      from.erase(item);
    }
    return from;
  };
  // One check names every refused item at once; the items left are checked
  // again, since an item may stand on one that went (a case the check read
  // already without the items that went is not read again).
  std::string read;
  // The items left by the refused reaction lines a round's read passed over
  // are put in a copy while the case without those lines is read: when that
  // read takes it and the round names just those items, the copy is the
  // next round's (its text is then known taken, or read beside at once).
  std::unique_ptr<CheckCopy> next;
  std::vector<int> nextTaken;
  std::string nextText;
  // However the check ends, a copy made for a round that did not come is
  // ended with its reader.
  struct Unwanted {
    std::unique_ptr<CheckCopy>& copy;
    ~Unwanted() {
      if (copy) copy->abandon();
    }
  } unwanted{next};
  while (!taken.empty()) {
    ItemsAhead ahead;
    if (next && nextTaken == taken && !read.empty() && nextText == read) ahead.made = std::move(next);
    if (next) next->abandon();
    next.reset();
    ahead.passedOver = [&](const std::vector<CaseRefusal>& sofar, const std::string& text) {
      std::vector<int> kept = left(taken, sofar, nullptr);
      if (kept.size() == taken.size() || kept.empty()) return;
      // Taken when that text is (the next round knows it taken then).
      TakenTexts known = RememberedTaken();
      known.push_back(text);
      next = std::make_unique<CheckCopy>([&apply, kept] { apply(kept); }, std::move(known), false,
                                         CheckCopy::Standing{});
      nextTaken = std::move(kept);
      nextText = text;
    };
    const std::vector<CaseRefusal> found = NewRefusals([&] { apply(taken); }, {},
                                                       std::chrono::milliseconds(AnswerWaitMs), read, &read, false,
                                                       {}, nullptr, &ahead);
    if (found.empty()) break;
    if (CheckCancelled(found.front())) {
      // Cancelled: nothing is taken.
      taken.clear();
      return {found.front()};
    }
    const std::size_t before = refused.size();
    taken = left(std::move(taken), found, &refused);
    const bool named = refused.size() > before;
    if (named) continue;
    // The refusals name no item (a case-wide finding): each item on its own.
    std::vector<int> kept;
    for (int i : taken) {
      std::vector<int> one = kept;
      one.push_back(i);
      const CaseRefusal alone = CheckCaseChange([&] { apply(one); });
      if (CheckCancelled(alone)) {
        taken.clear();
        return {alone};
      }
      if (alone) {
        refused.push_back(CaseRefusal{alone.message, alone.line.empty() ? items[static_cast<std::size_t>(i)] : alone.line});
      } else {
        kept.push_back(i);
      }
    }
    taken = kept;
    break;
  }
  return refused;
}

}  // namespace solvarion
