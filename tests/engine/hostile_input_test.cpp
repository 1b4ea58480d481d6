// The engine and the runner under hostile and unlucky input: every run ends
// (with a correct result or an error block), no failure is reported as
// success, and nothing outside the case's own files is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/arrays.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_finish.h"
#include "tests/engine/raw_terminal.h"
#include "tests/engine/driver_test_util.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/file_size_limit.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

// A small case: X decays into P; MORE goes into its blocks by title.
std::string SmallCase(const std::string& reactions = "RE1: X = P; A=0.5", const std::string& more = "") {
  return "$CHEMICAL REACTIONS\n" + reactions + "\n$CONCENTRATIONS\nCON(X)=1.0\n" + more + "$ENDDATA\n";
}

// A case that integrates for minutes unless it is stopped: a tiny largest
// step over a long time.
const std::string LongCase = SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1.0E6\nHMAX=1.0E-4\n");

class HostileRun : public testing::DriverFixture {
 protected:
  void TearDown() override {
    StopRequest = false;
    DriverFixture::TearDown();
  }
  // Runs the case TEXT (as NAME) the way the worker does.
  RunOutcome RunText(const std::string& text, const std::string& name = "case.slc") {
    const std::string path = Write(name, text);
    RunError = false;
    RunResult = false;
    StopRequest = false;
    WorkerFinished = false;
    RunActive = true;
    ReleaseRunResults();
    return RunCaseOnWorker(path);
  }
  static bool BlockHas(const RunOutcome& outcome, const std::string& line) {
    for (const auto& l : outcome.errorBlock)
      if (l == line) return true;
    return false;
  }
  static std::string Block(const RunOutcome& outcome) {
    std::string text;
    for (const auto& l : outcome.errorBlock) text += l + "\n";
    return text;
  }
};

// ------------------------------------------------------- runs that never end

