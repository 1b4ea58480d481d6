// Desktop benchmark: cases run through the desktop program's Go (the window
// offscreen, the desktop progress port, the worker thread and the poll that
// ends the run), set beside the headless runner on the same case, and the
// longest stretch for which the window thread served no event while a run
// ended and its large case was read again. The goals are printed beside the
// figures. Not part of the tests: run build/bench/desktop_bench by hand;
// --help lists the options.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "case/case_check.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "bench_args.h"
#include "edit_rows.h"
#include "runner_row.h"
#include "scale_cases.h"

namespace {

namespace fs = std::filesystem;
namespace ui = solvarion::ui;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20261212;  // the scaling benchmark's network
constexpr int kBalanceWarning = 178;

struct Options {
  int repeat = 3;
  double timeout = 120.0;
  std::string runner = SOLVARION_RUNNER;
  bool smoke = false;
  std::string only;  // pulses, network, chain or job; empty: all
  std::vector<int> chainSizes;  // empty: 20000, 100000 and 200000 species
  int jobSpecies = 20000;        // each of the job's two large steps
  int editReactions = 100000;    // the case the edits row edits
};

constexpr const char* kUsage =
    "usage: desktop_bench [--smoke] [--repeat N] [--timeout SECONDS] [--runner PATH] [--only pulses|network|chain|job|edits] [--chain N]...\n"
    "  --smoke    a small network, one run each (seconds)\n"
    "  --repeat   runs per row, the fastest is shown (default 3)\n"
    "  --timeout  a run still going after this fails the row (default 120 s)\n"
    "  --runner   the headless runner to compare with (default: the one of this build)\n"
    "  --only     one of the rows\n"
    "  --chain    a chain of N species instead of the three sizes (may be repeated)\n"
    "  --job-species  the species of each of the two large steps of the job row (default 20000)\n"
    "  --edit-reactions  the reactions of the case the edits row edits (default 100000)\n";

// Messages are kept, never shown: a box would wait for a click offscreen.
class QuietPort : public solvarion::MessagePort {
 public:
  void show(Box, const std::string&, const std::string& text) override { keep(text); }
  char ask(Buttons, bool, const std::string&, const std::string& text) override {
    keep(text);
    return 'N';
  }
  char askAll(const std::string& text) override {
    keep(text);
    return 'N';
  }
  void setStatusText(int, const std::string&) override {}
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(shown_, {});
  }

