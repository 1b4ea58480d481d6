// The runner under an unlucky environment: every stop signal at every phase
// of a run or a job, a second signal, a closed output pipe, a file size and
// a processor time limit. Each ends with a status that tells how the run
// ended, the user's files whole (old or new, never half), and no temporary
// file or lock left beside them. The signals are sent on cues the runner
// itself gives (its progress line, its log, its report growing), never
// after a guessed pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/engine/raw_terminal.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

std::string CaseText(const std::string& more) {
  return "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n" + more + "$ENDDATA\n";
}

// Integrates for minutes unless stopped (the processor time limit's case).
const std::string LongCase = CaseText("$INTEGRATION\nTEND=1.0E6\nHMAX=1.0E-4\n");
// Integrates at once, then writes a result table of 20,001 rows (the stop,
// asked while the table is held at its first row, ends it long before).
constexpr int ManyPrints = 20000;
const std::string ManyRowsCase =
    CaseText("$INTEGRATION\nTEND=10\n$OUTPUTCONTROL\nPRINTS=" + std::to_string(ManyPrints) + "\n$GRAPHICS\nPE1: X\n");
// Small and quick, with a graphics table and a save file.
const std::string SmallCase = CaseText("$INTEGRATION\nTEND=2\n$OUTPUTCONTROL\nPRINTS=4\nSAVE\n$GRAPHICS\nPE1: X\n");

// A job of two steps, step.slc and step2.slc; StepCase makes a plot table
// of some 370 rows (9 kB: 200 steps and the rows of log time axes from its
// first step on), SlowStepCase integrates for minutes.
const std::string JobText =
    "$Solvarion Job\n Two steps.\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E+00\n"
    "CASEFILE ./step.slc\nSTEP 2\nTSTART  1.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./step2.slc\n"
    "$Output control\nCYCLES=1\n$End Job\n";
const std::string StepCase =
    CaseText("$INTEGRATION\nTEND=1\nHMAX=5.0E-3\n$OUTPUTCONTROL\nPRINTS=1\n$GRAPHICS\nMAXPLOTSTEPS=400\nPE1: X\n");
const std::string SlowStepCase = CaseText("$INTEGRATION\nTEND=1\nHMAX=1.0E-8\n$GRAPHICS\nPE1: X\n");

// When the signal goes.
enum class Phase {
  None,          // no signal
  Reading,       // at once: before the case (or the job) is read
  Integrating,   // the run is held at its first step (SOLVARION_RUN_LATCH)
  WritingTables, // the run is held at the result table's first row
  BetweenSteps,  // the job's log names the copy of its second run
  Held,          // the job is held where it names a step case (Limits::latch)
};

struct Limits {
  long fileSize = 0;   // RLIMIT_FSIZE in bytes (0: none)
  long cpuSeconds = 0; // soft RLIMIT_CPU (0: none)
  long cpuHard = 0;    // hard RLIMIT_CPU (0: 30 s above the soft)
  bool closedOutput = false;  // standard output and error a pipe nobody reads
};

struct Ended {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it
  std::string err;
};

using solvarion::test::Terminal;