TEST_F(HostileRun, SolverThatCannotAdvanceEndsAsIntegrationFailure) {
  // Each of these once looped for ever at simulated time 0.
  const std::string excessWork = " INTEGRATION FAILURE  -1: EXCESS WORK";
  const struct {
    std::string text, message;
  } cases[] = {
      {SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1E-300\n"), excessWork},
      // The rate overflows: the first step that makes X no number ends the run.
      {SmallCase("RE1: 2*X = P; A=1E308", "$INTEGRATION\nTEND=1\n"), " NO NUMBER (NaN) IN ODE SYSTEM FOR X"},
      {SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\n$IRRADIATION\nG(X)=1\nRADTIME=1E-300\nTOTALDOSE=1\n"),
       excessWork},
  };
  for (const auto& [text, message] : cases) {
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = RunText(text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << text;
    EXPECT_TRUE(outcome.errorExit) << text;
    EXPECT_TRUE(BlockHas(outcome, message)) << text << Block(outcome);
    EXPECT_TRUE(BlockHas(outcome, " ERROR OCCURRED AT SIMULATION TIME T =  0.00000000E+00")) << Block(outcome);
  }
}

// ------------------------------------------------------------ sizes

TEST_F(HostileRun, CountsBeyondTheMachineAreRefused) {
  const std::string cases[] = {
      // 2^32 integration segments (2 * NRR once overflowed).
      SmallCase("RE1: X = P; A=0.5",
                "$INTEGRATION\nTEND=1\n$IRRADIATION\nG(X)=1\nNRR=2147483647\nRADTIME=1E-16\nTTRAIN=1E-5\n"
                "TOTALDOSE=1\n"),
      SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\n$OUTPUTCONTROL\nPRINTS=2000000000\n"),
      SmallCase("RE1: X = P; A=0.5", "$GRAPHICS\nPE1: X\nMAXPLOTSTEPS=2147483647\n"),
  };
  for (const std::string& text : cases) {
    const RunOutcome outcome = RunText(text);
    EXPECT_TRUE(outcome.errorExit) << text;
    EXPECT_TRUE(BlockHas(outcome, " PROBLEM TOO BIG FOR MACHINE SIZE")) << text << Block(outcome);
  }
}

TEST(HostileArrays, ArraysTooBigForTheMachineThrowBeforeAllocating) {
  Array2<double> square;
  EXPECT_THROW(square.allocate(1, 2000000000, 1, 2000000000), ProblemTooBig);
  EXPECT_FALSE(square.allocated());
  Array1<double> line;
  EXPECT_THROW(line.allocate(0, INT_MAX), ProblemTooBig);  // one more than an int counts
  EXPECT_THROW(line.allocate(-2, INT_MAX - 1), ProblemTooBig);
  line.allocate(1, 1000);
  EXPECT_EQ(line.size(), 1000);
  EXPECT_TRUE(FitsInMemory(1.0e6));
  EXPECT_FALSE(FitsInMemory(1.0e30));
  EXPECT_FALSE(FitsInMemory(-1.0));
}

// ------------------------------------------------ wrong results as success

TEST_F(HostileRun, DataFilesWithoutDataAreErrors) {
  const std::string graphics = "$INTEGRATION\nTEND=2\n$GRAPHICS\nPE1: X\nDF1: \"" + (dir_ / "d.csv").string() +
                               "\"\nSSD(DF1,PE1)\n";
  struct Data {
    std::string name, content, message;
  };
  const std::string noData = "ERROR READING DATA FILE: NO DATA IN " + (dir_ / "d.csv").string();
  const Data bad[] = {
      {"empty file", "", noData},
      {"heading only", "time;value\n", noData},
      {"blank lines only", "time;value\n\n\n", noData},
      {"a folder", "", "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =      21)"},
  };
  for (const Data& d : bad) {
    fs::remove_all(dir_ / "d.csv");
    if (d.name == "a folder") fs::create_directories(dir_ / "d.csv");
    else Write("d.csv", d.content);
    const RunOutcome outcome = RunText(SmallCase("RE1: X = P; A=0.5", graphics));
    EXPECT_TRUE(outcome.errorExit) << d.name;
    EXPECT_TRUE(BlockHas(outcome, " " + d.message)) << d.name << "\n" << Block(outcome);
    // Refused before the integration, on the file's own line.
    EXPECT_TRUE(BlockHas(outcome, " DF1:" + (dir_ / "d.csv").string())) << d.name << "\n" << Block(outcome);
  }
  // The file is read as the graph reads it: a blank line under the heading
  // with a reading after it is named (the reading would be lost without a
  // word); without it the sum is that of the one reading (X = exp(-t/2) is
  // 0.5 at t = 1.386).
  for (int blank = 0; blank < 2; ++blank) {
    fs::remove_all(dir_ / "d.csv");
    Write("d.csv", std::string("time;value\n") + (blank ? "\n  \n" : "") + "1.3862944;0.5\n");
    const RunOutcome outcome = RunText(SmallCase("RE1: X = P; A=0.5", graphics));
    if (blank) {
      EXPECT_TRUE(outcome.errorExit);
      EXPECT_TRUE(BlockHas(outcome, " ERROR READING DATA FILE: LINE 2 OF " + (dir_ / "d.csv").string()))
          << Block(outcome);
      continue;
    }
    ASSERT_TRUE(outcome.completed) << Block(outcome);
    EXPECT_LT(SSDValues(1), 1e-4);
  }
}

TEST_F(HostileRun, DoubledSignsAreInvalidNumbers) {
  struct Bad {
    std::string text, line;
  };
  const Bad cases[] = {
      {SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nHMAX=++2\n"), " HMAX=++2"},
      {"$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=--1\n$ENDDATA\n", " CON(X)=--1"},
      {SmallCase("RE1: X = P; A=--1"), " RE1:X=P;A=--1"},
      {SmallCase("RE1: X = P; A=-+2"), " RE1:X=P;A=-+2"},
  };
  for (const Bad& c : cases) {
    const RunOutcome outcome = RunText(c.text);
    EXPECT_TRUE(outcome.errorExit) << c.text;
    EXPECT_TRUE(BlockHas(outcome, c.line)) << c.text << Block(outcome);
  }
}

TEST_F(HostileRun, RateTableForAnUndefinedReactionIsAnError) {
  const RunOutcome outcome = RunText(
      "$TABULAR\nTABLE TEMP RE1\n280 1.0\n320 2.0\nTABLE TEMP RE99\n280 1.0\n320 2.0\n"
      "$CHEMICAL REACTIONS\nRE1: X = P; A=table\n$CONCENTRATIONS\nCON(X)=1.0\n$ENDDATA\n");
  EXPECT_TRUE(outcome.errorExit);
  EXPECT_TRUE(BlockHas(outcome, " TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER")) << Block(outcome);
  EXPECT_TRUE(BlockHas(outcome, " TABLE TEMP RE99")) << Block(outcome);
}

TEST_F(HostileRun, ByteOrderMarkBeforeTheFirstBlockIsSkipped) {
  const RunOutcome outcome = RunText("\xEF\xBB\xBF" + SmallCase());
  EXPECT_TRUE(outcome.completed) << Block(outcome);
}

// ---------------------------------------------------------------- files

TEST_F(HostileRun, ResultFilesReplaceLinksInsteadOfWritingThroughThem) {
  // case.res and case.tbl are links: one to somebody's file, one dangling.
  const std::string victim = Write("victim.txt", "precious\n");
  fs::create_symlink(victim, dir_ / "case.res");
  fs::create_symlink(dir_ / "nowhere" / "made.txt", dir_ / "case.tbl");
  const RunOutcome outcome = RunText(SmallCase("RE1: X = P; A=0.5", "$GRAPHICS\nPE1: X\n"));
  ASSERT_TRUE(outcome.completed) << Block(outcome);
  EXPECT_EQ(Lines(victim), std::vector<std::string>{"precious"});
  EXPECT_FALSE(fs::is_symlink(dir_ / "case.res"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "case.tbl"));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_GT(Lines((dir_ / "case.res").string()).size(), 10u);
  // Nothing but the case, its results and the victim is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 4);
}

TEST(HostileChannels, LongRecordsAreCutAndEndlessOnesStop) {
  const fs::path dir = testing::FreshTempDir("channels");
  const std::string path = (dir / "long.csv").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(6 * 1024 * 1024, 'x') << "\nnext\n";
  }
  Channel ch;
  ASSERT_TRUE(ch.open(path, true));
  std::string line;
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line.size(), Channel::RecordLimit);
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "next");
  ch.close();
  // A device or a pipe is no file to read (the open would wait or the read
  // never end).
  errno = 0;
  EXPECT_FALSE(ch.open("/dev/zero", true));
  EXPECT_EQ(errno, NotRegularFileCode);
  // A record without end (a sparse file of 20 MiB without a line end): a
  // stop request ends the read.
  const std::string endless = (dir / "endless.csv").string();
  { std::ofstream(endless, std::ios::binary).put('x'); }
  fs::resize_file(endless, 20u << 20);
  ASSERT_TRUE(ch.open(endless, true));
  RunActive = true;
  StopRequest = true;
  EXPECT_FALSE(ch.readLine(line));
  EXPECT_TRUE(ch.interrupted());
  StopRequest = false;
  RunActive = false;
  // Without a stop, the endless record ends after 16 MiB.
  EXPECT_FALSE(ch.readLine(line));
  EXPECT_TRUE(ch.interrupted());
  ch.close();
  // A folder is no file to read; a byte-order mark before the first line is dropped.
  EXPECT_FALSE(ch.open(dir.string(), true));
  { std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFline\n\xEF\xBB\xBF"; }
  ASSERT_TRUE(ch.open(path, true));
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "line");
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "\xEF\xBB\xBF") << "only at the start of the file";
  ch.rewind();
  ASSERT_TRUE(ch.readLine(line));
  EXPECT_EQ(line, "line");
  ch.close();
  fs::remove_all(dir);
}

