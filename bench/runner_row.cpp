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

long CountAfter(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return -1;
  const std::size_t eq = line.find('=', at + label.size() - 1);
  return eq == std::string::npos ? -1 : std::atol(line.c_str() + eq + 1);
}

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
    r.end[line.substr(4, close - 4)] = std::strtod(line.c_str() + eq + 1, nullptr);
  }
}

std::string LastLines(const std::string& path, int count) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::string out;
  for (std::size_t i = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
    out += (out.empty() ? "" : " | ") + lines[i];
  return out;
}

}  // namespace

RunnerResult RunRunner(const std::string& runner, const std::string& casePath, double timeoutSeconds) {
  namespace fs = std::filesystem;
  RunnerResult r;
  const fs::path path(casePath);
  const std::string base = (path.parent_path() / path.stem()).string();
  for (const char* ext : {".res", ".sav", ".tbl", ".out"}) fs::remove(base + ext);
  const std::string outPath = base + ".out";

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    r.problem = "fork failed";
    return r;
  }
  if (pid == 0) {
    // The child: in the case's folder, its messages into <base>.out.
    if (chdir(path.parent_path().c_str()) != 0) _exit(127);
    const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
    const std::string name = path.filename().string();
    execl(runner.c_str(), runner.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // A watchdog stops a run that takes too long: first as Ctrl-C would
  // (the report gets its error block), then for good.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return finished; })) return;
    r.timedOut = true;
    kill(pid, SIGTERM);
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) kill(pid, SIGKILL);
  });
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  {
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();

  r.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec * 1e-6;
  r.peakKb = usage.ru_maxrss;
  ReadReport(base + ".res", r);
  ReadSaveFile(base + ".sav", r);
  if (r.timedOut) {
    r.problem = "stopped after " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.problem = (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "signal " + std::to_string(WTERMSIG(status))) +
                ": " + LastLines(outPath, 2);
  } else if (r.end.empty()) {
    r.problem = "no end concentrations in " + base + ".sav";
  } else {
    r.ok = true;
  }
  return r;
}

}  // namespace bench