// The hidden files in DIR: temporaries of replacements and locks.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().filename().string());
  return hidden;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the signal S sent to PID is no longer pending (taken by its
// handler) or PID has ended: a second one sent then is a signal of its own,
// never merged into the first, however long the runner waits for a core.
void WaitTaken(pid_t pid, int s) {
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (;;) {
    std::ifstream in(status);
    std::string line;
    bool pending = false, read = false, ended = false;
    while (std::getline(in, line)) {
      if (line.starts_with("State:")) ended = line.find_first_of("ZX", 6) != std::string::npos;
      if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
      read = true;
      pending = pending || (std::stoull(line.substr(7), nullptr, 16) >> (s - 1) & 1) != 0;
    }
    if (!read || !pending || ended) return;
    ::usleep(1000);
  }
}

// Sends SIGNALS one after the other, each once the one before was taken.
void SendAll(pid_t pid, const std::vector<int>& signals) {
  for (int s : signals) {
    ::kill(pid, s);
    WaitTaken(pid, s);
  }
}

// Runs the runner on ARG in DIR; SIGNALS go (one after the other) at PHASE.
// LATCH: where a job waits for them (SOLVARION_STEP_LATCH, "NAME:K": the
// K-th naming of its step case NAME).
// RUNLATCH: a point of the run where it waits (SOLVARION_RUN_LATCH), with
// PHASE Held.
Ended RunRunner(const fs::path& dir, const std::string& arg, Phase phase, const std::vector<int>& signals,
          const Limits& limits = {}, const std::string& latch = "", const std::string& runLatch = "") {
  Terminal terminal;
  int pipeEnds[2] = {-1, -1};
  const bool watched = phase != Phase::None && phase != Phase::Reading;
  if (!limits.closedOutput && !terminal.open()) {
    ADD_FAILURE() << "no terminal: " << std::strerror(errno);
    return {};
  }
  if (limits.closedOutput && ::pipe(pipeEnds) != 0) return {};
  // Blocked from before the fork: a signal sent at once waits for the handler.
  sigset_t blocked, before;
  sigemptyset(&blocked);
  if (phase == Phase::Reading)
    for (int s : signals) sigaddset(&blocked, s);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    if (limits.closedOutput) {
      ::close(pipeEnds[0]);  // nobody reads: every write fails with EPIPE
      ::dup2(pipeEnds[1], 1);
      ::dup2(pipeEnds[1], 2);
    } else {
      ::close(terminal.master);
      ::dup2(terminal.slave, 2);
      ::dup2(terminal.slave, 1);
    }
    // The dispositions a shell gives: the runner must set its own.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
    if (limits.fileSize > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.cpuSeconds > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.cpuSeconds),
                         static_cast<rlim_t>(limits.cpuHard > 0 ? limits.cpuHard : limits.cpuSeconds + 30)};
      ::setrlimit(RLIMIT_CPU, &limit);
    }
    if (!latch.empty()) ::setenv("SOLVARION_STEP_LATCH", latch.c_str(), 1);
    if (phase == Phase::Integrating) ::setenv("SOLVARION_RUN_LATCH", "step", 1);
    if (phase == Phase::WritingTables) ::setenv("SOLVARION_RUN_LATCH", "table", 1);
    if (!runLatch.empty()) ::setenv("SOLVARION_RUN_LATCH", runLatch.c_str(), 1);
    // A runner left behind by a test ended from outside ends in the end;
    // a hang while the test watches is caught there (SilentFor).
    ::alarm(600);
    ::execl(SOLVARION_RUNNER, SOLVARION_RUNNER, arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  Ended ended;
  if (phase == Phase::Reading) SendAll(pid, signals);
  if (limits.closedOutput) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
  } else {
    ::close(terminal.slave);
    terminal.slave = -1;
    // Read until the runner has ended (the terminal's read then fails);
    // the signals go once the cue shows.
    const std::string cue = phase == Phase::Integrating     ? "Held at step\n"
                            : phase == Phase::WritingTables ? "Held at table\n"
                            : phase == Phase::BetweenSteps  ? "Analysing " + (dir / "job_2.tmp").string()
                            : phase == Phase::Held          ? std::string("Held at ")
                                                            : "";
    bool sent = !watched;
    char buffer[4096];
    // A runner that says nothing for this long hangs: a slow one that goes
    // on (its progress line redraws every second) is never taken for one.
    constexpr auto SilentFor = std::chrono::seconds(90);
    auto heard = std::chrono::steady_clock::now();
    for (;;) {
      pollfd ready{terminal.master, POLLIN, 0};
      const int n = ::poll(&ready, 1, 1000);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) {
        const ssize_t got = ::read(terminal.master, buffer, sizeof buffer);
        if (got <= 0 && errno != EINTR) break;
        if (got > 0) {
          ended.err.append(buffer, static_cast<std::size_t>(got));
          heard = std::chrono::steady_clock::now();
        }
      }
      if (std::chrono::steady_clock::now() - heard > SilentFor) {
        ADD_FAILURE() << "the runner hangs, silent since:\n" << ended.err;
        ::kill(pid, SIGKILL);
        break;
      }
      if (sent) continue;
      if (ended.err.find(cue) != std::string::npos) {
        SendAll(pid, signals);
        sent = true;
      }
    }
    EXPECT_TRUE(sent) << "no cue:\n" << ended.err;
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) ended.signal = WTERMSIG(raw);
  return ended;
}

const char* SignalName(int s) {
  switch (s) {
    case SIGINT: return "INT";
    case SIGTERM: return "TERM";
    case SIGHUP: return "HUP";
    case SIGXCPU: return "XCPU";
  }
  return "?";
}

class RunnerEnvironment : public testing::DriverFixture {
 protected:
  // The folder holds only CASES (name, text) and an old report of each.
  void Fresh(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    for (const auto& [name, text] : files) Write(name, text);
  }
  std::vector<std::string> ReportLines(const std::string& name) { return Lines((dir_ / name).string()); }
};