TEST(HostileChannels, AppendsOntoAFullDeviceFail) {
  EXPECT_FALSE(AppendReportEndLine("/dev/full"));
  const fs::path dir = testing::FreshTempDir("append");
  // A link at the name is never appended through.
  const std::string victim = (dir / "victim.txt").string();
  { std::ofstream(victim) << "precious\n"; }
  fs::create_symlink(victim, dir / "case.res");
  EXPECT_FALSE(AppendReportEndLine((dir / "case.res").string()));
  std::ifstream in(victim);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "precious\n");
  fs::remove_all(dir);
}

// --------------------------------------------------------------- stopping

TEST_F(HostileRun, StopBeforeTheIntegrationEndsTheReading) {
  const std::string path = Write("case.slc", LongCase);
  WorkerFinished = false;
  RunActive = true;
  StopRequest = true;  // the Stop button while the case is read
  const RunOutcome outcome = RunCaseOnWorker(path);
  ASSERT_TRUE(outcome.errorExit);
  EXPECT_EQ(outcome.errorBlock[2], " Calculation stopped by user") << Block(outcome);
  EXPECT_FALSE(Block(outcome).find("SIMULATION TIME") != std::string::npos) << "stopped before the integration";
}

// Asks for a stop when the report writers start on the graphics table.
class StopAtTheGraphicsTable final : public ProgressPort {
 public:
  bool hasWindow() const override { return false; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string& text) override {
    if (text == "Calculating Plotexpressions for Graphics") StopRequest = true;
  }
  void putInt(int, int) override {}
  void setEnabled(int, bool) override {}
};

