/*
 * Defines the single instances of the engine's shared state and the small helpers for reporting
 * faults. A failure is recorded by storing texts that others test later, while a bad array index
 * is thrown as an exception.
 */
#include "engine/base/common.h"

#include <sstream>

namespace solvarion {

RunParametersRecord RunParameters;

std::string InputFileName;
std::string SaveFileName;
std::string ExperimentalFileName;
std::string ConvertUnitText;
std::string ErrorText;
std::string ErrorLine;
std::string RunCaseName;

std::atomic<bool> RunActive{false};
std::atomic<bool> StopRequest{false};
std::atomic<bool> RunError{false};
std::atomic<bool> RunResult{false};
std::atomic<int> ProgressPercent{-1};
std::atomic<bool> JobRunning{false};
std::atomic<int> JobTotalSteps{0};
std::atomic<int> JobCurrentStep{0};

Array1<std::string> IdentificationLines;
Array1<std::string> SymbolNames;
Array1<double> SymbolValues;
Array1<std::string> TableLines;
Array1<std::string> RPNames;
Array1<double> RPValues;
Array1<std::string> ReactionLines;
Array1<std::string> ConcentrationLines;
Array1<std::string> GValueLines;
Array1<std::string> HCVLines;
Array1<std::string> MaxconList;
Array1<std::string> DerivativeList;
Array1<std::string> PrintOnlyList;
Array1<std::string> PrintOnlyRPList;
Array1<int> ExchangeSpecies;
Array1<std::string> DFLines;
Array1<std::string> PlotCommandList;
Array1<std::string> SSDCommands;
Array1<double> SSDValues;

Array2<double> GraphicsTable;
std::string GraphicsTableHeader;

// Does not return: throws std::out_of_range with both bounds inclusive, so index 6 in 1..5 ends in
// "index 6 outside 1..5".
void ArrayIndexFault(const char* what, long index, long lo, long hi) {
  std::ostringstream os;
  os << what << ": index " << index << " outside " << lo << ".." << hi;
  throw std::out_of_range(os.str());
}

// Strips blanks only, so a trailing tab stays; "AB  " gives n = 1 and keeps 2 characters.
std::string Trim(const std::string& s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

// A text of blanks alone counts as no error.
bool ErrorSet() { return !Trim(ErrorText).empty(); }

// Replaces all three parts, so omitted arguments clear the previous line and column.
void SetError(const std::string& text, const std::string& line, int column) {
  ErrorText = text;
  ErrorLine = line;
  RunParameters.ErrorColumn = column;
}

}  // namespace solvarion