// Every stop signal at every phase: the run (the job) ends as stopped with
// status 1, its report says so, nothing is left half, no temporary, no lock.
TEST_F(RunnerEnvironment, EveryStopSignalAtEveryPhaseEndsTheRunAsStoppedAndLeavesNothing) {
  const std::string old = "the report of the run before\n";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) {
    for (const Phase phase : {Phase::Reading, Phase::Integrating, Phase::WritingTables, Phase::BetweenSteps}) {
      const std::string what = std::string(SignalName(signal)) + " at phase " + std::to_string(static_cast<int>(phase));
      if (phase == Phase::BetweenSteps) {
        Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", SlowStepCase},
               {"job.rej", "# Sequential Analysis - Solvarion Job: " + (dir_ / "job").string() + "\n"}});
        const Ended ended = RunRunner(dir_, "job.slj", phase, {signal});
        EXPECT_EQ(ended.status, 1) << what << "\n" << ended.err;
        EXPECT_NE(ended.err.find("Simulation interrupted"), std::string::npos) << what << "\n" << ended.err;
        const auto report = ReportLines("job.res");
        EXPECT_NE(std::find(report.begin(), report.end(), "Job interrupted, no result table"), report.end()) << what;
        // The result table of the job before is not left to pass for this one's.
        EXPECT_FALSE(fs::exists(dir_ / "job.rej")) << what;
        EXPECT_TRUE(fs::exists(dir_ / "job_1.res")) << what;
        EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
        continue;
      }
      const std::string& text = phase == Phase::WritingTables ? ManyRowsCase : SmallCase;
      Fresh({{"c.slc", text}, {"c.res", old}});
      const Ended ended = RunRunner(dir_, "c.slc", phase, {signal});
      EXPECT_EQ(ended.status, 1) << what << "\n" << ended.err;
      EXPECT_NE(ended.err.find(" Calculation stopped by user"), std::string::npos) << what << "\n" << ended.err;
      const auto report = ReportLines("c.res");
      ASSERT_GE(report.size(), 3u) << what;
      EXPECT_NE(std::find(report.begin(), report.end(), " Calculation stopped by user"), report.end()) << what;
      // A stopped run writes no graphics table or save file.
      EXPECT_FALSE(fs::exists(dir_ / "c.tbl")) << what;
      EXPECT_FALSE(fs::exists(dir_ / "c.sav")) << what;
      if (phase == Phase::WritingTables) {
        // The stop ends the table at once, not after its last row.
        EXPECT_LT(report.size(), static_cast<std::size_t>(ManyPrints / 2)) << what;
      }
      EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
    }
  }
}

// A stop signal while a job reads, checks, starts or prepares a step (the
// job held there until the signal came, whatever the machine's speed) ends
// the job there as stopped: status 1, "Simulation interrupted", nothing of
// a later phase done or told, no result table, no temporary, no lock.
TEST_F(RunnerEnvironment, EveryStopSignalWhileAJobReadsChecksOrPreparesAStepStopsItThere) {
  const std::string three = "STEP 3\nTSTART  2.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./step3.slc\n";
  std::string jobOfThree = JobText;
  jobOfThree.insert(jobOfThree.find("$Output control"), three);
  // Step 3's plot expression differs from step 1's: only the check asks about it.
  std::string otherPlot = StepCase;
  otherPlot.replace(otherPlot.find("PE1: X"), 6, "PE1: P");
  const struct {
    const char* phase;
    std::string step3;   // the text of step3.slc ("": none)
    const char* latch;   // where the job is held
    const char* never;   // what a job that went on would tell
    bool report;         // the job had started: its report tells the stop
  } rows[] = {
      {"reading step 2", "", "step2.slc:1", "does not exist", false},
      {"checking step 2", otherPlot, "step2.slc:2", "Shall I correct", false},
      {"starting with step 1", StepCase, "step.slc:3", "Analysing", false},
      {"preparing run 2", StepCase, "step2.slc:3", "job_2.tmp", true},
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) {
    for (const auto& row : rows) {
      const std::string what = std::string(SignalName(signal)) + " " + row.phase;
      Fresh({{"job.slj", jobOfThree}, {"step.slc", StepCase}, {"step2.slc", StepCase}});
      if (!row.step3.empty()) Write("step3.slc", row.step3);
      const Ended ended = RunRunner(dir_, "job.slj", Phase::Held, {signal}, {}, row.latch);
      EXPECT_EQ(ended.status, 1) << what << "\n" << ended.err;
      EXPECT_NE(ended.err.find("Simulation interrupted"), std::string::npos) << what << "\n" << ended.err;
      const auto at = ended.err.find("Held at ");
      ASSERT_NE(at, std::string::npos) << what << "\n" << ended.err;
      EXPECT_EQ(ended.err.find(row.never, at), std::string::npos) << what << "\n" << ended.err;
      EXPECT_EQ(ended.err.find("Error"), std::string::npos) << what << "\n" << ended.err;
      if (row.report) {
        const auto report = ReportLines("job.res");
        EXPECT_NE(std::find(report.begin(), report.end(), "Job interrupted, no result table"), report.end()) << what;
      } else {
        EXPECT_FALSE(fs::exists(dir_ / "job.res")) << what;
        EXPECT_FALSE(fs::exists(dir_ / "job_1.tmp")) << what;
      }
      EXPECT_FALSE(fs::exists(dir_ / "job.rej")) << what;
      EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
    }
  }
}

