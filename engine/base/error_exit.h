// The engine's error exit: writes the report's error block, sets the run
// flags, tells the user and unwinds to the run's entry.
#pragma once
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"

namespace solvarion {

// What ERRPRINT throws: the lines of the error block it wrote to the report,
// so the run's entry can repeat them elsewhere.
struct ErrorExitBlock : EngineErrorExit {
  std::vector<std::string> lines;
};

// The error block for the present ErrorText, ErrorLine, ErrorColumn and
// SimulationTime, one report line per entry (the first one empty). Leaves
// the error texts alone.
std::vector<std::string> ErrorBlockLines();

// The lines that tell the outputs of a run not put in place (CommitTogether):
// the file that could not be written whole with its reason (unless LINES
// says so already), and every output left as it was, each name quoted.
// Nothing when all were put in place.
void AppendKeptLines(std::vector<std::string>& lines, const TogetherOutcome& together);

// What the user is told when a run ends in an error: where its error block
// is, or that no report could be written (a full disk, a folder that takes
// no file) to hold it.
inline constexpr const char* StoppedSeeReportText = "Solvarion stopped after error - see Report";
inline constexpr const char* StoppedWithoutReportText = "Solvarion stopped after error - the report could not be written";

// The error exit: error block into the report, the report put in place,
// INPUT and the files of the stages closed, flags set (RunActive and
// WorkerFinished are left to the run's entry, which runs after the worker's
// last act), the message box StoppedSeeReportText (StoppedWithoutReportText
// when the report could not be written; none for a stop the user asked for
// whose report was written), then throws ErrorExitBlock.
// Call only on the worker of a run with the report channel open.
[[noreturn]] void ERRPRINT();

}  // namespace solvarion
