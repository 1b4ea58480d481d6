// One run of the headless runner on a case file in a child process: wall
// time, CPU time and peak memory of the child (getrusage of the waited-for
// process), the solver statistics the report prints (MATHINFO) and the end
// concentrations of the save file.
#pragma once
#include <map>
#include <string>

namespace bench {

struct RunnerResult {
  bool ok = false;
  bool timedOut = false;
  std::string problem;           // why it failed (exit status, last lines of its output)
  double wallSeconds = 0.0, cpuSeconds = 0.0;
  long peakKb = 0;               // ru_maxrss of the child
  long steps = -1, fevals = -1, jacobians = -1;
  std::map<std::string, double> end;  // CON(name) of the save file
};

// Forks the process that starts the runners from now on; call it first in
// main, while the benchmark is small and has no threads (without it the
// runners are forked from the benchmark, whose memory then counts as theirs).
void StartLauncher();

// Runs RUNNER on CASE_PATH (a .slc in its own folder, which receives the
// report, table and save file), stopped with SIGTERM (then SIGKILL) after
// TIMEOUT seconds. Its messages go into a file; under a terminal
// (script -qec) either to that terminal, which draws the progress line, or
// still into the file: the two differ only in the progress line.
enum class Output : char { File, Terminal, FileUnderTerminal };
RunnerResult RunRunner(const std::string& runner, const std::string& casePath, double timeoutSeconds,
                       Output output = Output::File);

}  // namespace bench