 private:
  void keep(const std::string& text) {
    std::lock_guard lock(mutex_);
    shown_.push_back(text);
  }
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window thread's longest pause between two ticks of a 2 ms timer: the
// longest stretch in which it served nothing else.
class LatencyProbe {
 public:
  LatencyProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0) longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void start() {
    clock_.start();
    last_ = 0;  // a window thread busy from the start counts too
    longest_ = 0;
    timer_.start(2);
  }
  double stopMs() {
    timer_.stop();
    return longest_ / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1, longest_ = 0;
};

struct GoResult {
  bool ok = false;
  std::string problem;
  double workerSeconds = NAN;  // from Go to the worker's end
  double endLatencyMs = NAN;   // longest window pause from the worker's end to the run's end
};

// One Go on the case at PATH (loaded first), measured.
GoResult RunGo(QuietPort& port, const fs::path& path, double timeout) {
  GoResult r;
  ui::SetFileChooser([path](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return path.string();
  });
  ui::SOLVARIONCASEFILE(ui::MainDialog(), 30002, ui::dlg_click);
  ui::SetFileChooser({});
  if (!solvarion::CaseLoaded) {
    r.problem = "the case did not load";
    return r;
  }
  port.take();
  // The worker's end is watched from a thread of its own: the window thread
  // may be busy just then.
  std::atomic<bool> watching{true};
  Clock::time_point finished{};
  // An unbalanced system (the water cases leave water out) is run as the
  // user would run it: Continue in the warning Go shows first.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    ui::DialogObject& warning = ui::DialogTable[kBalanceWarning];
    if (warning.window() && warning.window()->isVisible()) ui::DLGSENDEVENT(warning, 1, ui::dlg_click);
  });
  answer.start(5);
  const Clock::time_point start = Clock::now();
  // The warning comes once the case has been read again, after Go returned.
  ui::SOLVARIONGO(ui::MainDialog(), 1013, ui::dlg_click);
  if (!ui::RunBusy()) {
    r.problem = "Go did not start a run";
    return r;
  }
  // The worker starts once the case has been read again (the flag still
  // tells the end of the run before until then).
  const auto begun = start + std::chrono::duration<double>(timeout);
  while (ui::RunBusy() && solvarion::WorkerFinished && Clock::now() < begun) Spin(2);
  std::thread watcher([&] {
    while (watching && !solvarion::WorkerFinished) std::this_thread::sleep_for(std::chrono::microseconds(200));
    finished = Clock::now();
  });
  const auto limit = start + std::chrono::duration<double>(timeout);
  while (!solvarion::WorkerFinished && Clock::now() < limit) Spin(5);
  answer.stop();
  LatencyProbe probe;
  probe.start();
  while (ui::RunBusy() && Clock::now() < limit) Spin(5);
  Spin(300);  // what the end of the run queued for the window
  const double latency = probe.stopMs();
  watching = false;
  watcher.join();
  if (ui::RunBusy()) {
    r.problem = "timed out";
    solvarion::StopRequest = true;
    while (ui::RunBusy()) Spin(20);
    return r;
  }
  for (const std::string& m : port.take()) r.problem += (r.problem.empty() ? "" : " | ") + m;
  if (!solvarion::CaseLoaded) r.problem += (r.problem.empty() ? "" : " | ") + std::string("the case is not loaded again");
  r.ok = r.problem.empty();
  r.workerSeconds = std::chrono::duration<double>(finished - start).count();
  r.endLatencyMs = latency;
  return r;
}

struct Row {
  std::string label;
  fs::path goCase, runnerCase;
  GoResult go;
  bench::RunnerResult runner;
};

// REPEAT runs of Go and of the runner by turns (a machine whose load changes
// meanwhile weighs on both alike): the fastest of each, and the median of
// Go's end pauses (a pause is a property of the window, not of one lucky run).
void MeasureRow(QuietPort& port, Row& row, const Options& o) {
  std::vector<double> pauses;
  for (int k = 0; k < o.repeat; ++k) {
    std::fprintf(stderr, "%s: Go, runner (%d of %d) ...\n", row.label.c_str(), k + 1, o.repeat);
    GoResult go = RunGo(port, row.goCase, o.timeout);
    if (!go.ok) {
      row.go = go;
      return;
    }
    if (k == 0 || go.workerSeconds < row.go.workerSeconds) row.go.workerSeconds = go.workerSeconds;
    pauses.push_back(go.endLatencyMs);
    bench::RunnerResult r = bench::RunRunner(o.runner, row.runnerCase.string(), o.timeout);
    if (!r.ok) {
      row.runner = std::move(r);
      return;
    }
    if (k == 0 || r.wallSeconds < row.runner.wallSeconds) row.runner = std::move(r);
  }
  std::sort(pauses.begin(), pauses.end());
  row.go.endLatencyMs = pauses[pauses.size() / 2];
  row.go.ok = true;
}

