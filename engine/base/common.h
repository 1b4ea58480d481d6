// The engine's shared state areas: the run parameters, the case lists, the
// error texts and the run flags. One instance of each lives for the whole
// program; the worker thread owns them during a run, the user-interface
// thread otherwise. Only the run flags cross threads, hence the atomics.
#pragma once
#include <atomic>
#include <string>

#include "engine/base/arrays.h"

namespace solvarion {

// Length of a case line or message text.
constexpr int LineLength = 1023;
// Highest reaction number a case may use (the run, the window's reader and
// the editors alike; ReactionNumberTooLargeText in engine/input/line_checks.h
// names it).
constexpr int MaxReactionNumber = 999999;

struct RunParametersRecord {
  std::string RunDateText;       // text 18
  std::string CurrentBlock;      // text 8
  std::string NumberFormat;      // text 7, e.g. "ES11.04"
  bool UNBAL = false;
  bool ExchangeDependencyPending = false;
  bool DOSEUNIT = true;
  bool TABLETIMETEMP = false;
  bool ReactionHeatsGiven = false;
  bool ArithmeticOK = true;
  bool BeamOn = false;
  bool NEGTEST = false;
  bool IsotopesPresent = false;
  bool IONIC = false;
  bool MATHINFO = false;
  bool DIFFEQ = false;
  bool DECAYPRINT = false;
  bool TemperatureDependentRates = false;
  bool SystemBalanced = false;
  double CaseConvert = 0.0;
  double CaseTStart = 0.0;
  double CaseTEnd = 0.0;
  double TTRAIN = 0.0;
  double TSTART = 0.0;
  double TOTALDOSE = 0.0;
  double SimulationTime = -1.0;
  double NegativeMinimumTime = 0.0;
  double TEND = 0.0;
  double TEMP2 = 0.0;
  double TEMP = 0.0;
  double HeatProduction = 0.0;
  double HeatCapacitySum = 0.0;
  double RADTIME = 0.0;
  double HMAX = 0.0;
  double R = 0.0;
  double FSTSTP = 0.0;
  double EPS = 1.0e-5;
  double DosePerPulse = 0.0;
  double CONVERT = 0.0;
  double NegativeMinimum = 0.0;
  int NuclearReactionCount = 0;
  int TableLineCount = 0;
  int ReactionTermCount = 0;
  int SSDCommandCount = 0;
  int ChemicalSpeciesCount = 0;
  int SymbolCount = 0;
  int SpeciesCount = 0;
  int NRR = -1;
  int PrintOnlyRPCount = -1;
  int RPCount = 0;
  int ReactionLineCount = 0;
  int PlotCommandCount = 0;
  int PELineCount = 0;
  int MaxconCount = 0;
  int IdentificationLineCount = 0;
  int GValueLineCount = 0;
  int IsotopeGCount = 0;
  int ExchangeLineCount = 0;
  int DFLineCount = 0;
  int DerivativeCount = 0;
  int PrintOnlyCount = -1;
  int UnknownCount = 0;
  int HCVLineCount = 0;
  int ConcentrationLineCount = 0;
  int ActivityLineCount = 0;
  int ActivityCount = 0;
  int MAXPLOTSTEPS = 2048;
  int MaxDecayMultiplicity = 0;
  int DistinctDecayConstantCount = 0;
  int IsotopeCount = 0;
  int LINELE = 72;
  int CaseBaseLength = 0;
  int IonicTextLength = -1;
  int JT = 1;
  int ConvertRPIndex = 0;
  int RADPRS = 0;
  int PlotStepCount = 0;
  int PRINTS = 0;
  int ErrorColumn = 0;
  int DIG = 5;
  int NegativeMinimumSpecies = 0;
  bool SAVE = false;
  bool SaveNamed = false;  // SAVE named its file (a relative name belongs beside the case)
};

// ---- State areas (defined in common.cpp) ----
extern RunParametersRecord RunParameters;

// Texts of the engine's common area; trailing blanks are never significant.
extern std::string InputFileName;
extern std::string SaveFileName;
extern std::string ExperimentalFileName;
extern std::string ConvertUnitText;
extern std::string ErrorText;   // blank: no error; "&" breaks lines
extern std::string ErrorLine;   // the offending input line as read
extern std::string RunCaseName; // name part of the case being run

// Run flags shared by the user-interface thread and the worker.
extern std::atomic<bool> RunActive;
extern std::atomic<bool> StopRequest;
// A stop asked for while a run is active: what the readers, the translation
// and the report writers test. Outside a run (the window loading a case)
// StopRequest may still be set from the last run and means nothing.
inline bool RunStopRequested() { return RunActive.load() && StopRequest.load(); }
extern std::atomic<bool> RunError;
extern std::atomic<bool> RunResult;
inline std::atomic<bool> WorkerFinished{false};  // set by the worker as its very last act
extern std::atomic<int> ProgressPercent;
extern std::atomic<bool> JobRunning;
// Job step counters used by the progress estimate during a job run.
extern std::atomic<int> JobTotalSteps;
extern std::atomic<int> JobCurrentStep;

// Case lists as the engine fills them (1-based, counts in RunParameters).
extern Array1<std::string> IdentificationLines;
extern Array1<std::string> SymbolNames;
extern Array1<double> SymbolValues;
extern Array1<std::string> TableLines;
extern Array1<std::string> RPNames;
extern Array1<double> RPValues;
extern Array1<std::string> ReactionLines;
extern Array1<std::string> ConcentrationLines;
extern Array1<std::string> GValueLines;
extern Array1<std::string> HCVLines;
extern Array1<std::string> MaxconList;
extern Array1<std::string> DerivativeList;
extern Array1<std::string> PrintOnlyList;
extern Array1<std::string> PrintOnlyRPList;
extern Array1<int> ExchangeSpecies;
extern Array1<std::string> DFLines;
extern Array1<std::string> PlotCommandList;
extern Array1<std::string> SSDCommands;
extern Array1<double> SSDValues;  // NaN: not computed (the run stopped before it)

// Results that outlive CLEANUP (released by the run commands before a run).
extern Array2<double> GraphicsTable;      // (0:steps-1 rows, 0:PE columns), column 0 = time
extern std::string GraphicsTableHeader;

// ---- Error protocol ----
// True when ErrorText holds a message.
bool ErrorSet();
// Fill the error texts (column 0 = no mark).
void SetError(const std::string& text, const std::string& line = std::string(), int column = 0);

// Thrown by the error exit after it has written the report block and set the
// flags: it unwinds to the run's entry instead of ending the thread.
struct EngineErrorExit {};

// Trailing blanks removed.
std::string Trim(const std::string& s);

}  // namespace solvarion
