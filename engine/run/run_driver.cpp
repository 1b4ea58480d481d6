#include "engine/run/run_driver.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/open_channel.h"
#include "engine/base/file_names.h"
#include "engine/base/messages.h"
#include "engine/input/case_reader.h"
#include "engine/kinetics/expressions.h"
#include "engine/reports/graphics_table.h"
#include "engine/kinetics/solution_samples.h"
#include "engine/reports/isotope_tables.h"
#include "engine/reports/ssd.h"
#include "engine/run/initglob.h"
#include "engine/run/run_finish.h"
#include "engine/run/stages.h"

namespace solvarion {

namespace {

// "Test" of the run driver: a message left by a stage ends the run. A stop
// asked for while a stage read, translated or wrote ends it as well (the
// stage may have ended early and left a message of its own about that).
void Test() {
  if (StopRequest.load()) SetError("Calculation stopped by user");
  if (ErrorSet()) ERRPRINT();
}

// Processor time of the run's own thread: neither the window's thread nor
// helper threads of libraries count.
float ProcessorSeconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
    return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC);
  return static_cast<float>(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
}

std::string DateText() {
  static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string day = Fmt("(I2.2)", {local.tm_mday});
  const std::string year = Fmt("(I4.4)", {(local.tm_year + 1900) % 10000});
  const std::string clock = Fmt("(I2.2,':',I2.2)", {local.tm_hour, local.tm_min});
  return Fmt("(1X,A2,'-',A3,'-',A4,1X,A5)", {day, kMonths[local.tm_mon], year, clock});
}

// The species name I, blank when the translation did not store it.
std::string SpeciesName(int i) {
  if (!SpeciesNames.allocated() || i < SpeciesNames.lbound() || i > SpeciesNames.ubound()) return {};
  return Trim(SpeciesNames(i));
}

}  // namespace

void WriteNegativeFindings() {
  Channel& out = CH(OUTPUT);
  out.write("(/,1X,59('='))");
  if (!(RunParameters.NegativeMinimum < 0.0)) {
    out.write("(1X,'NO NEGATIVE CONCENTRATIONS FOUND')");
    return;
  }
  out.write("(1X,'*** NEGATIVE CONCENTRATIONS FOUND ***')");
  out.write("(/,1X,'*** TABLE OF SPECIES WITH NEGATIVE CONCENTRATIONS ','***')");
  out.write("(T2,'SPECIES',T22,'MOST NEGATIVE VALUE',T48,'SIMULATION TIME')");
  if (NegativeMinima.allocated()) {
    const int last = std::min(RunParameters.ChemicalSpeciesCount, NegativeMinima.Value.ubound());
    for (int i = 1; i <= last; ++i) {
      if (NegativeMinima.Value(i) < 0.0)
        out.write("(T2,A,T26,ES12.5,T49,ES12.5)", {SpeciesName(i), NegativeMinima.Value(i), NegativeMinima.Time(i)});
    }
  }
  out.write("(/,1X,'*** OVERALL MOST NEGATIVE OCCURRENCE ***')");
  out.write("(T2,'SPECIES',T22,'CONCENTRATION VALUE',T48,'SIMULATION TIME')");
  out.write("(T2,A,T26,ES12.5,T49,ES12.5)", {SpeciesName(RunParameters.NegativeMinimumSpecies),
                                             RunParameters.NegativeMinimum, RunParameters.NegativeMinimumTime});
}

void PrepareRun(const std::string& file) {
  InputFileName = file;
  ErrorText.clear();
  ErrorLine.clear();
  RunParameters.ArithmeticOK = true;
  RunParameters.ErrorColumn = 0;
  RunParameters.ExchangeDependencyPending = true;
  RunParameters.DFLineCount = 0;
  // An error before INITGLOB (the case file cannot be opened) must not print
  // the time reached by the previous run.
  RunParameters.SimulationTime = -1.0;
  CLEANUP();
}

bool TranslateCase(const std::string& file) {
  PrepareRun(file);
  OPENCH(INPUT);
  if (ErrorSet()) return false;
  INITGLOB();
  CHEMINP();
  if (ErrorSet()) return false;
  TABTTEMP();
  if (ErrorSet()) return false;
  // The case is read whole as the run reads it: the checks the run makes
  // before its integration (expressions to the evaluator's limits, every
  // data file, the SSD commands' files and expressions) belong to it.
  CheckIntegrationInput();
  CHECK_DATA_FILES();
  CheckSSDCommands();
  return !ErrorSet();
}

bool CHEM(const std::string& file) {
  PrepareRun(Trim(file).empty() ? std::string() : file);
  if (InputFileName.empty()) return false;
  OPENCH(INPUT);
  if (ErrorSet()) ERRPRINT();
  MASTER();
  CH(INPUT).close();
  return !ErrorSet();
}