// The case in a folder of its own: the runner's and Go's files apart.
fs::path Place(const fs::path& work, const std::string& folder, const std::string& name, const std::string& text) {
  const fs::path dir = work / folder;
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

using bench::Num;

void Goal(const std::string& what, double measured, const std::string& goal, bool met) {
  std::printf("  %-58s %10s %10s  %s\n", what.c_str(), Num(measured).c_str(), goal.c_str(),
              std::isnan(measured) ? "not measured" : (met ? "met" : "NOT MET"));
}


// Opening and Analyze of a large case: the open (the window's reader, its
// second pass and the pages filled) timed beside the runner's whole run;
// then Go: how soon the progress dialog with its Stop button shows, and the
// window thread's longest pause from Go until the run has ended.
struct ChainRow {
  int species = 0;
  fs::path goCase, runnerCase;
  bool ok = false;
  std::string problem;
  double openSeconds = NAN, openPauseMs = NAN, stopShownMs = NAN, goPauseMs = NAN, goSeconds = NAN;
  bench::RunnerResult runner;
};

bool StopShown() {
  QWidget* stop = ui::ProgressDialog().widget(1114);
  return stop && stop->isVisible() && stop->isEnabled();
}

void MeasureChain(QuietPort& port, ChainRow& row, const std::string& runner, double timeout) {
  std::fprintf(stderr, "chain %d: runner, open, Go ...\n", row.species);
  row.runner = bench::RunRunner(runner, row.runnerCase.string(), timeout);
  ui::SetFileChooser([path = row.goCase](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return path.string();
  });
  LatencyProbe probe;
  probe.start();
  Clock::time_point start = Clock::now();
  ui::SOLVARIONCASEFILE(ui::MainDialog(), 30002, ui::dlg_click);
  row.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  ui::SetFileChooser({});
  Spin(100);
  row.openPauseMs = probe.stopMs();
  if (!solvarion::CaseLoaded) {
    row.problem = "the case did not load";
    return;
  }
  port.take();
  // Go, the progress dialog watched by a timer of the window thread: it can
  // see the dialog only when the thread serves its events.
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  start = Clock::now();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (std::isnan(row.stopShownMs) && StopShown())
      row.stopShownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  });
  watch.start(2);
  probe.start();
  start = Clock::now();
  ui::SOLVARIONGO(ui::MainDialog(), 1013, ui::dlg_click);
  const auto limit = start + std::chrono::duration<double>(timeout);
  while ((ui::RunBusy() || solvarion::CaseLoading) && Clock::now() < limit) Spin(5);
  row.goSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  Spin(300);
  watch.stop();
  row.goPauseMs = probe.stopMs();
  if (ui::RunBusy()) {
    row.problem = "Go timed out";
    solvarion::StopRequest = true;
    while (ui::RunBusy()) Spin(20);
    return;
  }
  for (const std::string& m : port.take()) row.problem += (row.problem.empty() ? "" : " | ") + m;
  row.ok = row.problem.empty() && row.runner.ok;
}


// The pause a job's end holds between its last run and its outcome (the
// window shows the last run's progress that long).
constexpr double kJobEndPause = 1.0;

// Run job in the window beside the runner's run of the same job: from Run
// job to the job's end handled (its outcome shown and the case read again),
// without the pause before the outcome; how soon the progress with its Stop
// shows, and the window thread's longest pause meanwhile and at the end.
struct JobRow {
  std::string label;
  fs::path goJob, runnerJob;
  bool ok = false;
  std::string problem;
  double jobSeconds = NAN, stopShownMs = NAN, pauseMs = NAN;
  bench::RunnerResult runner;
};

bool JobBusy() { return ui::RunBusy() || ui::TimerPending(ui::TimerProc::JobPoll); }

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window's result table of the job is the runner's, but for the folder
// each names: a faster job that computes otherwise is no faster job.
bool SameResultTable(const JobRow& row) {
  std::string runner = FileText(fs::path(row.runnerJob).replace_extension(".rej"));
  const std::string from = row.runnerJob.parent_path().string(), to = row.goJob.parent_path().string();
  for (std::size_t at = runner.find(from); at != std::string::npos; at = runner.find(from, at + to.size()))
    runner.replace(at, from.size(), to);
  return !runner.empty() && runner == FileText(fs::path(row.goJob).replace_extension(".rej"));
}