// A job of 1, 300 and 3,000 steps (each the same quick case) stopped at
// every phase, held there until the stop came: reading, checking and
// starting with step 1, judging the files under the job's names, the
// integration and the report of run 1, preparing run 2, and a step's case
// read between its two passes. Each ends there as interrupted, nothing of a
// later phase done or told; none waits for the job's other steps (a job
// that judged its names without looking at the stop, a quarter of an hour
// for 3,000 steps, is taken for hanging).
TEST_F(RunnerEnvironment, AStopAtEveryPhaseOfAJobOfAnyNumberOfStepsEndsItThere) {
  // The step case's second pass finds a reaction it refuses: told only by
  // a read that goes on after its first pass.
  const std::string refusedLater = CaseText("$INTEGRATION\nTEND=1\nHMAX=5.0E-3\n$OUTPUTCONTROL\nPRINTS=1\n")
                                       .replace(0, std::string("$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n").size(),
                                                "$CHEMICAL REACTIONS\nRE1: X = P[+]; A=0.5\n");
  for (const int steps : {1, 300, 3000}) {
    std::string job = "$Solvarion Job\n Many steps.\n$Job List\n";
    for (int k = 1; k <= steps; ++k) job += "STEP " + std::to_string(k) + "\nCASEFILE ./step.slc\n";
    job += "$Output control\nCYCLES=" + std::string(steps == 1 ? "2" : "1") + "\n$End Job\n";
    // The job names its step case once as it reads each step, once as it
    // checks it (a case found good is not read again for a later step),
    // once as it starts with step 1 and as it prepares run 2.
    const std::string n = std::to_string(steps);
    const struct {
      std::string phase, latch, runLatch;
      bool started;   // the job began: its report tells the stop
      std::string step;  // the step case
    } rows[] = {
        {"reading step 1", "step.slc:1", "", false, StepCase},
        {"checking step 1", "step.slc:" + std::to_string(steps + 1), "", false, StepCase},
        {"starting with step 1", "step.slc:" + std::to_string(steps + 2), "", false, StepCase},
        {"judging the job's files", "", "job files", false, StepCase},
        {"integrating run 1", "", "step", true, StepCase},
        {"writing run 1's report", "", "table", true, StepCase},
        {"preparing run 2", "step.slc:" + std::to_string(steps + 3), "", true, StepCase},
        {"between a read's passes", "", "read", false, refusedLater},
    };
    for (const auto& row : rows) {
      const std::string what = row.phase + " of a job of " + n + " steps";
      SCOPED_TRACE(what);
      Fresh({{"job.slj", job}, {"step.slc", row.step}});
      const Ended ended = RunRunner(dir_, "job.slj", Phase::Held, {SIGINT}, {}, row.latch, row.runLatch);
      EXPECT_EQ(ended.status, 1) << ended.err;
      EXPECT_NE(ended.err.find("Simulation interrupted"), std::string::npos) << ended.err;
      const auto at = ended.err.find("Held at ");
      ASSERT_NE(at, std::string::npos) << ended.err;
      EXPECT_EQ(ended.err.find("Error", at), std::string::npos) << ended.err;
      EXPECT_EQ(ended.err.find("ELECTRO", at), std::string::npos) << ended.err;
      EXPECT_EQ(ended.err.find("job_2.tmp", at), std::string::npos) << ended.err;
      EXPECT_EQ(fs::exists(dir_ / "job.res"), row.started) << ended.err;
      EXPECT_EQ(fs::exists(dir_ / "job_1.tmp"), row.started);
      EXPECT_FALSE(fs::exists(dir_ / "job.rej"));
      EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
    }
  }
}

// A second signal ends the runner at once, by that signal: every result
// file is either the old one or a whole new one, and what it says of each
// file is one thing, not both.
TEST_F(RunnerEnvironment, ASecondSignalEndsAtOnceLeavingWholeFilesAndNoTemporaryOrLock) {
  const std::string old = "the report of the run before\n";
  for (const Phase phase : {Phase::Integrating, Phase::WritingTables}) {
    Fresh({{"c.slc", phase == Phase::Integrating ? SmallCase : ManyRowsCase}, {"c.res", old}});
    const Ended ended = RunRunner(dir_, "c.slc", phase, {SIGINT, SIGINT});
    const std::string report = Slurp(dir_ / "c.res");
    if (ended.signal == SIGINT) {
      EXPECT_NE(ended.err.find("Ended at once by a second signal"), std::string::npos) << ended.err;
      const auto kept = ended.err.find("Not written, left as they were:");
      const auto written = ended.err.find("Written before the end:");
      EXPECT_FALSE(kept != std::string::npos && written != std::string::npos &&
                   ended.err.find("c.res", kept) < ended.err.find('\n', kept) &&
                   ended.err.find("c.res", written) != std::string::npos)
          << ended.err;
      // The old report, or the stopped run's whole report.
      EXPECT_TRUE(report == old || report.find(" Calculation stopped by user") != std::string::npos)
          << report.substr(0, 300);
    } else {
      // The stopped run had ended before the second came.
      EXPECT_EQ(ended.status, 1) << ended.err;
    }
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << static_cast<int>(phase);
  }
}

// A second signal in a job tells the results written, never the copies of
// the cases the job ran from.
TEST_F(RunnerEnvironment, ASecondSignalInAJobTellsItsResultsNotItsCaseCopies) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", SlowStepCase}});
    const Ended ended = RunRunner(dir_, "job.slj", Phase::BetweenSteps, {SIGINT, SIGINT});
    // No lock or temporary, also of a run that was making one as the second came.
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << ended.err;
    // The job stopped by the first may have ended before the second came.
    if (ended.signal != SIGINT) {
      EXPECT_EQ(ended.status, 1) << ended.err;
      continue;
    }
    const auto written = ended.err.find("Written before the end:");
    ASSERT_NE(written, std::string::npos) << ended.err;
    const std::string line = ended.err.substr(written, ended.err.find('\n', written) - written);
    EXPECT_EQ(line.find(".tmp"), std::string::npos) << line;
  }
}

