// The two readings a case check makes of a case of 100,000 reactions, each
// alone in a fresh process as the checker makes it: the run's reader
// (TranslateCase) and the window's reader (LOADCASE with its second pass).
// Four cases: one reaction added that the run takes, one refused for its
// order, one that unbalances the system and a charged one. Median of five
// (CPU user and system, page faults, elapsed) per reading; not run by the
// tests. Arguments: [REACTIONS] [TIMES] [run|window].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/messages.h"
#include "engine/run/run_driver.h"
#include "tools/heap_tuning.h"

using namespace solvarion;

namespace {

// Each reaction turns S(i) into S(i+1) with E on both sides. For REACTIONS = 2 the text holds RE1:
// S1 + E = S2 + E and RE2: S2 + E = S3 + E, then ADDED as RE3, so the line under test is the last
// reaction read.
std::string ChainCase(int reactions, const std::string& added) {
  std::string text = "$IDENTIFICATION\n chain\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i)
    text += "RE" + std::to_string(i) + ": S" + std::to_string(i) + " + E = S" + std::to_string(i + 1) + " + E; A=1E3\n";
  text += "RE" + std::to_string(reactions + 1) + ": " + added + "\n";
  text += "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  return text;
}

// Answers in place of a user, so that a question raised during the reading cannot hold up the
// child: ask gives the default, askAll 'N'.
class Silent final : public MessagePort {
 public:
  void show(Box, const std::string&, const std::string&) override {}
  char ask(Buttons, bool defaultYes, const std::string&, const std::string&) override { return defaultYes ? 'Y' : 'N'; }
  char askAll(const std::string&) override { return 'N'; }
  void setStatusText(int, const std::string&) override {}
};

class Quiet final : public CaseLog {
 public:
  void line(std::string_view) override {}
};

// The child sends this struct through the pipe as raw bytes, so it must stay trivially copyable:
// no strings or vectors. Times are in seconds.
struct Figures {
  double user = 0, sys = 0, elapsed = 0;
  long faults = 0;
  char verdict = '?';  // 't' taken, 'r' refused
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// One reading of PATH in a fresh child; the child's own figures for the reading.
Figures ReadOnce(const std::string& path, bool run) {
  // The pipe must exist before the fork, so that both processes hold its ends.
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The ports, hooks and log are set up before the first getrusage, which keeps their cost out
    // of the figures.
    TuneHeap();
    SetMessagePort(std::make_shared<Silent>());
    SetProgressPort(nullptr);
    CaseWindowHooks none;
    ThreadCaseWindowHooks hooks(none);
    ScopedCaseLog quiet(std::make_shared<Quiet>());
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    bool taken = false;
    if (run) {
      // An EngineErrorExit counts as a refusal: TAKEN keeps its false and the figures are still
      // taken.
      try {
        taken = TranslateCase(path);
      } catch (const EngineErrorExit&) {
      }
      CH(INPUT).close();
    } else {
      taken = LOADCASE(path, false);
    }
    Figures f;
    f.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    f.user = Seconds(after.ru_utime) - Seconds(before.ru_utime);
    f.sys = Seconds(after.ru_stime) - Seconds(before.ru_stime);
    // Minor and major faults are added together, as growth since BEFORE.
    f.faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
    f.verdict = taken ? 't' : 'r';
    // Leaving through _exit skips the stdio flush; otherwise table lines still buffered in the
    // parent at the fork could be printed a second time by the child.
    if (::write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  Figures f;
  // With the parent's write end closed, a child that dies early gives end of file here rather than
  // a wait without end; '!' is printed as "failed".
  if (::read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.verdict = '!';
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return f;
}

// Takes a copy, so the caller's order survives the sort. Five values give index 2, the middle one;
// four also give index 2, the upper of the two middle ones. V must not be empty.
template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int times = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string only = argc > 3 ? argv[3] : "";
  // The process id in the name keeps two benchmarks running at once out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion-reader-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The chain forces S1, S2, S3 and so on to one common mass m, so S1 + S2 = S3 would need 2m = m;
  // that is what unbalances the third case.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"taken", "S1 = S3; A=1"},
      {"order 4", "S1 + S2 + S3 = S4; A=1"},
      {"unbalancing", "S1 + S2 = S3; A=1"},
      {"charged", "Fe[++] = Fe[+++] + e[-]; A=1"}};
  std::printf("%d reactions, median of %d, each reading in a fresh process\n", n, times);
  std::printf("%-8s %-12s %8s %8s %8s %8s %8s  %s\n", "reader", "case", "cpu ms", "user", "sys", "elapsed", "faults",
              "verdict");
  for (const bool run : {true, false}) {
    if (!only.empty() && only != (run ? "run" : "window")) continue;
    for (const auto& [name, line] : cases) {
      const auto file = dir / "chain.slc";
      // The temporary stream is closed at the end of this statement, so the whole case is written
      // out before a child opens it.
      std::ofstream(file) << ChainCase(n, line);
      std::vector<double> cpu, user, sys, elapsed;
      std::vector<long> faults;
      char verdict = '?';
      for (int k = 0; k < times; ++k) {
        const Figures f = ReadOnce(file.string(), run);
        cpu.push_back(f.user + f.sys);
        user.push_back(f.user);
        sys.push_back(f.sys);
        elapsed.push_back(f.elapsed);
        faults.push_back(f.faults);
        // The verdict shown is that of the last reading, while the figures are medians over all of
        // them.
        verdict = f.verdict;
      }
      // Each column has its own median, so cpu need not equal user plus sys: users 1, 2, 3 with
      // sys 3, 1, 1 give sums 4, 3, 4 and a cpu of 4 beside 2 and 1. The factor 1e3 turns seconds
      // into ms.
      std::printf("%-8s %-12s %8.0f %8.0f %8.0f %8.0f %8ld  %s\n", run ? "run" : "window", name.c_str(),
                  1e3 * Median(cpu), 1e3 * Median(user), 1e3 * Median(sys), 1e3 * Median(elapsed), Median(faults),
                  verdict == 't' ? "taken" : verdict == 'r' ? "refused" : "failed");
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