void MeasureJob(QuietPort& port, JobRow& row, const Options& o) {
  for (int k = 0; k < o.repeat; ++k) {
    std::fprintf(stderr, "%s: runner, Run job (%d of %d) ...\n", row.label.c_str(), k + 1, o.repeat);
    bench::RunnerResult r = bench::RunRunner(o.runner, row.runnerJob.string(), o.timeout);
    if (!r.ok) {
      row.runner = std::move(r);
      return;
    }
    if (k == 0 || r.wallSeconds < row.runner.wallSeconds) row.runner = std::move(r);
    ui::SetFileChooser([path = row.goJob](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
      return path.string();
    });
    ui::SOLVARIONJOBFILE(ui::MainDialog(), 30045, ui::dlg_click);
    ui::SetFileChooser({});
    if (!solvarion::JobState.JobOpen) {
      row.problem = "the job did not load";
      return;
    }
    port.take();
    double shown = NAN;
    Clock::time_point start;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (std::isnan(shown) && StopShown()) shown = now;
    });
    watch.start(2);
    LatencyProbe probe;
    probe.start();
    start = Clock::now();
    ui::SOLVARIONJOBSTART(ui::DialogTable[154], 1055, ui::dlg_click);
    const auto limit = start + std::chrono::duration<double>(o.timeout);
    while (JobBusy() && Clock::now() < limit) Spin(1);
    const Clock::time_point end = Clock::now();
    // The job's end (its outcome, the report shown, the case read again) is
    // handled in the tick that leaves the job idle: the probe ticks once
    // more after it, and after what it queued.
    Spin(300);
    watch.stop();
    const double pause = probe.stopMs();
    if (JobBusy()) {
      row.problem = "Run job timed out";
      solvarion::StopRequest = true;
      while (JobBusy()) Spin(20);
      return;
    }
    for (const std::string& m : port.take()) row.problem += (row.problem.empty() ? "" : " | ") + m;
    if (row.problem.empty() && !SameResultTable(row)) row.problem = "the window's result table is not the runner's";
    if (!row.problem.empty()) return;
    const double seconds = std::chrono::duration<double>(end - start).count() - kJobEndPause;
    if (k == 0 || seconds < row.jobSeconds) row.jobSeconds = seconds;
    if (k == 0 || shown > row.stopShownMs) row.stopShownMs = shown;
    if (k == 0 || pause > row.pauseMs) row.pauseMs = pause;
  }
  row.ok = row.runner.ok;
}

// A job of STEPS in REPEATS cycles in its own folder; CASES its case files
// by name and text.
fs::path PlaceJob(const fs::path& work, const std::string& folder, const std::vector<std::pair<std::string, std::string>>& cases,
                  const std::vector<std::string>& steps, int cycles) {
  for (const auto& [name, text] : cases) Place(work, folder, name, text);
  std::string job = "$Solvarion Job\n benchmark job\n$Job List\n";
  for (std::size_t k = 0; k < steps.size(); ++k)
    job += "STEP " + std::to_string(k + 1) + "\nCASEFILE ./" + steps[k] + "\n";
  job += "$Output control\nCYCLES=" + std::to_string(cycles) + "\n$End Job\n";
  return Place(work, folder, "job.slj", job);
}

std::string ExampleText(const char* name) { return FileText(fs::path(SOLVARION_BENCH_DIR) / ".." / "examples" / name); }

}  // namespace