// A closed output pipe ends no run: its output fails quietly and the status
// says how the run ended; the files are whole.
TEST_F(RunnerEnvironment, AClosedOutputPipeEndsNoRun) {
  Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", StepCase}});
  Ended ended = RunRunner(dir_, "job.slj", Phase::None, {}, {.closedOutput = true});
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "job.rej"));
  const auto report = ReportLines("job.res");
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[report.size() - 3].rfind("Job completed, result table ", 0), 0u) << report[report.size() - 3];
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});

  Fresh({{"c.slc", SmallCase}});
  ended = RunRunner(dir_, "c.slc", Phase::None, {}, {.closedOutput = true});
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
}

// A file size limit is a full disk: the write fails, the run ends with
// status 1 naming the file, the old file stays whole, and a job puts none
// of its files in place (no table cut mid-row).
TEST_F(RunnerEnvironment, AFileSizeLimitIsAWriteErrorThatLeavesTheOldFilesWhole) {
  const std::string old = "the report of the run before\n";
  // A report of some 80 kB.
  Fresh({{"c.slc", CaseText("$INTEGRATION\nTEND=10\n$OUTPUTCONTROL\nPRINTS=2000\n")}, {"c.res", old}});
  Ended ended = RunRunner(dir_, "c.slc", Phase::None, {}, {.fileSize = 16 * 1024});
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find("REPORT FILE COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << ended.err;
  EXPECT_EQ(Slurp(dir_ / "c.res"), old);
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});

  // Each run's table fits; the job's, which gathers them, does not.
  Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", StepCase}});
  ended = RunRunner(dir_, "job.slj", Phase::None, {}, {.fileSize = 12 * 1024});
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find("Error saving job file " + (dir_ / "job.tbl").string()), std::string::npos) << ended.err;
  // Nothing of the job is put in place: no table cut short.
  EXPECT_FALSE(fs::exists(dir_ / "job.tbl"));
  EXPECT_FALSE(fs::exists(dir_ / "job.res"));
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
}

