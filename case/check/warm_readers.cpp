// The warm readers' pool: started, taken for a check, asked, let go and ended.
#include "case/check/warm_readers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "case/case_check.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"

namespace solvarion {

namespace casecheck {

namespace {

// Three: a change, the case as it stands and the change foreseen after it
// (NewCaseRefusals) are read side by side; the third starts with the first
// foreseen check.
constexpr std::size_t WarmReaderCount = 3;
// One lock covers the whole pool. A reader's index in this array is the place (AT) that WarmTaken
// hands out.
struct WarmRecord {
  std::mutex lock;
  WarmReader readers[WarmReaderCount];
};
WarmRecord& Warm() {
  static WarmRecord record;
  return record;
}

// Brings a place back to empty whether or not a reader stands in it: with no pipes open and no
// pid, it only resets fields. The life number stays, so StartWarm can count on from it.
void EndWarm(WarmReader& r) {
  for (int* fd : {&r.to, &r.from})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  if (r.pid > 0) {
    // Its group: its copy that reads beside it goes too.
    ::kill(-r.pid, SIGKILL);
    ::kill(r.pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be refused, so this wait ends. A signal arriving here only restarts it, and
    // the reader is reaped rather than left a zombie.
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  r.pid = -1;
  r.busy = false;
  r.unread.clear();
}

// R is written only after the program has started; a failure closes whatever pipes were opened and
// leaves R as it was.
bool StartWarm(WarmReader& r, const std::string& checker) {
  int questions[2], answers[2];
  // Close-on-exec keeps these ends out of other programs started here. Another reader holding a
  // copy of the write end would keep this one from seeing its question pipe end. The copies made
  // on stdin and stdout do not carry the flag.
  if (::pipe2(questions, O_CLOEXEC) != 0) return false;
  if (::pipe2(answers, O_CLOEXEC) != 0) {
    ::close(questions[0]);
    ::close(questions[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool started = false;
  pid_t pid = -1;
  if (::posix_spawn_file_actions_init(&actions) == 0) {
    if (::posix_spawnattr_init(&attributes) == 0) {
      ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      ::posix_spawnattr_setpgroup(&attributes, 0);
      const std::string owner = std::to_string(::getpid());
      const char* args[] = {checker.c_str(), "--warm", owner.c_str(), nullptr};
      CheckerEnvironment environment;
      started = ::posix_spawn_file_actions_adddup2(&actions, questions[0], STDIN_FILENO) == 0 &&
                ::posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO) == 0 &&
                ::posix_spawn(&pid, checker.c_str(), &actions, &attributes, const_cast<char* const*>(args),
                              environment.get()) == 0;
      ::posix_spawnattr_destroy(&attributes);
    }
    ::posix_spawn_file_actions_destroy(&actions);
  }
  ::close(questions[0]);
  ::close(answers[1]);
  if (!started) {
    ::close(questions[1]);
    ::close(answers[0]);
    return false;
  }
  r.pid = pid;
  r.to = questions[1];
  r.from = answers[0];
  r.program = checker;
  r.unread.clear();
  // Numbers start again with each reader: TakeWarmReader counts up first, so the first question is
  // 1.
  r.asked = r.heard = 0;
  r.frames = 0;
  // A new life makes every place and life pair handed out for the earlier reader stale.
  ++r.life;
  return true;
}

}  // namespace

// The first free place wins. AT stays -1 in the answer when all are busy or the start fails.
WarmTaken TakeWarmReader(const std::string& checker) {
  WarmRecord& w = Warm();
  const std::lock_guard<std::mutex> hold(w.lock);
  for (std::size_t i = 0; i < WarmReaderCount; ++i) {
    WarmReader& r = w.readers[i];
    if (r.busy) continue;
    // One that has ended (killed between checks) is reaped and replaced.
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child still runs; anything else means it is no longer
    // there to ask.
    if (r.pid > 0 && (r.program != checker || ::waitpid(r.pid, &status, WNOHANG) != 0)) EndWarm(r);
    if (r.pid <= 0 && !StartWarm(r, checker)) return {};
    r.busy = true;
    return WarmTaken{static_cast<int>(i), r.life, ++r.asked, r.to};
  }
  return {};
}

// Takes no lock itself: the functions below call it holding the lock, and locking a std::mutex
// twice in one thread is not allowed.
WarmReader* WarmReaderAt(int at, std::uint64_t life) {
  if (at < 0) return nullptr;
  WarmReader& r = Warm().readers[at];
  return r.pid > 0 && r.life == life ? &r : nullptr;
}

// A stale life does nothing: a caller holding life 3 cannot free the reader of life 4 now in that
// place.
void LetWarmReaderGo(int at, std::uint64_t life) {
  WarmRecord& w = Warm();
  const std::lock_guard<std::mutex> hold(w.lock);
  if (WarmReader* r = WarmReaderAt(at, life)) r->busy = false;
}

void EndWarmReader(int at, std::uint64_t life) {
  WarmRecord& w = Warm();
  const std::lock_guard<std::mutex> hold(w.lock);
  if (WarmReader* r = WarmReaderAt(at, life)) EndWarm(*r);
}

void EndWarmReaders() {
  WarmRecord& w = Warm();
  const std::lock_guard<std::mutex> hold(w.lock);
  for (WarmReader& r : w.readers) EndWarm(r);
}

// The fields are parted by zero bytes: number, path, folder, MOST, and FORESEEN as a fifth only
// when it is not empty.
bool AskWarmReader(int to, std::uint64_t asked, const std::string& path, const std::string& folder, int most,
                   const std::string& foreseen) {
  std::string question = std::to_string(asked) + '\0' + path + '\0' + folder + '\0' + std::to_string(most);
  if (!foreseen.empty()) question += '\0' + foreseen;
  if (question.size() > MaxQuestionText) return false;
  const std::string frame = Frame(QuestionFrame, question);
  // Written in one piece (under the pipe's atomic size): a copy stopped
  // halfway leaves no half question.
  struct sigaction ignore {}, kept{};
  // With SIGPIPE ignored, writing to a reader that has gone fails with an error instead of ending
  // this process. The earlier handling is put back after the write.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &kept);
  ssize_t n = -1;
  do n = ::write(to, frame.data(), frame.size());
  while (n < 0 && errno == EINTR);
  ::sigaction(SIGPIPE, &kept, nullptr);
  return n == static_cast<ssize_t>(frame.size());
}

}  // namespace casecheck

void EndWarmCaseCheckers() { casecheck::EndWarmReaders(); }

}  // namespace solvarion