void MASTER() {
  const float cpuStart = ProcessorSeconds();
  Channel& out = CH(OUTPUT);
  out.write("(/,2A)", {" INPUT DATA FILE: ", Trim(InputFileName)});
  RunParameters.RunDateText = DateText();
  out.write("(1X,'DATE OF COMPUTATION: ',A)", {RunParameters.RunDateText});
  out.write("(1X,A)", {std::string(39, '-')});

  INITGLOB();
  CHEMINP();
  Test();
  INP_ECHO();
  Test();
  TABTTEMP();
  Test();
  // Everything the case names is checked before the integration: the
  // expressions to the evaluator's limits, and every data file, summed or
  // only drawn, by the one rule of its reader.
  CheckIntegrationInput();
  Test();
  SIGNEDPOWERS();
  CHECK_DATA_FILES();
  Test();
  PROBSTAT();
  if (RunParameters.DIFFEQ) {
    PRDIFFEQ();
    Test();
  }
  // An SSD command whose data file or plot expression is not there stops
  // the run before the integration, not after it.
  CheckSSDCommands();
  Test();
  P_MESSAGE("Calculating " + Trim(RunCaseName));
  // The sums of squared deviations compare with the solution at the times
  // of their readings: the integration samples it there.
  SolutionSamples.RequestedTimes = SSDReadingTimes();
  INTEGRAT();
  Test();
  // The report's tables take their time with a large case: a phase of its
  // own, without an estimate of the time left.
  P_PHASE("Writing report");
  RESULTS();
  Test();
  if (RunParameters.MaxconCount > 0) MAXICONC();
  Test();
  if (RunParameters.IsotopesPresent) {
    out.write("(/,/,1X,17('='),' OUTPUT TABLES: ISOTOPES ',17('='))");
    PROGRESS(-1, 0);
    P_PHASE("Saving isotope results for Graphics");
    ISORESUL();
  }
  if (RunParameters.SAVE) {
    OPENCH(SAVE_CHANNEL);
    Test();
    ENDSAV();
    if (!CH(SAVE_CHANNEL).finish() && !ErrorSet())
      ErrorText = "SAVE FILE COULD NOT BE WRITTEN COMPLETELY";
    Test();
  }
  CH(INPUT).close();
  GRAPHTAB();
  Test();
  SSDCALC();
  Test();
  // The last look at a stop: what follows is short and ends the run whole.
  P_NO_STOP();
  if (RunParameters.NEGTEST) WriteNegativeFindings();
  out.write("(/,1X,15('='),' END OF SOLVARION COMPUTATION ',14('='))");
  const float cpuUsed = ProcessorSeconds() - cpuStart;
  out.write("(/,' CPU TIME FOR SOLVARION: ',F12.2,' SEC.')", {static_cast<double>(cpuUsed)});
}

void CLEANUP() {
  // Case lists.
  for (auto* list : {&IdentificationLines, &SymbolNames, &TableLines, &RPNames, &ReactionLines,
                     &ConcentrationLines, &GValueLines, &HCVLines, &MaxconList, &DerivativeList,
                     &PrintOnlyList, &PrintOnlyRPList, &DFLines, &PlotCommandList, &SSDCommands})
    list->release();
  SymbolValues.release();
  RPValues.release();
  ExchangeSpecies.release();
  // Arrays built after the blocks were read.
  StartConcentrations.release();
  GValues.release();
  GValueSpecies.release();
  GValueNames.release();
  HeatCapacities.release();
  // The other parts of the engine release their own arrays.
  ReleaseTranslation();
  ReleaseExpressions();
  ReleaseIsotopeData();
  ReleaseDecayData();
  ReleaseIntegrationResults();
  ReleaseRhsArrays();
  ReleaseIsotopeResults();
  // Derivative maps of the expressions, created by the integration set-up.
  PEDerivativeIndex.release();
  RPDerivativeIndex.release();
  RPDerivativeUnknowns.release();
  RPDerivativeValues.release();
}

void ReleaseRunResults() {
  GraphicsTable.release();
  GraphicsTableHeader.clear();
  GraphicsTableSource.clear();
  GraphicsTableDate.clear();
  GraphicsTableStop.clear();
  SSDValues.release();
  SSDData.release();
  PERanges.release();
}

namespace {

// Why the case PATH is refused as it stands; blank when it is not.
std::string CasePathRefusal(const std::string& path) {
  if (path.size() > static_cast<std::size_t>(LineLength))
    return "INPUT FILE NAME IS TOO LONG: " + std::to_string(path.size()) + " CHARACTERS (AT MOST " +
           std::to_string(LineLength) + ")&" + path.substr(0, 72) + " ...";
  if (!path.empty() && path.back() == ' ') return "INPUT FILE NAME ENDS WITH A BLANK&\"" + path + "\"";
  return {};
}

}  // namespace