// A run's outputs are put in place together: whichever of the report, the
// graphics table and the save file a size limit cuts short, every old one
// stays as it was (the save file was once replaced by a failed run's), and
// the runner names them.
TEST_F(RunnerEnvironment, AFileSizeLimitOnAnyOutputLeavesEveryOldOutputAsItWas) {
  Fresh({{"c.slc", SmallCase}});
  ASSERT_EQ(RunRunner(dir_, "c.slc", Phase::None, {}).status, 0);
  std::vector<long> sizes;
  for (const char* ext : {".res", ".tbl", ".sav"}) sizes.push_back(static_cast<long>(fs::file_size(dir_ / ("c" + std::string(ext)))));
  std::sort(sizes.begin(), sizes.end());
  ASSERT_LT(sizes[0], sizes[1]);
  ASSERT_LT(sizes[1], sizes[2]);
  // The largest one cut short, the two largest, all three.
  for (const long limit : {sizes[2] - 1, sizes[1] - 1, sizes[0] - 1}) {
    Fresh({{"c.slc", SmallCase}, {"c.res", "old report\n"}, {"c.tbl", "old table\n"}, {"c.sav", "old save\n"}});
    const Ended ended = RunRunner(dir_, "c.slc", Phase::None, {}, {.fileSize = limit});
    EXPECT_EQ(ended.signal, 0) << limit;
    EXPECT_EQ(ended.status, 1) << limit;
    EXPECT_EQ(Slurp(dir_ / "c.res"), "old report\n") << limit;
    EXPECT_EQ(Slurp(dir_ / "c.tbl"), "old table\n") << limit;
    EXPECT_EQ(Slurp(dir_ / "c.sav"), "old save\n") << limit;
    EXPECT_NE(ended.err.find("COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << limit << "\n" << ended.err;
    // The files the run had written are named (one it never began, such as
    // the table after a save file cut short, was not touched at all).
    const auto kept = ended.err.find("OLD FILES KEPT, NOT REPLACED: \"c.res\"");
    EXPECT_NE(kept, std::string::npos) << limit << "\n" << ended.err;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << limit;
  }
}

// A processor time limit stops the run the way a stop signal does, with
// status 1 and the report's stop block; the kernel's later reminders do not
// end it as a second signal would. A shell's "ulimit -t" sets the hard
// limit too, where the kernel kills outright: the runner keeps a second
// below it for the stop (half of it when the limit is one second).
TEST_F(RunnerEnvironment, AProcessorTimeLimitStopsTheRun) {
  for (const Limits limits :
       {Limits{.cpuSeconds = 1}, Limits{.cpuSeconds = 2, .cpuHard = 2}, Limits{.cpuSeconds = 1, .cpuHard = 1}}) {
    const std::string what = std::to_string(limits.cpuSeconds) + "/" + std::to_string(limits.cpuHard);
    Fresh({{"c.slc", LongCase}});
    const Ended ended = RunRunner(dir_, "c.slc", Phase::None, {}, limits);
    EXPECT_EQ(ended.signal, 0) << what;
    EXPECT_EQ(ended.status, 1) << what << "\n" << ended.err;
    EXPECT_NE(ended.err.find("Processor time limit reached"), std::string::npos) << what << "\n" << ended.err;
    const auto report = ReportLines("c.res");
    EXPECT_NE(std::find(report.begin(), report.end(), " Calculation stopped by user"), report.end()) << what;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// An output named like a file the case reads (its measured data) is
// refused before any result is written: the data stay as they were.
TEST_F(RunnerEnvironment, AnOutputNamedLikeADataFileOfTheCaseIsRefused) {
  const std::string data = "0.0 1.0\n1.0 0.6\n";
  const struct {
    std::string save, dataFile, output;
  } cases[] = {
      {"SAVE d.csv", "d.csv", "SAVE"},
      {"SAVE ./d.csv", "d.csv", "SAVE"},
      {"SAVE sub/d.csv", "sub/d.csv", "SAVE"},
      {"SAVE", "c.sav", "SAVE"},  // the default name of the save file
      {"", "c.tbl", "PLOT TABLE"},
      {"SAVE", "./c.tbl", "PLOT TABLE"},
      {"", "c.res", "REPORT"},
      {"MATHINFO", "message.ode", "DLSODA MESSAGE"},
  };
  for (const auto& c : cases) {
    Fresh({{"c.slc", CaseText("$INTEGRATION\nTEND=2\n$OUTPUTCONTROL\n" + c.save + "\n$GRAPHICS\nPE1: X\nDF1: \"" +
                              c.dataFile + "\"\n")},
           {c.dataFile, data}});
    const Ended ended = RunRunner(dir_, "c.slc", Phase::None, {});
    EXPECT_EQ(ended.status, 1) << c.dataFile;
    EXPECT_NE(ended.err.find(c.output + " FILE WOULD REPLACE THE DATA FILE"), std::string::npos) << c.dataFile << "\n"
                                                                                                 << ended.err;
    EXPECT_EQ(Slurp(dir_ / c.dataFile), data) << c.dataFile;
    if (c.dataFile != "c.tbl" && c.dataFile != "./c.tbl") {
      EXPECT_FALSE(fs::exists(dir_ / "c.tbl")) << c.dataFile;
    }
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << c.dataFile;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// A job step whose case file is there but no regular file (a FIFO, a
// device, a folder) is told as such, like a single case, never as missing;
// nothing waits for the FIFO.
TEST_F(RunnerEnvironment, AJobStepThatIsNoRegularFileIsToldAsSuch) {
  for (const std::string kind : {"fifo", "device", "folder", "missing"}) {
    Fresh({{"job.slj", JobText}, {"step.slc", StepCase}});
    const fs::path step2 = dir_ / "step2.slc";
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(step2.c_str(), 0600), 0);
    }
    if (kind == "device") fs::create_symlink("/dev/null", step2);
    if (kind == "folder") fs::create_directory(step2);
    const Ended ended = RunRunner(dir_, "job.slj", Phase::None, {});
    EXPECT_EQ(ended.status, 1) << kind;
    const bool missing = kind == "missing";
    EXPECT_NE(ended.err.find(missing ? " does not exist" : " cannot be read"), std::string::npos) << kind << "\n"
                                                                                              << ended.err;
    EXPECT_EQ(ended.err.find("Not a regular file (a folder, a pipe or a device)") != std::string::npos, !missing)
        << kind << "\n" << ended.err;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << kind;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// The runner's own argument, a case or a job, that is a FIFO, a device or
// a folder is told as no regular file (a case named without extension is
// read as its ".dat" only where no file of its own name is there).
TEST_F(RunnerEnvironment, ACaseOrJobThatIsNoRegularFileIsToldAsSuch) {
  for (const std::string name : {"noext", "c.slc", "j.slj"}) {
    for (const std::string kind : {"fifo", "device", "folder"}) {
      const std::string what = name + " " + kind;
      Fresh({{"noext.dat", SmallCase}});
      const fs::path path = dir_ / name;
      if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << what;
      }
      if (kind == "device") fs::create_symlink("/dev/zero", path);
      if (kind == "folder") fs::create_directory(path);
      const Ended ended = RunRunner(dir_, name, Phase::None, {});
      EXPECT_EQ(ended.status, 1) << what;
      const bool job = name.ends_with(".slj");
      const auto named = ended.err.find(job ? "Can't open jobfile \"" + (dir_ / name).string() + "\"" : name + " IS NOT A REGULAR FILE");
      EXPECT_NE(named, std::string::npos) << what << "\n" << ended.err;
      if (job) {
        EXPECT_NE(ended.err.find("Not a regular file (a folder, a pipe or a device)", named), std::string::npos)
            << what << "\n" << ended.err;
      }
      EXPECT_EQ(ended.err.find("noext.dat"), std::string::npos) << what << "\n" << ended.err;
      EXPECT_FALSE(fs::exists(dir_ / "noext.res")) << what;
      EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
    }
  }
}

// A step case named like a file the job's run writes (its report, a run's
// copy or save file) is never replaced: the run is refused before any file
// is written.
TEST_F(RunnerEnvironment, AJobWhoseOutputsWouldReplaceAStepCaseIsRefused) {
  for (const std::string name : {"job.res", "job_1.tmp", "job_2.sav", "job.rej"}) {
    std::string job = JobText;
    job.replace(job.find("./step2.slc"), 11, "./" + name);
    Fresh({{"job.slj", job}, {"step.slc", StepCase}, {name, StepCase}});
    const Ended ended = RunRunner(dir_, "job.slj", Phase::None, {});
    EXPECT_EQ(ended.status, 1) << name;
    EXPECT_NE(ended.err.find("A file of the job's run would replace " + (dir_ / name).string() + ", which the job reads"),
              std::string::npos)
        << name << "\n" << ended.err;
    EXPECT_EQ(Slurp(dir_ / name), StepCase) << name;
    EXPECT_FALSE(fs::exists(dir_ / "job_1.res")) << name;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << name;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// A graphics table that cannot be opened at all (a folder or a FIFO at its
// name, the case itself) is an output not written: the report and the save
// file of the run before stay as they were, and the block is told once,
// naming no file that is not there.
TEST_F(RunnerEnvironment, AnOutputThatCannotBeOpenedLeavesEveryOldOutput) {
  for (const std::string kind : {"folder", "fifo", "case"}) {
    const std::string base = kind == "case" ? "t" : "c";
    const std::string casePath = kind == "case" ? "t.tbl" : "c.slc";
    Fresh({{casePath, SmallCase}, {base + ".res", "old report\n"}, {base + ".sav", "old save\n"}});
    if (kind == "folder") fs::create_directory(dir_ / "c.tbl");
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo((dir_ / "c.tbl").c_str(), 0600), 0);
    }
    const Ended ended = RunRunner(dir_, casePath, Phase::None, {});
    EXPECT_EQ(ended.status, 1) << kind;
    EXPECT_EQ(Slurp(dir_ / (base + ".res")), "old report\n") << kind;
    EXPECT_EQ(Slurp(dir_ / (base + ".sav")), "old save\n") << kind;
    if (kind == "case") {
      EXPECT_EQ(Slurp(dir_ / casePath), SmallCase);
    }
    EXPECT_NE(ended.err.find("PLOT TABLE FILE"), std::string::npos) << kind << "\n" << ended.err;
    EXPECT_EQ(ended.err.find("the report could not be written"), std::string::npos) << kind << "\n" << ended.err;
    const auto first = ended.err.find("SOLVARION ERROR STOP");
    EXPECT_NE(first, std::string::npos) << kind;
    EXPECT_EQ(ended.err.find("SOLVARION ERROR STOP", first + 1), std::string::npos) << kind << "\n" << ended.err;
    EXPECT_NE(ended.err.find("OLD FILES KEPT, NOT REPLACED: \"" + base + ".res\", \"" + base + ".sav\"\n"),
              std::string::npos)
        << kind << "\n" << ended.err;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << kind;
  }
}

// A job that fails under a size limit leaves every output of the job's
// earlier good run as it was (its report, tables, result table and every
// run's files), and names among the kept files only those that are there.
TEST_F(RunnerEnvironment, AFailingJobLeavesTheOutputsOfItsEarlierRunAsTheyWere) {
  Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", StepCase}});
  const Ended good = RunRunner(dir_, "job.slj", Phase::None, {});
  ASSERT_EQ(good.status, 0) << good.err;
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() != ".tmp" && entry.path().extension() != ".slj" && entry.path().extension() != ".slc")
      before[entry.path().filename().string()] = Slurp(entry.path());
  ASSERT_TRUE(before.contains("job.rej") && before.contains("job_2.sav") && before.contains("job.tbl"));
  for (const long limit : {1500L, 4000L}) {
    const Ended ended = RunRunner(dir_, "job.slj", Phase::None, {}, {.fileSize = limit});
    EXPECT_EQ(ended.status, 1) << limit << "\n" << ended.err;
    for (const auto& [name, text] : before) EXPECT_EQ(Slurp(dir_ / name), text) << limit << " " << name;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".") || entry.path().extension() == ".tmp" || entry.path().extension() == ".slj" ||
          entry.path().extension() == ".slc")
        continue;
      EXPECT_TRUE(before.contains(name)) << limit << " a new file " << name;
    }
    // Every file named as kept is there.
    for (auto at = ended.err.find("KEPT, NOT REPLACED:"); at != std::string::npos;
         at = ended.err.find("KEPT, NOT REPLACED:", at + 1)) {
      const std::string line = ended.err.substr(at, ended.err.find('\n', at) - at);
      for (auto q = line.find('"'); q != std::string::npos; q = line.find('"', line.find('"', q + 1) + 1)) {
        const std::string name = line.substr(q + 1, line.find('"', q + 1) - q - 1);
        EXPECT_TRUE(fs::exists(fs::path(name).is_absolute() ? fs::path(name) : dir_ / name)) << limit << " " << name;
      }
    }
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << limit;
  }
}

// A run of a job that cannot open one of its outputs (a FIFO or a folder at
// its name) is an output not written: as under a size limit, the job puts
// back every output of its earlier good run, ends as failed (not as
// interrupted), names the files kept and points to no report of its own.
TEST_F(RunnerEnvironment, AJobWhoseRunCannotOpenAnOutputLeavesTheOutputsOfItsEarlierRunAsTheyWere) {
  Fresh({{"job.slj", JobText}, {"step.slc", StepCase}, {"step2.slc", StepCase}});
  const Ended good = RunRunner(dir_, "job.slj", Phase::None, {});
  ASSERT_EQ(good.status, 0) << good.err;
  std::map<std::string, std::string> earlier;
  for (const auto& entry : fs::directory_iterator(dir_)) earlier[entry.path().filename().string()] = Slurp(entry.path());
  const struct {
    std::string name, kind;
  } rows[] = {{"job_1.res", "fifo"}, {"job_1.sav", "folder"}, {"job_2.tbl", "fifo"}, {"job_2.sav", "fifo"}};
  for (const auto& row : rows) {
    const std::string what = row.name + " " + row.kind;
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    for (const auto& [name, text] : earlier)
      if (name != row.name) Write(name, text);
    const fs::path blocked = dir_ / row.name;
    if (row.kind == "fifo") {
      ASSERT_EQ(::mkfifo(blocked.c_str(), 0600), 0) << what;
    } else {
      fs::create_directory(blocked);
    }
    const Ended ended = RunRunner(dir_, "job.slj", Phase::None, {});
    EXPECT_EQ(ended.status, 1) << what;
    EXPECT_NE(ended.err.find("Simulation stopped with error(s)"), std::string::npos) << what << "\n" << ended.err;
    EXPECT_EQ(ended.err.find("Simulation interrupted"), std::string::npos) << what << "\n" << ended.err;
    EXPECT_NE(ended.err.find("Old job files kept, not replaced: \"" + (dir_ / "job.res").string() + "\""),
              std::string::npos)
        << what << "\n" << ended.err;
    EXPECT_EQ(ended.err.find("Job report "), std::string::npos) << what << "\n" << ended.err;
    for (const auto& [name, text] : earlier)
      if (name != row.name) {
        EXPECT_EQ(Slurp(dir_ / name), text) << what << " " << name;
      }
    EXPECT_EQ(row.kind == "fifo", fs::is_fifo(blocked)) << what;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << what;
  }
}

// What a run killed outright (SIGKILL, a hard limit) left beside its
// outputs does not pile up: the next run removes the temporary files whose
// maker is gone, and leaves those of a living process.
TEST_F(RunnerEnvironment, TemporariesOfAKilledRunGoWithTheNextRun) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = ".c.res." + std::to_string(gone) + "-0-12345.tmp";
  const std::string living = ".c.tbl." + std::to_string(::getpid()) + "-3-777.tmp";
  Fresh({{"c.slc", SmallCase}, {dead, "half a report"}, {living, "being written"}, {".c.lock", ""}});
  const Ended ended = RunRunner(dir_, "c.slc", Phase::None, {});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{living});
}

}  // namespace
}  // namespace solvarion