TEST_F(HostileRun, StopWhileTheReportIsWrittenEndsTheRun) {
  const std::string path = Write("case.slc", SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: X\n"));
  SetProgressPort(std::make_shared<StopAtTheGraphicsTable>());
  WorkerFinished = false;
  RunActive = true;
  StopRequest = false;
  const RunOutcome outcome = RunCaseOnWorker(path);
  ASSERT_TRUE(outcome.errorExit);
  EXPECT_EQ(outcome.errorBlock[2], " Calculation stopped by user") << Block(outcome);
  EXPECT_FALSE(fs::exists(dir_ / "case.tbl")) << "no graphics table after the stop";
  const auto report = Lines(outcome.reportPath);
  EXPECT_TRUE(std::none_of(report.begin(), report.end(), [](const std::string& l) {
    return l.find("END OF SOLVARION COMPUTATION") != std::string::npos;
  }));
}

// The runner as a child process: status, standard error and the report.
struct Child {
  int status = -1;
  std::string err, out;
};

// A signal for the runner. Without a cue it is pending from the start: the
// runner starts with it blocked and takes it when its handler is in. With a cue,
// the runner's standard error is a terminal, where it draws its progress
// line, and the signal is sent once that shows the cue. A cue "Held at
// WHERE\n" holds the run there (SOLVARION_RUN_LATCH) until the signal's stop.
struct SignalPlan {
  int signal = 0;
  std::string cue;
  bool ignored = false;  // the runner starts with it ignored, as under nohup
};

using solvarion::test::Terminal;

// Runs the runner with ARGS in DIR; FILELIMIT > 0 limits the size of the
// files it writes (a full disk); PLAN says which signal it gets and when.
Child RunRunner(const std::vector<std::string>& args, const fs::path& dir, long fileLimit = 0,
                const SignalPlan& plan = {}, long addressLimit = 0) {
  const fs::path errPath = dir.parent_path() / (dir.filename().string() + ".err");
  const fs::path outPath = dir.parent_path() / (dir.filename().string() + ".out");
  Terminal terminal;
  const bool onTerminal = plan.signal != 0 && !plan.cue.empty();
  if (onTerminal && !terminal.open()) {
    ADD_FAILURE() << "no terminal: " << std::strerror(errno);
    return {};
  }
  // Blocked from before the fork: a signal sent at once waits for the handler.
  sigset_t blocked, before;
  sigemptyset(&blocked);
  if (plan.signal != 0 && !onTerminal) sigaddset(&blocked, plan.signal);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int err = onTerminal ? terminal.slave : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(err, 2);
    ::dup2(out, 1);
    ::dup2(in, 0);
    if (onTerminal) {
      ::close(terminal.master);
      ::close(terminal.slave);
    }
    if (fileLimit > 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // writes fail as on a full disk
      rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (addressLimit > 0) {
      rlimit limit{static_cast<rlim_t>(addressLimit), static_cast<rlim_t>(addressLimit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    // The signal's disposition is the plan's, whatever this test inherited.
    if (plan.signal != 0) std::signal(plan.signal, plan.ignored ? SIG_IGN : SIG_DFL);
    if (const std::string held = "Held at "; plan.cue.starts_with(held) && plan.cue.ends_with("\n"))
      ::setenv("SOLVARION_RUN_LATCH", plan.cue.substr(held.size(), plan.cue.size() - held.size() - 1).c_str(), 1);
    // A runner that hangs (an open that waits for ever) is ended, and the
    // test fails instead of waiting with it.
    ::alarm(60);
    // Without a cue the signal is pending (blocked) before the runner
    // starts, whenever this process next gets the processor: sent from the
    // parent, a slow machine could let a small run end before it arrives.
    if (plan.signal != 0 && !onTerminal) ::raise(plan.signal);
    std::vector<char*> argv{const_cast<char*>(SOLVARION_RUNNER)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SOLVARION_RUNNER, argv.data());
    ::_exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  Child child;
  if (onTerminal) {
    // The terminal is read until the runner has ended (its end closes the
    // terminal: the read fails); the signal goes when the cue shows.
    ::close(terminal.slave);
    terminal.slave = -1;
    bool sent = false;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal.master, buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      child.err.append(buffer, static_cast<std::size_t>(n));
      if (!sent && child.err.find(plan.cue) != std::string::npos) sent = ::kill(pid, plan.signal) == 0;
    }
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  if (!onTerminal) child.err = slurp(errPath);
  child.out = slurp(outPath);
  fs::remove(errPath);
  fs::remove(outPath);
  return child;
}

class HostileRunner : public testing::DriverFixture {};

TEST_F(HostileRunner, TerminationAndHangupStopLikeCtrlC) {
  for (int signal : {SIGTERM, SIGHUP}) {
    Write("long.slc", SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=2\n"));
    Write("long.res", "the report of the run before\n");
    // Sent while the integration is held at its first step.
    const Child child = RunRunner({"long.slc"}, dir_, 0, {signal, "Held at step\n"});
    EXPECT_EQ(child.status, 1) << signal;
    EXPECT_NE(child.err.find(" Calculation stopped by user\n"), std::string::npos) << child.err;
    const auto report = Lines((dir_ / "long.res").string());
    ASSERT_GE(report.size(), 4u) << signal;
    EXPECT_EQ(report[report.size() - 3], " Calculation stopped by user") << signal;
    EXPECT_TRUE(report.back().starts_with(" ERROR OCCURRED AT SIMULATION TIME T =")) << report.back();
  }
}

// A hangup the runner was started to ignore (nohup) stays ignored: the run
// goes on to its end. An ignored interrupt still stops it (a script's
// kill -INT of a background run).
TEST_F(HostileRunner, AHangupIgnoredAtStartStaysIgnored) {
  // The hangup goes at the first progress line, so a short run is enough:
  // the run must end well inside the guard's minute on a sanitized build.
  Write("steady.slc", SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=15\nHMAX=1.0E-4\n"));
  const Child hangup = RunRunner({"steady.slc"}, dir_, 0, {SIGHUP, "  T = ", true});
  EXPECT_EQ(hangup.status, 0) << hangup.err;
  EXPECT_EQ(hangup.err.find("stopped by user"), std::string::npos) << hangup.err;
  auto report = Lines((dir_ / "steady.res").string());
  EXPECT_FALSE(report.empty());
  EXPECT_EQ(std::find(report.begin(), report.end(), " Calculation stopped by user"), report.end());

  const Child interrupt = RunRunner({"steady.slc"}, dir_, 0, {SIGINT, "Held at step\n", true});
  EXPECT_EQ(interrupt.status, 1) << interrupt.err;
  report = Lines((dir_ / "steady.res").string());
  EXPECT_NE(std::find(report.begin(), report.end(), " Calculation stopped by user"), report.end());
}

// A signal that comes before the run has begun (the case not yet read) is
// not forgotten: the run stops at its start, as the Stop button would.
TEST_F(HostileRunner, ASignalBeforeTheRunBeginsStopsIt) {
  for (int signal : {SIGINT, SIGTERM}) {
    Write("small.slc", SmallCase());
    const Child child = RunRunner({"small.slc"}, dir_, 0, {signal, ""});
    EXPECT_EQ(child.status, 1) << signal;
    EXPECT_NE(child.err.find(" Calculation stopped by user\n"), std::string::npos) << child.err;
    const auto report = Lines((dir_ / "small.res").string());
    ASSERT_GE(report.size(), 3u) << signal;
    EXPECT_EQ(report[report.size() - 2], " Calculation stopped by user") << signal;
    EXPECT_FALSE(fs::exists(dir_ / "small.tbl"));
  }
}

// The same for a job: a stop that comes while the job is read ends it as
// interrupted, and no run of it starts.
TEST_F(HostileRunner, ASignalBeforeAJobBeginsStopsIt) {
  Write("step.slc", SmallCase());
  Write("small.slj",
        "$Solvarion Job\n A job stopped before it begins.\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\n"
        "DURATION  1.0000000E+00\nCASEFILE ./step.slc\n$Output control\nCYCLES=1\n$End Job\n");
  for (int signal : {SIGINT, SIGTERM}) {
    const Child child = RunRunner({"small.slj"}, dir_, 0, {signal, ""});
    EXPECT_EQ(child.status, 1) << signal;
    EXPECT_NE(child.err.find("Simulation interrupted\n"), std::string::npos) << child.err;
    EXPECT_FALSE(fs::exists(dir_ / "small_1.res")) << signal;
    EXPECT_FALSE(fs::exists(dir_ / "small.rej")) << signal;
  }
}

TEST_F(HostileRun, DataFilesThatAreNoRegularFilesAreRefused) {
  // A pipe would hold the open for ever (no stop request reaches it); a
  // device such as /dev/zero never ends its record.
  const std::string pipe = (dir_ / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& data : {pipe, std::string("/dev/zero")}) {
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = RunText(
        SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: X\nDF1: \"" + data + "\"\nSSD(DF1,PE1)\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(outcome.errorExit) << data;
    EXPECT_TRUE(BlockHas(outcome, " " + data + " IS NOT A REGULAR FILE")) << Block(outcome);
  }
}

TEST_F(HostileRun, LinesLongerThanACaseLineAreErrorsNamingTheLine) {
  // A refreshable parameter cut at the line length would run with half its
  // sum: the line is refused with its number and length.
  std::string sum = "<kl = 1";
  while (sum.size() < 1210) sum += "+1";
  const RunOutcome outcome = RunText("$IDENTIFICATION\n long\n$REFRESHABLE PARAMETERS\n" + sum + "\n" +
                                     SmallCase("RE1: X = P; A=kl"));
  EXPECT_TRUE(outcome.errorExit);
  EXPECT_TRUE(BlockHas(outcome, " LINE 4 OF THE CASE FILE IS TOO LONG: 1211 CHARACTERS (AT MOST 1023)"))
      << Block(outcome);
  // A line of exactly the line length (with a CR LF end) is a case line.
  const RunOutcome whole = RunText("$IDENTIFICATION\r\n " + std::string(1022, 'x') + "\r\n" + SmallCase());
  EXPECT_FALSE(whole.errorExit) << Block(whole);
  EXPECT_TRUE(whole.completed);
}

TEST_F(HostileRun, ActivitiesThatGiveNoFiniteAmountAreErrors) {
  // 1E308 Bq of a long-lived isotope is more atoms than a double holds:
  // every table and dose rate after it would read NaN.
  const std::string isotopes = "$ISOTOPES\nNR1: Aa = Bb; K=7.6E-10, DB=1.0E-4\nACTIVITY(Aa) = 1E308\nGB(X) = 1\n"
                               "DOSERATEB(Aa)\n$MISCELLANEOUS\nCONVERT = 1.0E-7\nUNBAL\n";
  const RunOutcome outcome = RunText(SmallCase("RE1: X = P; A=0.5", isotopes));
  EXPECT_TRUE(outcome.errorExit);
  EXPECT_FALSE(outcome.completed);
  EXPECT_TRUE(BlockHas(outcome, " ISOTOPE ERROR: THE ACTIVITIES GIVE NO FINITE AMOUNT OF Aa")) << Block(outcome);
  // The same isotope with an activity a double holds runs.
  std::string fine = isotopes;
  fine.replace(fine.find("1E308"), 5, "1E6");
  const RunOutcome ok = RunText(SmallCase("RE1: X = P; A=0.5", fine));
  EXPECT_TRUE(ok.completed) << Block(ok);
}

TEST_F(HostileRunner, HelpAndUnknownOptionsWriteNoReport) {
  Child help = RunRunner({"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: solvarion-run CASE")) << help.out;
  EXPECT_EQ(RunRunner({"-h"}, dir_).status, 0);
  const Child unknown = RunRunner({"--fast"}, dir_);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option --fast"), std::string::npos) << unknown.err;
  EXPECT_TRUE(fs::is_empty(dir_)) << "no report, no file of any kind";
}

TEST_F(HostileRunner, AppendsThatFailOnAFullDiskEndWithStatusOne) {
  // The report of a case without other result files, once: its size is the
  // same in every run (the date and the time used have fixed widths).
  Write("plain.slc", SmallCase());
  ASSERT_EQ(RunRunner({"plain.slc"}, dir_).status, 0);
  const auto reportSize = static_cast<long>(fs::file_size(dir_ / "plain.res"));
  const long endLine = 55;  // "----------------- End of Chem ------------------------" and its end
  // Room for the report but not for its end line: the report of the run
  // before stays as it was.
  const std::vector<std::string> plainBefore = Lines((dir_ / "plain.res").string());
  Child child = RunRunner({"plain.slc"}, dir_, reportSize - endLine);
  EXPECT_EQ(child.status, 1) << child.err;
  EXPECT_NE(child.err.find(" REPORT FILE COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << child.err;
  EXPECT_NE(child.err.find(" OLD FILES KEPT, NOT REPLACED: \"plain.res\""), std::string::npos) << child.err;
  EXPECT_EQ(Lines((dir_ / "plain.res").string()), plainBefore);

  // Room for the report with its end line and for the graphics table, but
  // not for the sums of squared deviations after the table.
  Write("d.csv", "time value\n0.5 0.7\n");
  Write("ssd.slc", SmallCase("RE1: X = P; A=0.5",
                             "$INTEGRATION\nTEND=1\nHMAX=1E-3\n$GRAPHICS\nPE1: X\nDF1: \"d.csv\"\nSSD(DF1,PE1)\n"));
  ASSERT_EQ(RunRunner({"ssd.slc"}, dir_).status, 0);
  const auto tableLines = Lines((dir_ / "ssd.tbl").string());
  ASSERT_GE(tableLines.size(), 3u);
  long tableSize = static_cast<long>(fs::file_size(dir_ / "ssd.tbl"));
  for (std::size_t k = tableLines.size() - 2; k < tableLines.size(); ++k)
    tableSize -= static_cast<long>(tableLines[k].size() + 1);  // without the two SSD lines
  ASSERT_GT(tableSize, static_cast<long>(fs::file_size(dir_ / "ssd.res")) + 100) << "the table is the largest file";
  // The table without its SSD lines is no table: neither it nor the report
  // (which had room) replaces the files of the run before.
  const std::vector<std::string> reportBefore = Lines((dir_ / "ssd.res").string());
  child = RunRunner({"ssd.slc"}, dir_, tableSize);
  EXPECT_EQ(child.status, 1) << child.err;
  EXPECT_NE(child.err.find(" PLOT TABLE FILE COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << child.err;
  EXPECT_NE(child.err.find(" OLD FILES KEPT, NOT REPLACED: \"ssd.res\", \"ssd.tbl\""), std::string::npos) << child.err;
  EXPECT_EQ(Lines((dir_ / "ssd.res").string()), reportBefore);
  EXPECT_EQ(Lines((dir_ / "ssd.tbl").string()), tableLines);
}

// A save file that cannot be written whole (larger than the report: many
// species, none printed) ends the run before its graphics table was begun:
// the old table is kept too, and named with the others.
TEST_F(HostileRunner, TheOldFilesKeptNameAnOutputNotYetBegun) {
  std::string reactions, concentrations;
  for (int i = 1; i < 2000; ++i)
    reactions += "RE" + std::to_string(i) + ": A" + std::to_string(i) + " = A" + std::to_string(i + 1) + "; A=1.0E-3\n";
  for (int i = 1; i <= 2000; ++i) concentrations += "CON(A" + std::to_string(i) + ") = 1.0E-3\n";
  Write("big.slc", "$CHEMICAL REACTIONS\n" + reactions + "$CONCENTRATIONS\n" + concentrations +
                       "$INTEGRATION\nTEND=1\n$OUTPUTCONTROL\nPRINTS=1\nPRINTONLY()\nSAVE\n$GRAPHICS\nPE1: A1\n$ENDDATA\n");
  ASSERT_EQ(RunRunner({"big.slc"}, dir_).status, 0);
  const auto saveSize = static_cast<long>(fs::file_size(dir_ / "big.sav"));
  const auto reportSize = static_cast<long>(fs::file_size(dir_ / "big.res"));
  ASSERT_GT(saveSize, 4096);
  std::map<std::string, std::vector<std::string>> before;
  for (const char* name : {"big.res", "big.tbl", "big.sav"}) before[name] = Lines((dir_ / name).string());
  // Room for neither the save file nor the report: the save file's write
  // fails first (the report is held until the end).
  const Child child = RunRunner({"big.slc"}, dir_, std::min(saveSize, reportSize) / 2);
  EXPECT_EQ(child.status, 1) << child.err;
  EXPECT_NE(child.err.find(" SAVE FILE COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << child.err;
  EXPECT_NE(child.err.find(" OLD FILES KEPT, NOT REPLACED: \"big.res\", \"big.tbl\", \"big.sav\"\n"), std::string::npos)
      << child.err;
  for (const auto& [name, lines] : before) EXPECT_EQ(Lines((dir_ / name).string()), lines) << name;
}

// A run that fails (its graphics table cannot be written) on a disk too full
// for its report as well: the runner says that the report was not written,
// the old report stays, and no temporary file is left.
TEST_F(HostileRunner, AReportThatCannotBeWrittenIsToldAndTheOldOneKept) {
  Write("full.slc", SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\nHMAX=1E-3\n$GRAPHICS\nPE1: X\nPLOT(TIME;PE1)\n"));
  Write("full.res", "the report of the run before\n");
  const Child child = RunRunner({"full.slc"}, dir_, 1500);
  EXPECT_EQ(child.status, 1) << child.err;
  EXPECT_NE(child.err.find(" REPORT FILE COULD NOT BE WRITTEN COMPLETELY\n \"full.res\": File too large\n"), std::string::npos)
      << child.err;
  EXPECT_NE(child.err.find("Unable to write the report full.res\nFile too large\n"), std::string::npos) << child.err;
  // Nobody is sent to a report that could not be made.
  EXPECT_EQ(child.err.find("see Report"), std::string::npos) << child.err;
  EXPECT_NE(child.err.find("Solvarion stopped after error - the report could not be written\n"), std::string::npos)
      << child.err;
  EXPECT_EQ(Lines((dir_ / "full.res").string()), std::vector<std::string>{"the report of the run before"});
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"full.res", "full.slc"}));
}

TEST_F(HostileRunner, CasesThatCannotBeReadAreRefusedBeforeAnyOutput) {
  const std::string pipe = (dir_ / "pipe.slc").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const bool devNullReport = fs::exists("/dev/null.res");
  const struct {
    std::string arg, named;  // the command line's case, the file its message names
  } cases[] = {
      // A name without extension is read as NAME.dat only where nothing
      // of that name is there.
      {"/dev/null", "/dev/null IS NOT A REGULAR FILE"},
      {".", ". IS NOT A REGULAR FILE"},
      {"nothing", "nothing.dat"},
      {"pipe.slc", "pipe.slc IS NOT A REGULAR FILE"},
      {"folder.slc", "folder.slc IS NOT A REGULAR FILE"},
  };
  fs::create_directories(dir_ / "folder.slc");
  for (const auto& c : cases) {
    const Child child = RunRunner({c.arg}, dir_);
    EXPECT_EQ(child.status, 1) << c.arg;
    EXPECT_NE(child.err.find("INPUT FILE COULD NOT BE OPENED"), std::string::npos) << child.err;
    EXPECT_NE(child.err.find(" " + c.named + "\n"), std::string::npos) << child.err;
  }
  // Nothing made: no report beside any of them.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.slc", "pipe.slc"}));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "..res"));
  if (!devNullReport && fs::exists("/dev/null.res")) {
    fs::remove("/dev/null.res");
    ADD_FAILURE() << "/dev/null.res was made";
  }
}

TEST_F(HostileRunner, OutputsNamedInTheCaseGoBesideItAndNeverOverIt) {
  // A relative save file belongs to the case's folder, like its data files.
  fs::create_directories(dir_ / "sub");
  Write("sub/c.slc", SmallCase("RE1: X = P; A=0.5", "$OUTPUTCONTROL\nSAVE my.sav\n"));
  Child child = RunRunner({"sub/c.slc"}, dir_);
  EXPECT_EQ(child.status, 0) << child.err;
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "my.sav"));
  EXPECT_FALSE(fs::exists(dir_ / "my.sav"));
  // A save file named like the case would replace it: an error, the case kept.
  const std::string text = SmallCase("RE1: X = P; A=0.5", "$OUTPUTCONTROL\nSAVE same.slc\n");
  Write("sub/same.slc", text);
  child = RunRunner({"sub/same.slc"}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find("SAVE FILE WOULD REPLACE THE CASE FILE"), std::string::npos) << child.err;
  std::ifstream in(dir_ / "sub" / "same.slc", std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), text);
}

TEST_F(HostileRunner, OutputNamesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
  // Each output of a run (report, graphics table, save file by default and
  // by name, solver messages) once blocked for ever in its open when its
  // name was a FIFO. Now the run ends with the name and the reason.
  auto text = [](const std::string& output) {
    return SmallCase("RE1: X = P; A=0.5", "$INTEGRATION\nTEND=1\n$OUTPUTCONTROL\n" + output + "$GRAPHICS\nPE1: X\n");
  };
  const struct {
    std::string output, name, said;
  } cases[] = {
      {"", "c.res", "Unable to create reportfile: c.res\nNot a regular file (a folder, a pipe or a device)"},
      {"", "c.tbl", "PLOT TABLE FILE COULD NOT BE OPENED"},
      {"SAVE\n", "c.sav", "SAVE FILE COULD NOT BE OPENED"},
      {"SAVE my.sav\n", "my.sav", "SAVE FILE COULD NOT BE OPENED"},
      {"MATHINFO\n", "message.ode", "DLSODA MESSAGE FILE COULD NOT BE OPENED"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("c.slc", text(c.output));
    const std::string fifo = (dir_ / c.name).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Child child = RunRunner({"c.slc"}, dir_);
    EXPECT_EQ(child.status, 1) << c.name << "\n" << child.err;
    EXPECT_NE(child.err.find(c.said), std::string::npos) << c.name << "\n" << child.err;
    if (c.name != "c.res") {
      EXPECT_NE(child.err.find("\n " + c.name + " IS NOT A REGULAR FILE\n"), std::string::npos) << child.err;
    }
    EXPECT_TRUE(fs::is_fifo(fifo)) << c.name;
  }
  // A device or a folder at the name is refused the same way (a device is
  // never written in place).
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "c.tbl");
  Write("c.slc", text("SAVE /dev/null\n"));
  Child child = RunRunner({"c.slc"}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find(" /dev/null IS NOT A REGULAR FILE\n"), std::string::npos) << child.err;
  Write("c.slc", text(""));
  child = RunRunner({"c.slc"}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find("\n c.tbl IS NOT A REGULAR FILE\n"), std::string::npos) << child.err;
}

TEST_F(HostileRunner, ASaveFileCutShortByAFullDiskEndsTheRun) {
  // 300 species: the save file (about 22 kB) is larger than the report
  // (about 8 kB), so a disk that takes 12 kB per file fails only it.
  std::string reactions;
  for (int i = 1; i <= 300; ++i) reactions += "RE" + std::to_string(i) + ": A" + std::to_string(i) + " = B" + std::to_string(i) + "; A=0.5\n";
  Write("many.slc", "$CHEMICAL REACTIONS\n" + reactions +
                        "$CONCENTRATIONS\nCON(A1)=1.0\n$INTEGRATION\nTEND=1\n$OUTPUTCONTROL\nPRINTS=1\nPRINTONLY(A1)\nSAVE\n"
                        "$ENDDATA\n");
  Write("many.sav", "the save file of the run before\n");
  const Child child = RunRunner({"many.slc"}, dir_, 12000);
  EXPECT_EQ(child.status, 1) << child.err;
  EXPECT_NE(child.err.find("SAVE FILE COULD NOT BE WRITTEN COMPLETELY"), std::string::npos) << child.err;
  EXPECT_EQ(Lines((dir_ / "many.sav").string()), std::vector<std::string>{"the save file of the run before"});
}

TEST_F(HostileRunner, ASmallAddressSpaceLimitEndsInAnAnswerNotASpin) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
#endif
  // ulimit -v 1000000 (kB): a BLAS library's start-up once retried a
  // 128 MB mapping for ever before main. A small case runs within it.
  Write("small.slc", SmallCase());
  const Child child = RunRunner({"small.slc"}, dir_, 0, {}, 1000000L * 1024);
  EXPECT_EQ(child.status, 0) << child.err;
  EXPECT_TRUE(fs::exists(dir_ / "small.res"));
}

// Every file of the user's the runner reads (the case, a job, a data file)
// is read in pieces and refused at its first limit, in an address space
// that holds none of them whole: a file of a gigabyte before a byte of it is
// read, a line longer than its reader takes where it stands; never read on
// (a data file once ended the reading as if it were empty, and a wide row
// was cut into other values), never ended by the system.
TEST_F(HostileRunner, FilesOfAGigabyteAndLinesOverTheLimitAreRefusedAtOnce) {
  if (!testing::AddressSpaceCanBeLimited()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  const auto sparse = [&](const std::string& name) {
    Write(name, "");
    fs::resize_file(dir_ / name, std::uintmax_t{1} << 30);
  };
  sparse("huge.slc");
  sparse("huge.slj");
  sparse("huge.csv");
  Write("one.slc", SmallCase());
  Write("long.slj", "$Solvarion Job\n " + std::string(1100, 'x') + "\n$Job List\nSTEP 1\nCASEFILE ./one.slc\n$End Job\n");
  Write("wide.csv", "TIME;X\n0;" + std::string(1100, '1') + "\n1;1\n");
  Write("drawn.slc", SmallCase("RE1: X = P; A=0.5", "$GRAPHICS\nPE1: X\nDF1: \"huge.csv\"\n"));
  Write("compared.slc", SmallCase("RE1: X = P; A=0.5", "$GRAPHICS\nPE1: X\nDF1: \"wide.csv\"\nSSD(DF1, PE1)\n"));
  // The refusal names the kind of the file refused.
  const std::string tooLarge = " IS TOO LARGE: MORE THAN 268435456 BYTES (MORE THAN ";
  const std::pair<std::string, std::string> rows[] = {
      {"huge.slc", "\n huge.slc" + tooLarge + "A CASE CAN HOLD)"},
      {"huge.slj", "File too large: more than 268435456 bytes, more than a job file can hold"},
      {"long.slj", "Line 2 is too long: 1101 characters (at most 1032)"},
      {"drawn.slc", "\n huge.csv" + tooLarge + "A DATA FILE CAN HOLD)"},
      {"compared.slc", "ERROR READING DATA FILE: wide.csv: LINE 2 IS TOO LONG: 1102 CHARACTERS (AT MOST 1023)"},
  };
  for (const auto& [file, told] : rows) {
    const Child child = RunRunner({file}, dir_, 0, {}, 1000000L * 1024);
    EXPECT_EQ(child.status, 1) << file << "\n" << child.err.substr(0, 600);
    EXPECT_NE(child.err.find(told), std::string::npos) << file << "\n" << child.err.substr(0, 600);
  }
}

TEST_F(HostileRunner, ACaseNameIsUsedWholeOrRefused) {
  Write("c.slc", SmallCase());
  // A blank at the end is part of the name: "c.slc " is not c.slc.
  Child child = RunRunner({"c.slc "}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find("INPUT FILE NAME ENDS WITH A BLANK\n \"c.slc \"\n"), std::string::npos) << child.err;
  EXPECT_FALSE(fs::exists(dir_ / "c.res"));
  // A path longer than the engine keeps is refused, not cut into the name
  // of its neighbour (cx...x.dat beside cx...x.slc).
  const std::string stem = std::string(200, 'x');
  std::string folder;
  while (folder.size() < 822) folder += "d/";
  fs::create_directories(dir_ / folder);
  const std::string name = folder + "c" + stem;  // 1,023 characters: with ".slc" 1,027
  Write(name + ".slc", SmallCase());
  Write(name + ".dat", SmallCase());
  const std::string whole = name + ".slc";
  ASSERT_EQ(whole.size(), 1027u);
  child = RunRunner({whole}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find("INPUT FILE NAME IS TOO LONG: " + std::to_string(whole.size()) + " CHARACTERS (AT MOST 1023)"),
            std::string::npos)
      << child.err;
  EXPECT_FALSE(fs::exists(dir_ / (name + ".res")));
  // The same case under a name the engine keeps runs.
  child = RunRunner({"c.slc"}, dir_);
  EXPECT_EQ(child.status, 0) << child.err;
  // A case name of 250 characters: its results' temporary names would pass
  // the 255 characters of one name; they are shortened, the results are not.
  const std::string longName = std::string(246, 'l');
  Write(longName + ".slc", SmallCase("RE1: X = P; A=0.5", "$GRAPHICS\nPE1: X\n"));
  child = RunRunner({longName + ".slc"}, dir_);
  EXPECT_EQ(child.status, 0) << child.err;
  EXPECT_TRUE(fs::exists(dir_ / (longName + ".res")));
  EXPECT_TRUE(fs::exists(dir_ / (longName + ".tbl")));
}

TEST_F(HostileRunner, ASaveFileNamedLikeAnOutputOfTheRunIsRefused) {
  // The report or the table renamed over the restart file (or it over them)
  // once ended with status 0 and no save file.
  // The run's lock and its hidden temporaries go at its end, and the
  // restart file with them.
  for (const std::string name : {"c.res", "c.tbl", "./c.res", "message.ode", ".c.lock", "./.c.lock",
                                 ".c.res.123-0-456.tmp", ".c.tbl.9-1-2.tmp"}) {
    Write("c.slc", SmallCase("RE1: X = P; A=0.5", "$OUTPUTCONTROL\nSAVE " + name + "\n$GRAPHICS\nPE1: X\n"));
    const Child child = RunRunner({"c.slc"}, dir_);
    EXPECT_EQ(child.status, 1) << name;
    EXPECT_NE(child.err.find("SAVE FILE WOULD REPLACE THE "), std::string::npos) << name << "\n" << child.err;
  }
  Write("c.slc", SmallCase("RE1: X = P; A=0.5", "$OUTPUTCONTROL\nSAVE c.res\n"));
  const Child child = RunRunner({"c.slc"}, dir_);
  EXPECT_NE(child.err.find("SAVE FILE WOULD REPLACE THE REPORT FILE\n SAVEc.res\n"), std::string::npos) << child.err;
  EXPECT_FALSE(fs::exists(dir_ / "c.sav"));
}

TEST_F(HostileRunner, ARecordOfManyMegabytesIsALineTooLong) {
  // 20 MiB without a line end: once "END OF FILE WHEN READING INPUT DATA".
  {
    std::ofstream out(dir_ / "big.slc", std::ios::binary);
    out << "$IDENTIFICATION\n" << std::string(20u << 20, 'x') << "\n" << SmallCase();
  }
  const Child child = RunRunner({"big.slc"}, dir_);
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(child.err.find("LINE 2 OF THE CASE FILE IS TOO LONG: MORE THAN 16777216 CHARACTERS (AT MOST 1023)"),
            std::string::npos)
      << child.err.substr(0, 400);
  EXPECT_EQ(child.err.find("END OF FILE"), std::string::npos);
}

TEST(HostileChannels, AbandoningTellsWhatWasKeptAndWhatWasWritten) {
  // What a second signal says: once "the files of this run were not
  // written, the old ones are kept" although the report had been replaced.
  // In a child: after the abandon no replacement succeeds in that process.
  const fs::path dir = testing::FreshTempDir("abandon");
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    Channel written, pending;
    const bool ok = written.openReplacing((dir / "c.res").string()) && written.writeLine("report") &&
                    written.close() && pending.openReplacing((dir / "c.tbl").string()) &&
                    pending.writeLine("half a table");
    AbandonReplacements(pipe[1]);
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_NE(said.find("Not written, left as they were: " + (dir / "c.tbl").string() + "\n"), std::string::npos)
      << said;
  EXPECT_NE(said.find("Written before the end: "), std::string::npos) << said;
  EXPECT_NE(said.find((dir / "c.res").string()), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(dir / "c.res"));
  EXPECT_FALSE(fs::exists(dir / "c.tbl"));
  // Only the report: no temporary file is left.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace solvarion
