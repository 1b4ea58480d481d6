/*
 * Runs a program on a case file in a child process, measures it from outside and gathers its
 * results from the files it leaves. RunRunner sends the request through a pipe to the launcher
 * process, which forks the runner, waits for it under a watchdog and sends back a Spawned; without
 * a launcher RunRunner does the same in its own process. The report and save file are then parsed
 * into the RunnerResult. The two pipe ends in the global launcher are the shared state, and
 * requests go one at a time, each answered before the next.
 */
#include "runner_row.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Gives -1 when the label or an '=' after it is missing, which callers take as "not on this line".
// "TOTAL NUMBER OF INTEGRATION STEPS = 123" gives 123, as atol skips the blanks.
long CountAfter(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return -1;
  const std::size_t eq = line.find('=', at + label.size() - 1);
  return eq == std::string::npos ? -1 : std::atol(line.c_str() + eq + 1);
}

// A missing file or label leaves the -1 defaults of R in place; if a label occurs more than once,
// the last value stands.
void ReadReport(const std::string& path, RunnerResult& r) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (long v = CountAfter(line, "TOTAL NUMBER OF INTEGRATION STEPS"); v >= 0) r.steps = v;
    if (long v = CountAfter(line, "TOTAL NUMBER OF FUNCTION EVALUATIONS"); v >= 0) r.fevals = v;
    if (long v = CountAfter(line, "TOTAL NUMBER OF JACOBIAN EVALUATIONS"); v >= 0) r.jacobians = v;
  }
}

// "CON(name)   =  1.2345678901234567E-04" lines of the save file.
void ReadSaveFile(const std::string& path, RunnerResult& r) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CON(", 0) != 0) continue;
    const std::size_t close = line.find(')'), eq = line.find('=');
    if (close == std::string::npos || eq == std::string::npos || eq < close) continue;
    // For "CON(H2O) = 1" the ')' is at 7, so substr(4, 3) gives H2O. A name that comes again
    // overwrites its earlier value.
    r.end[line.substr(4, close - 4)] = std::strtod(line.c_str() + eq + 1, nullptr);
  }
}

std::string LastLines(const std::string& path, int count) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::string out;
  // Starts COUNT lines before the end, or at 0 when there are fewer: 5 lines with COUNT 2 start at
  // index 3. The test comes first because the unsigned subtraction would wrap around.
  for (std::size_t i = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
    out += (out.empty() ? "" : " | ") + lines[i];
  return out;
}

// What the waited-for child left: times, peak memory, how it ended.
struct Spawned {
  double wallSeconds = 0.0, cpuSeconds = 0.0;
  long peakKb = 0;
  int status = 0;
  bool timedOut = false;
  bool forked = false;
};

// Runs RUNNER on the case file NAME in the folder DIR, its messages into
// OUT_PATH, and waits for it; a watchdog stops a run that takes too long:
// first as Ctrl-C would (the report gets its error block), then for good.
// Under a terminal (script -qec) the runner's messages go to it, as when a
// user runs it by hand, and from there into OUT_PATH, or (FileUnderTerminal)
// straight into OUT_PATH.
Spawned SpawnAndWait(const std::string& runner, const std::string& dir, const std::string& name,
                     const std::string& outPath, double timeoutSeconds, Output output) {
  Spawned s;
  // Taken before the fork, so the wall time includes starting the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return s;
  s.forked = true;
  if (pid == 0) {
    // Failures between fork and exec end in status 127, which RunRunner reports as an exit status.
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
    if (output != Output::File) {
      std::string command = "exec '" + runner + "' '" + name + "'";
      if (output == Output::FileUnderTerminal) command += " >'" + outPath + "' 2>&1";
      // With -e script passes on the exit status of the command, so a failed runner still shows in
      // STATUS; /dev/null takes the typescript, and the copy script writes to its stdout lands in
      // OUT_PATH.
      execlp("script", "script", "-qec", command.c_str(), "/dev/null", static_cast<char*>(nullptr));
    } else {
      execl(runner.c_str(), runner.c_str(), name.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    // Returns at once when the run ends in time. Otherwise SIGTERM is sent and the runner has 5
    // more seconds before SIGKILL.
    if (cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return finished; })) return;
    s.timedOut = true;
    kill(pid, SIGTERM);
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) kill(pid, SIGKILL);
  });
  rusage usage{};
  // A signal may interrupt the wait, which is then taken up again; wait4 gives the usage of this
  // one child rather than the sum over all children so far.
  while (wait4(pid, &s.status, 0, &usage) < 0 && errno == EINTR) {
  }
  s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  {
    // FINISHED changes under the mutex, so the watchdog cannot miss the wake-up between testing it
    // and going to sleep.
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  // The watchdog refers to locals of this function and may write s.timedOut, so it must end before
  // S is returned.
  watchdog.join();
  s.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec * 1e-6;
  s.peakKb = usage.ru_maxrss;
  return s;
}