int main(int argc, char** argv) {
  bench::StartLauncher();
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&] { return bench::OptionValue(argc, argv, i, kUsage); };
    if (a == "--smoke") o.smoke = true;
    else if (a == "--repeat") o.repeat = std::max(1, std::atoi(value().c_str()));
    else if (a == "--timeout") o.timeout = std::max(1.0, std::atof(value().c_str()));
    else if (a == "--runner") o.runner = value();
    else if (a == "--only") o.only = value();
    else if (a == "--chain") o.chainSizes.push_back(std::max(2, std::atoi(value().c_str())));
    else if (a == "--job-species") o.jobSpecies = std::max(2, std::atoi(value().c_str()));
    else if (a == "--edit-reactions") o.editReactions = std::max(1000, std::atoi(value().c_str()));
    else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (o.smoke) o.repeat = 1;
  if (access(o.runner.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "desktop_bench: no runner at %s (build solvarion-run first)\n", o.runner.c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  std::string folderTemplate = (fs::temp_directory_path() / "solvarion-desktop-XXXXXX").string();
  if (!mkdtemp(folderTemplate.data())) {
    std::perror("desktop_bench: work folder");
    return 1;
  }
  const fs::path work = folderTemplate;

  // The rows: the scaling benchmark's pulse train on the water system (its
  // MAXPLOTSTEPS 20000: a plot row, so a progress call, at every step) and
  // its network.
  std::vector<Row> rows;
  if (o.only.empty() || o.only == "pulses") {
    const fs::path water = fs::path(SOLVARION_BENCH_DIR) / ".." / "examples" / "water-electron-pulse.slc";
    bench::ScaleCase train;
    std::string error;
    if (!bench::PulseTrainCase(water.lexically_normal().string(), o.smoke ? 5 : 1000, train, error)) {
      std::fprintf(stderr, "desktop_bench: %s\n", error.c_str());
      return 1;
    }
    rows.push_back({train.label, Place(work, "pulses-go", "pulses.slc", train.text),
                    Place(work, "pulses-runner", "pulses.slc", train.text), {}, {}});
  }
  if (o.only.empty() || o.only == "network") {
    const bench::ScaleCase net = o.smoke ? bench::NetworkCase(60, 300, kSeed) : bench::NetworkCase(2000, 20000, kSeed);
    rows.push_back({net.label, Place(work, "network-go", "network.slc", net.text),
                    Place(work, "network-runner", "network.slc", net.text), {}, {}});
  }

  std::vector<ChainRow> chains;
  if (o.only.empty() || o.only == "chain") {
    std::vector<int> sizes = o.chainSizes;
    if (sizes.empty()) sizes = o.smoke ? std::vector<int>{2000} : std::vector<int>{20000, 100000, 200000};
    for (int n : sizes) {
      const bench::ScaleCase chain = bench::ChainCase(n, kSeed);
      const std::string name = "chain" + std::to_string(n);
      ChainRow row;
      row.species = n;
      row.goCase = Place(work, name + "-go", name + ".slc", chain.text);
      row.runnerCase = Place(work, name + "-runner", name + ".slc", chain.text);
      chains.push_back(std::move(row));
    }
  }

  // Two decay cases alternating in 200 short steps (the job's list, each
  // step read and checked, as a user writes such a job), and two steps of a
  // large chain (the same species in both).
  std::vector<JobRow> jobs;
  if (o.only.empty() || o.only == "job") {
    const std::vector<std::pair<std::string, std::string>> decay = {{"decay-fast.slc", ExampleText("decay-fast.slc")},
                                                                    {"decay-slow.slc", ExampleText("decay-slow.slc")}};
    const int steps = o.smoke ? 10 : 200;
    std::vector<std::string> alternate;
    for (int k = 0; k < steps; ++k) alternate.push_back(k % 2 == 0 ? "decay-fast.slc" : "decay-slow.slc");
    jobs.push_back({"job of " + std::to_string(steps) + " short steps", PlaceJob(work, "short-go", decay, alternate, 1),
                    PlaceJob(work, "short-runner", decay, alternate, 1), false, {}, NAN, NAN, NAN, {}});
    const int n = o.smoke ? 2000 : o.jobSpecies;
    const std::string chain = bench::ChainCase(n, kSeed).text;
    const std::vector<std::pair<std::string, std::string>> large = {{"first.slc", chain}, {"second.slc", chain}};
    const std::vector<std::string> two = {"first.slc", "second.slc"};
    jobs.push_back({"job of two steps of " + std::to_string(n) + " species", PlaceJob(work, "large-go", large, two, 1),
                    PlaceJob(work, "large-runner", large, two, 1), false, {}, NAN, NAN, NAN, {}});
  }

  static int qtArgc = 1;
  static char name[] = "desktop_bench";
  static char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  auto port = std::make_shared<QuietPort>();
  solvarion::SetMessagePort(port);
  solvarion::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
  // The window waits for a read and a check of the case as the program does.
  solvarion::SetCaseReadPort(ui::MakeCaseReadWait());
  solvarion::SetCaseCheckWaitPort(ui::MakeCheckWaitPort());
  ui::EmptyCaseWarningDelayMs = 0;
  if (!ui::StartUp((work / "solvarion").string())) {
    std::fprintf(stderr, "desktop_bench: the program did not start\n");
    return 1;
  }
  Spin(200);
  port->take();

  std::printf("Desktop benchmark: Go in the desktop program (offscreen) beside %s\n", o.runner.c_str());
  std::printf("Go worker: from Go to the worker's end (wall); runner: wall time of the runner process; best of %d,\n"
              "taken by turns.\n"
              "End pause: the window thread's longest pause between two ticks of a 2 ms timer from the worker's\n"
              "end until 0.3 s after the run ended (the outcome, the report shown, the case read again).\n",
              o.repeat);
  std::fflush(stdout);
  bool failed = false;
  for (Row& row : rows) {
    MeasureRow(*port, row, o);
    failed = failed || !row.go.ok || !row.runner.ok;
  }
  for (ChainRow& row : chains) {
    MeasureChain(*port, row, o.runner, o.timeout);
    failed = failed || !row.ok;
  }
  for (JobRow& row : jobs) {
    MeasureJob(*port, row, o);
    failed = failed || !row.ok || !row.problem.empty();
  }
  std::vector<bench::EditRow> edits;
  if (o.only.empty() || o.only == "edits") {
    fs::create_directories(work / "edits");
    edits = bench::MeasureEdits(work / "edits", o.smoke ? 2000 : o.editReactions);
    solvarion::SetMessagePort(port);
    for (const bench::EditRow& row : edits) failed = failed || !row.problem.empty();
  }
  ui::CaseChanged = false;
  solvarion::JobState.JobChanged = false;
  ui::EXITCOMMAND();
  ui::ShutDown();
  solvarion::SetCaseReadPort(nullptr);
  solvarion::SetCaseCheckWaitPort(nullptr);

  std::printf("\n%-24s %12s %12s %8s %14s\n", "case", "Go worker s", "runner s", "ratio", "end pause ms");
  for (const Row& row : rows) {
    const double ratio = row.go.ok && row.runner.ok ? row.go.workerSeconds / row.runner.wallSeconds : NAN;
    std::printf("%-24s %12s %12s %8s %14s\n", row.label.c_str(), Num(row.go.workerSeconds).c_str(),
                Num(row.runner.ok ? row.runner.wallSeconds : NAN).c_str(), Num(ratio, "%.2f").c_str(),
                Num(row.go.endLatencyMs, "%.1f").c_str());
    if (!row.go.ok) std::printf("  Go failed: %s\n", row.go.problem.c_str());
    if (!row.runner.ok) std::printf("  runner failed: %s\n", row.runner.problem.c_str());
  }

  if (!chains.empty()) {
    std::printf("\nLarge chains: open (the window reads the case and fills its pages) beside the runner's whole run;\n"
                "Go: Stop shown (ms after Go), the window's longest pause from the open's start and from Go to the\n"
                "run's end, and Go's whole time.\n");
    std::printf("%-14s %10s %10s %8s %12s %12s %12s %10s\n", "case", "runner s", "open s", "ratio", "open pause",
                "Stop shown", "Go pause", "Go s");
    for (const ChainRow& row : chains) {
      std::printf("%-14s %10s %10s %8s %12s %12s %12s %10s\n", ("chain " + std::to_string(row.species)).c_str(),
                  Num(row.runner.ok ? row.runner.wallSeconds : NAN).c_str(), Num(row.openSeconds).c_str(),
                  Num(row.openSeconds / row.runner.wallSeconds, "%.2f").c_str(), Num(row.openPauseMs, "%.0f").c_str(),
                  Num(row.stopShownMs, "%.0f").c_str(), Num(row.goPauseMs, "%.0f").c_str(), Num(row.goSeconds).c_str());
      if (!row.problem.empty()) std::printf("  failed: %s\n", row.problem.c_str());
      if (!row.runner.ok) std::printf("  runner failed: %s\n", row.runner.problem.c_str());
    }
  }

  if (!jobs.empty()) {
    std::printf("\nRun job: from Run job to the job's end handled, without the %.0f s pause before the outcome, best\n"
                "of %d; Stop shown (ms after Run job) and the window's longest pause until the job's end, the worst.\n",
                kJobEndPause, o.repeat);
    std::printf("%-34s %10s %10s %8s %12s %12s\n", "job", "runner s", "window s", "ratio", "Stop shown", "pause ms");
    for (const JobRow& row : jobs) {
      std::printf("%-34s %10s %10s %8s %12s %12s\n", row.label.c_str(),
                  Num(row.runner.ok ? row.runner.wallSeconds : NAN).c_str(), Num(row.jobSeconds).c_str(),
                  Num(row.jobSeconds / row.runner.wallSeconds, "%.2f").c_str(), Num(row.stopShownMs, "%.0f").c_str(),
                  Num(row.pauseMs, "%.0f").c_str());
      if (!row.problem.empty()) std::printf("  failed: %s\n", row.problem.c_str());
      if (!row.runner.ok) std::printf("  runner failed: %s\n", row.runner.problem.c_str());
    }
  }

  if (!edits.empty()) {
    std::printf("\nEdits of the Reaction System page: the longest wait from a press of the user (the button, OK,\n"
                "Yes, Accept all) to the window's next word (a message, a question, the page shown with the change),\n"
                "the checks of the case in that wait, and the longest wait less its checks (the window's own).\n");
    std::printf("%-62s %10s %9s %7s  %s\n", "edit", "answer ms", "check ms", "own ms", "the window's last word");
    for (const bench::EditRow& row : edits) {
      std::printf("%-62s %10s %9s %7s  %s\n", row.label.c_str(), Num(row.answerMs, "%.0f").c_str(),
                  Num(row.checkMs, "%.0f").c_str(), Num(row.ownMs, "%.0f").c_str(), row.outcome.substr(0, 60).c_str());
      if (!row.problem.empty()) std::printf("  failed: %s\n", row.problem.c_str());
    }
  }

  std::printf("\nGoals\n  %-58s %10s %10s\n", "", "measured", "goal");
  for (const Row& row : rows) {
    if (row.label.rfind("pulses", 0) == 0) {
      const double ratio = row.go.ok && row.runner.ok ? row.go.workerSeconds / row.runner.wallSeconds : NAN;
      Goal(row.label + ": Go worker / runner wall", ratio, "<= 1.1", ratio <= 1.1);
    } else {
      Goal(row.label + ": longest window pause at the end (ms)", row.go.endLatencyMs, "< 50", row.go.endLatencyMs < 50.0);
    }
  }

  for (const ChainRow& row : chains) {
    const std::string label = "chain " + std::to_string(row.species);
    const double ratio = row.openSeconds / row.runner.wallSeconds;
    Goal(label + ": open / runner's whole run", ratio, "<= 3", ratio <= 3.0);
    Goal(label + ": longest pause while opening (ms)", row.openPauseMs, "<= 300", row.openPauseMs <= 300.0);
    Goal(label + ": Stop shown after Go (ms)", row.stopShownMs, "<= 300", row.stopShownMs <= 300.0);
    Goal(label + ": longest window pause during Go (ms)", row.goPauseMs, "<= 300", row.goPauseMs <= 300.0);
  }

  for (const JobRow& row : jobs) {
    const double ratio = row.jobSeconds / row.runner.wallSeconds;
    Goal(row.label + ": window / runner", ratio, "<= 1.5", ratio <= 1.5);
    Goal(row.label + ": Stop shown after Run job (ms)", row.stopShownMs, "<= 300", row.stopShownMs <= 300.0);
    Goal(row.label + ": longest window pause (ms)", row.pauseMs, "<= 300", row.pauseMs <= 300.0);
  }

  for (const bench::EditRow& row : edits) {
    Goal(row.label + " (ms)", row.answerMs, "<= 300", row.answerMs >= 0 && row.answerMs <= 300.0);
    Goal(row.label + ", the window's own (ms)", row.ownMs, "< 50", row.ownMs >= 0 && row.ownMs < 50.0);
  }

  std::error_code ec;
  fs::remove_all(work, ec);
  return failed ? 1 : 0;
}