RunOutcome RunCase(const std::string& casePath) {
  RunOutcome outcome;
  CLEANUP();
  // The name is used as given: a blank at its end or a name longer than the
  // engine keeps is refused, never trimmed or cut into another file's name.
  const std::string& path = casePath;
  // The run's outputs of an earlier run are nothing of this one's.
  CH(PLOT_TABLE).forget();
  CH(SAVE_CHANNEL).forget();
  auto finish = [&] {
    Channel& report = CH(OUTPUT);
    Channel& table = CH(PLOT_TABLE);
    if (outcome.completed && report.isOpen()) {
      // The end line and the sums of squared deviations go into the files
      // before they are put in place, so that all of them land or none.
      report.writeLine(std::string(17, '-') + " End of Chem " + std::string(24, '-'));
      if (table.held() && !AppendSSDLines(table.heldPath())) table.discard(errno != 0 ? errno : EIO);
    }
    // The report, the graphics table and the save file are put in place
    // together: when one could not be written whole, every old file stays.
    // The error exit has done so already: its failure stays on the channel
    // until the next open.
    const TogetherOutcome together = CommitTogether({&report, &table, &CH(SAVE_CHANNEL)});
    outcome.outputsKept = !together.whole;
    const bool written = !report.broken() && together.whole;
    if (!report.broken() && !together.whole && outcome.completed) {
      // Another output broke: the run did not complete, the block says why.
      const std::string kind = together.broken == &table ? "PLOT TABLE" : "SAVE";
      SetError(kind + " FILE COULD NOT BE WRITTEN COMPLETELY", together.broken->path());
      outcome.completed = false;
      outcome.errorExit = true;
      outcome.errorBlock = {" SOLVARION ERROR STOP:", " " + ErrorText};
      AppendKeptLines(outcome.errorBlock, together);
      RunResult = false;
      RunError = true;
      std::string text = StoppedNothingReplacedText;
      for (const std::string& line : outcome.errorBlock) text += "\r" + Trim(line);
      ERRORS(text);
      outcome.errorBlockShown = true;
      return;
    }
    if (!written && outcome.reportOpened && !outcome.completed && report.broken()) {
      // The old report is kept: the error block must not send the user to it
      // (the error exit has named the files kept already).
      bool told = false;
      for (const std::string& line : outcome.errorBlock) told = told || line.rfind(" OLD FILES KEPT", 0) == 0;
      if (!told) AppendKeptLines(outcome.errorBlock, together);
      WARN("Unable to write the report " + outcome.reportPath + "\r" + FileErrorText(CH(OUTPUT).error()));
    }
    // A report that could not be written completely is no completed run.
    if (!written && outcome.completed) {
      SetError("REPORT FILE COULD NOT BE WRITTEN COMPLETELY", outcome.reportPath);
      outcome.completed = false;
      outcome.errorExit = true;
      outcome.errorBlock = {" SOLVARION ERROR STOP:", " " + ErrorText, " " + outcome.reportPath};
      AppendKeptLines(outcome.errorBlock, together);
      RunResult = false;
      RunError = true;
      ERRORS(StoppedWithoutReportText);
    }
  };
  if (Trim(path).empty()) {
    RunResult = false;
    finish();
    return outcome;
  }
  // A case that cannot be read (missing, a folder, a device, a pipe) is
  // refused before any file is made: no report, no table.
  PrepareRun(path);
  ErrorText = CasePathRefusal(path);
  if (!ErrorSet()) OPENCH(INPUT);
  CH(INPUT).close();
  if (!ErrorSet() && IsSameFile(ReportFileName(path), InputFileName))
    ErrorText = "REPORT FILE WOULD REPLACE THE CASE FILE&" + ReportFileName(path);
  if (ErrorSet()) {
    outcome.errorExit = true;
    outcome.errorBlock = ErrorBlockLines();
    RunResult = false;
    RunError = true;
    return outcome;
  }
  outcome.reportPath = ReportFileName(path);
  if (!CH(OUTPUT).openReplacing(outcome.reportPath)) {
    WARN("Unable to create reportfile: " + outcome.reportPath + "\r" + FileErrorText(errno));
    RunResult = false;
    finish();
    return outcome;
  }
  outcome.reportOpened = true;
  const std::string casePathRead = CaseFilePath(path);
  RunCaseName = CaseName(casePathRead);
  P_MESSAGE("Loading case: " + casePathRead.substr(CaseFolder(casePathRead).size()));
  STATUS("Simulating ...");
  try {
    try {
      outcome.completed = CHEM(path);
      RunResult = outcome.completed;
    } catch (const std::bad_alloc&) {
      // An array the machine cannot hold (checked before it is created).
      SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
      ERRPRINT();
    } catch (const std::exception& fault) {
      // A fault inside a stage (a list index past what was stored, memory)
      // ends the run like any other error, with its block in the report.
      SetError(std::string("UNEXPECTED FAULT IN THE ENGINE: ") + fault.what());
      ERRPRINT();
    }
  } catch (const ErrorExitBlock& exit) {
    outcome.errorExit = true;
    outcome.errorBlock = exit.lines;
    outcome.errorBlockShown = exit.shown;
  } catch (...) {
    // The error exit itself failed: keep the flags it owes the caller.
    outcome.errorExit = true;
    RunResult = false;
    RunError = true;
    CH(INPUT).close();
  }
  finish();
  return outcome;
}

RunOutcome RunCaseOnWorker(const std::string& casePath) {
  RunOutcome outcome = RunCase(casePath);
  RunActive = false;
  WorkerFinished = true;
  return outcome;
}

}  // namespace solvarion