#include "engine/base/channels.h"
#include "tests/support/file_size_limit.h"

namespace solvarion {
namespace {

// A whole-or-nothing append that fails (a size limit, a full disk) or is
// given up leaves the file as it was; a replacement given up leaves the
// old file and no temporary.
TEST_F(RunnerEnvironment, AppendsLandWholeOrNotAtAllAndAGivenUpWriteLeavesTheOldFile) {
  const std::string old = "# the table so far\n1.0 2.0\n";
  const std::string row(100, '7');
  const struct {
    const char* what;
    bool replace, limit, give;
  } cases[] = {
      {"an append past the size limit", false, true, false},
      {"an append given up", false, false, true},
      {"a replacement given up", true, false, true},
  };
  for (const auto& c : cases) {
    Fresh({{"t.tbl", old}});
    const std::string path = (dir_ / "t.tbl").string();
    Channel out;
    ASSERT_TRUE(c.replace ? out.openReplacing(path) : out.openAppend(path, Channel::Appending::WholeOrNothing)) << c.what;
    bool closed = false;
    {
      std::unique_ptr<testing::FileSizeLimit> limit;
      if (c.limit) limit = std::make_unique<testing::FileSizeLimit>(old.size() + 250);
      for (int i = 0; i < 100; ++i) out.writeLine(row);
      if (c.give) out.discard();
      else closed = out.close();
    }
    EXPECT_FALSE(closed) << c.what;
    EXPECT_EQ(Slurp(dir_ / "t.tbl"), old) << c.what;
    EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
}  // namespace solvarion
