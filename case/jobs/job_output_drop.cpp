// A detached process removes a job's set-aside outputs: it is the child of
// a child that ends at once (no zombie is left to reap), in a session of
// its own (a Ctrl-C meant for the program does not cut it short), holding
// no descriptor but a pipe whose end tells the program it has finished.
#include "case/jobs/job_output_drop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace solvarion {

namespace {

// The read end of the pipe of the removal started last (-1: none).
int Running = -1;
int Hold = -1;
constexpr std::size_t FewFiles = 100;

void DropHere(const std::vector<std::string>& files, const std::string& mark) {
  for (const std::string& file : files) ::unlink(file.c_str());
  if (!mark.empty()) ::unlink(mark.c_str());
}

// In the detached process: only calls that are safe after a fork of a
// program with threads.
[[noreturn]] void DropDetached(const std::vector<const char*>& files, const char* mark, int done, int hold) {
  ::setsid();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGPIPE}) ::signal(signal, SIG_DFL);
  const long open = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 0; fd < (open > 0 ? open : 1024); ++fd)
    if (fd != done && fd != hold) ::close(fd);
  if (hold >= 0) {
    char byte = 0;
    while (::read(hold, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  for (const char* file : files) ::unlink(file);
  if (*mark != '\0') ::unlink(mark);
  ::_exit(0);
}

}  // namespace

void AwaitBackgroundDrop() {
  if (Running < 0) return;
  char byte = 0;
  while (::read(Running, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(Running);
  Running = -1;
}

void HoldNextBackgroundDrop(int hold) { Hold = hold; }

void DropInTheBackground(const std::vector<std::string>& files, const std::string& mark) {
  AwaitBackgroundDrop();
  const int hold = Hold;
  Hold = -1;
  // A few files go at once (in less time than a fork takes): their
  // removal is done when the program ends.
  if (hold < 0 && files.size() <= FewFiles) return DropHere(files, mark);
  // Every name as the child will read it, made before the fork.
  std::vector<const char*> names;
  names.reserve(files.size());
  for (const std::string& file : files) names.push_back(file.c_str());
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return DropHere(files, mark);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return DropHere(files, mark);
  }
  if (child == 0) {
    ::close(ends[0]);
    if (::fork() == 0) DropDetached(names, mark.c_str(), ends[1], hold);
    ::_exit(0);
  }
  ::close(ends[1]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  Running = ends[0];
}

}  // namespace solvarion
