// Sums of squared deviations between plot expressions and experimental data
// files (SSD commands).
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// Fills SSDValues and writes the "SUM OF SQUARED DEVIATIONS" block. Errors
// in ErrorText with the command in ErrorLine.
void SSDCALC();
// The SSD commands resolved as SSDCALC resolves them (their data file and
// plot expression must be there), before any integration: the first that
// is not, in ErrorText with the command in ErrorLine.
void CheckSSDCommands();

// The times of the readings of every data file an SSD command names, for
// the integration to sample the solution there (SolutionSamples). A file
// that cannot be read adds nothing: SSDCALC reports it.
std::vector<double> SSDReadingTimes();

// Reads every data file the case names (DFn lines), summed or only drawn,
// by the rule of the sums: a line that is no reading among or after the
// readings stops the run with "ERROR READING DATA FILE: LINE n OF <file>"
// and the DF line, a reading outside TSTART..TEND with DataTimeOutOfRange.
// A file that cannot be opened is left to the commands that use it.
void CHECK_DATA_FILES();
extern const char* const DataTimeOutOfRange;

// The lines of each data file SSDReadingTimes read, by path: the sums are
// taken over the very readings the integration sampled, even when a file
// changes during the run.
struct SSDDataRecord {
  struct File {
    std::string Path;
    std::vector<std::string> Lines;
  };
  std::vector<File> Files;
  const std::vector<std::string>* find(const std::string& path) const;
  void release() { Files.clear(); }
};
extern SSDDataRecord SSDData;

}  // namespace solvarion