// The launcher: a process forked while the benchmark is still small that
// starts the runners. A child's ru_maxrss counts the memory of the process it
// was forked from (the kernel carries it across exec), so runners forked
// from the benchmark itself would show its CVODE matrices as their own.
struct Launcher {
  // -1 means no launcher is running; RunRunner tests toLauncher for it.
  int toLauncher = -1, fromLauncher = -1;
};
Launcher launcher;

// A pipe may take fewer bytes than asked, so the loop goes on from where the last write stopped.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// End of file before SIZE bytes counts as failure; that is how either side notices that the other
// has gone.
bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteString(int fd, const std::string& text) {
  const std::size_t size = text.size();
  return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), size);
}

bool ReadString(int fd, std::string& text) {
  std::size_t size = 0;
  // A length above 1 MiB (1048576) is refused before memory is set aside for it.
  if (!ReadAll(fd, &size, sizeof size) || size > (1u << 20)) return false;
  text.assign(size, '\0');
  return ReadAll(fd, text.data(), size);
}

[[noreturn]] void ServeLaunches(int requests, int replies) {
  for (;;) {
    std::string runner, dir, name, outPath;
    double timeout = 0.0;
    Output output = Output::File;
    // The fields must be read in the order and with the types RunRunner writes them: runner, dir,
    // name, outPath, timeout, output. When the benchmark ends, its pipe end closes, the read fails
    // and the launcher exits.
    if (!ReadString(requests, runner) || !ReadString(requests, dir) || !ReadString(requests, name) ||
        !ReadString(requests, outPath) || !ReadAll(requests, &timeout, sizeof timeout) ||
        !ReadAll(requests, &output, sizeof output))
      _exit(0);
    const Spawned s = SpawnAndWait(runner, dir, name, outPath, timeout, output);
    if (!WriteAll(replies, &s, sizeof s)) _exit(0);
  }
}

}  // namespace

void StartLauncher() {
  int requests[2], replies[2];
  if (pipe(requests) != 0) return;
  if (pipe(replies) != 0) {
    close(requests[0]);
    close(requests[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Each side closes the ends it does not use; a write end of the request pipe kept here would
    // hide the benchmark's exit from the launcher.
    close(requests[1]);
    close(replies[0]);
    ServeLaunches(requests[0], replies[1]);
  }
  close(requests[0]);
  close(replies[1]);
  // The launcher fields keep their -1, so runs go on with direct forks.
  if (pid < 0) {
    close(requests[1]);
    close(replies[0]);
    return;
  }
  launcher = {requests[1], replies[0]};
}

RunnerResult RunRunner(const std::string& runner, const std::string& casePath, double timeoutSeconds, Output output) {
  namespace fs = std::filesystem;
  RunnerResult r;
  const fs::path path(casePath);
  const std::string base = (path.parent_path() / path.stem()).string();
  // Files of an earlier run go first, so that a run that fails early cannot be credited with old
  // results.
  for (const char* ext : {".res", ".sav", ".tbl", ".out"}) fs::remove(base + ext);
  const std::string outPath = base + ".out";
  const std::string dir = path.parent_path().string(), name = path.filename().string();

  Spawned s;
  if (launcher.toLauncher >= 0 &&
      !(WriteString(launcher.toLauncher, runner) && WriteString(launcher.toLauncher, dir) &&
        WriteString(launcher.toLauncher, name) && WriteString(launcher.toLauncher, outPath) &&
        WriteAll(launcher.toLauncher, &timeoutSeconds, sizeof timeoutSeconds) &&
        WriteAll(launcher.toLauncher, &output, sizeof output) && ReadAll(launcher.fromLauncher, &s, sizeof s))) {
    r.problem = "the launcher process is gone";
    return r;
  }
  if (launcher.toLauncher < 0) s = SpawnAndWait(runner, dir, name, outPath, timeoutSeconds, output);
  if (!s.forked) {
    r.problem = "fork failed";
    return r;
  }
  r.wallSeconds = s.wallSeconds;
  r.cpuSeconds = s.cpuSeconds;
  r.peakKb = s.peakKb;
  r.timedOut = s.timedOut;
  const int status = s.status;
  ReadReport(base + ".res", r);
  ReadSaveFile(base + ".sav", r);
  // The timeout is tested first, because a runner stopped by SIGTERM may still exit with status 0.
  if (r.timedOut) {
    r.problem = "stopped after " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.problem = (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "signal " + std::to_string(WTERMSIG(status))) +
                ": " + LastLines(outPath, 2);
  } else if (r.end.empty() && path.extension() != ".slj") {  // a job's runs keep their own
    r.problem = "no end concentrations in " + base + ".sav";
  } else {
    r.ok = true;
  }
  return r;
}

}  // namespace bench
