// Headless runner: solvarion-run CASE | JOB.slj
//
// Runs the engine on one case file the way the desktop program's worker
// does (report <base>.res, graphics table, save file beside the case), or a
// job file every step and cycle the way Run job does (the runs' copies and
// files, the job's .res, .tbl and .rej), and ends with status 0 when the run
// (the job) completed, 1 when it did not (an error exit, a report that could
// not be created, a job that could not be loaded or checked), 2 for a wrong
// command line. The run goes on a worker thread like in the desktop program; the
// main thread only starts it and waits for it. Ctrl-C (and SIGTERM, SIGHUP,
// and the processor time limit's SIGXCPU) asks for a stop the way the Stop
// button does; a second signal ends the program at once, leaving no
// temporary file or lock. A closed output pipe or a file size limit ends
// nothing: the write fails (the run then tells it like a full disk).
// --help (-h) prints the usage.
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "case/case_document.h"
#include "case/log_directions.h"
#include "case/jobs/job_file.h"
#include "case/jobs/job_run.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/file_names.h"
#include "engine/base/messages.h"
#include "engine/run/run_protocol.h"
#include "engine/run/stop_signals.h"
#include "tools/heap_tuning.h"

namespace {

using namespace solvarion;

// Control characters of a case line (binary junk) would garble the terminal.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n') c = '?';
    if (u == 0x7f) c = '?';
  }
  return out;
}

// Boxes become lines on standard error. Nobody is there to answer a
// question: it is printed and answered No, so nothing the user owns is
// rewritten unasked (a question's Yes may rewrite a case file).
class StderrMessages final : public SilentMessagePort {
 public:
  StderrMessages() : SilentMessagePort('N') {}
  void show(Box, const std::string&, const std::string& text) override { Print(text); }
  char ask(Buttons, bool, const std::string&, const std::string& text) override {
    Print(text + "\r(answered No: nobody to ask)");
    return 'N';
  }
  char askAll(const std::string& text) override { return ask(Buttons::YesNoCancel, false, "", text); }

 private:
  static void Print(std::string lines) {
    for (char& c : lines)
      if (c == '\r') c = '\n';
    std::cerr << Printable(lines) << "\n" << std::flush;
  }
};

// The case reader's lines (a step case's input errors, each with its line
// and caret) go to standard error: the runner keeps no log file. The lines
// of a case being read follow a line that names its file.
class StderrCaseLog final : public CaseLog {
 public:
  void line(std::string_view text) override {
    if (!CaseLoading) {
      named_.clear();
    } else if (const std::string file = Trim(InputFileName); file != named_) {
      named_ = file;
      std::cerr << "In the case file " << Printable(file) << ":\n";
    }
    std::cerr << Printable(std::string(text)) << "\n" << std::flush;
  }

 private:
  std::string named_;  // the case whose lines are being written
};

}  // namespace

constexpr const char* Usage =
    "usage: solvarion-run CASE | JOB.slj\n"
    "Runs the case (or every step of the job) and writes the report (.res),\n"
    "the graphics table (.tbl) and the save file beside it.\n"
    "Exit status: 0 completed, 1 stopped with an error or by a signal, 2 wrong command line;\n"
    "a second signal ends the program by that signal (a shell shows 128 + its number, 130 for Ctrl-C).\n"
    "Ctrl-C, SIGTERM, SIGHUP and a processor time limit (SIGXCPU) stop the run like the Stop button.\n";

namespace {

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  solvarion::TuneHeap();  // before the worker thread exists
  // An exception nobody expected (memory, a fault in a library) ends the
  // program with a message and status 1, never with an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& fault) {
    std::cerr << "solvarion-run: unexpected fault: " << Printable(fault.what()) << "\n";
  } catch (...) {
    std::cerr << "solvarion-run: unexpected fault\n";
  }
  return 1;
}

namespace {

int Run(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << Usage;
    return 0;
  }
  // A name that begins with "-" is an option this program does not have
  // ("./-case.slc" names such a case).
  if (argc != 2 || Trim(argv[1]).empty() || argv[1][0] == '-') {
    if (argc == 2 && argv[1][0] == '-') std::cerr << "solvarion-run: unknown option " << Printable(argv[1]) << "\n";
    std::cerr << Usage;
    return 2;
  }
  const std::string casePath = argv[1];
  const bool terminal = ::isatty(STDERR_FILENO) != 0;

  SetMessagePort(std::make_shared<StderrMessages>());
  // No progress display when standard error is not a terminal.
  if (!terminal) SetProgressPort(std::make_shared<SilentProgressPort>());

  // Ctrl-C, a termination request, a closed terminal and the processor time
  // limit all stop the run the way the Stop button does: the report gets its
  // error block and the status is 1. A second signal ends the program at
  // once, leaving nothing half written. A closed pipe and a file size limit
  // make writes fail instead of ending the program.
  InstallStopSignals();

  // The name as given, never trimmed: "c.slc " is not c.slc (the run refuses it).
  if (IsJobFile(casePath)) {
    SetCaseLog(std::make_shared<StderrCaseLog>());
    SetCaseLogDirections("The errors are listed above");
    if (terminal) PROGRESS(0, 0);
    // Each step's case load makes the case's folder the current one: the job
    // and its result files are named from the folder the runner started in.
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(casePath, ec);
    const JobOutcome outcome = RunJobHeadless(ec ? casePath : whole.lexically_normal().string(), false);
    if (terminal) PROGRESS(-1, -1);
    // Where to look: the job report lists every run with its case, time
    // span, outcome and report; a completed job has its result table.
    const std::string base = JobRun.JobRunBase;
    switch (outcome) {
      case JobOutcome::Completed:
        std::cerr << "Simulation completed - see Report\n";
        std::cerr << "Job report " << Printable(base) << ".res, result table " << Printable(base) << ".rej\n";
        return 0;
      case JobOutcome::Interrupted: std::cerr << "Simulation interrupted\n"; break;
      case JobOutcome::Failed: std::cerr << "Simulation stopped with error(s)\n"; break;
    }
    if (JobRun.ReportMade) std::cerr << "Job report " << Printable(base) << ".res\n";
    return 1;
  }

  // A stop asked for already came from a signal since the handler was put
  // in (nothing else sets it in this process): the run stops at its start.
  BeginRun(StopAtStart::Kept);
  if (terminal) PROGRESS(0, 0);
  RunReport report;
  std::thread worker([&] { report = ExecuteRun({casePath}); });
  worker.join();  // WorkerFinished is set; the report is final
  if (terminal) PROGRESS(-1, -1);
  for (const std::string& warning : report.warnings) std::cerr << Printable(warning) << '\n';

  switch (report.end) {
    case RunEnd::Completed:
      if (!report.endLineWritten) {
        std::cerr << "Unable to complete the report " << report.reportPath << "\n";
        return 1;
      }
      // A graphics table cut short (a full disk) is no completed run.
      if (!report.ssdLinesWritten) {
        std::cerr << "Unable to append the sums of squared deviations to " << report.tablePath << "\n";
        return 1;
      }
      std::cerr << "Simulation completed - see Report\n";
      return 0;
    case RunEnd::Failed:
    case RunEnd::Stopped:  // through the error exit: its block says why (once)
      if (!report.errorBlockShown)
        for (const auto& line : report.errorBlock)
          if (!line.empty()) std::cerr << Printable(line) << '\n';
      return 1;
    case RunEnd::NoReport: return 1;
  }
  return 1;
}

}  // namespace
