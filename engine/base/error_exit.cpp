#include "engine/base/error_exit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/open_channel.h"
#include "engine/base/plot_stores.h"

namespace solvarion {

namespace {

void Append(std::vector<std::string>& lines, std::string_view format, const std::vector<FItem>& items) {
  for (auto& record : FormatRecords(format, items, ExponentLetter::Kept)) lines.push_back(std::move(record));
}

// The run's outputs that it had not begun to write when it ended (the
// graphics table after the save file failed, say): they are not replaced
// either. Taken before CommitTogether, which ends the others.
struct Unwritten {
  std::vector<std::pair<const Channel*, std::string>> files;  // the channel, and the file it would have written
};

Unwritten OutputsNotBegun() {
  Unwritten out;
  for (int unit : {PLOT_TABLE, SAVE_CHANNEL}) {
    const Channel& c = CH(unit);
    if (c.isOpen() || c.held() || c.broken()) continue;
    if (const std::string file = RunOutputFile(unit); !file.empty()) out.files.emplace_back(&c, file);
  }
  return out;
}

// The old files the run left as they were, in the order of its outputs
// (report, graphics table, save file): those put back by CommitTogether,
// and those of the outputs it had not begun that are there.
void NameOutputsNotBegun(TogetherOutcome& together, const Unwritten& unwritten) {
  if (together.whole || unwritten.files.empty()) return;
  std::vector<std::string> kept;
  std::size_t next = 0;  // the next of TOGETHER.kept, in channel order
  for (const Channel* c : {&CH(OUTPUT), &CH(PLOT_TABLE), &CH(SAVE_CHANNEL)}) {
    const auto notBegun = std::find_if(unwritten.files.begin(), unwritten.files.end(),
                                       [c](const auto& f) { return f.first == c; });
    if (notBegun == unwritten.files.end()) {
      if (next < together.kept.size() && together.kept[next] == c->path()) kept.push_back(together.kept[next++]);
      continue;
    }
    struct stat st {};
    if (::lstat(notBegun->second.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      kept.push_back(notBegun->second);
  }
  for (; next < together.kept.size(); ++next) kept.push_back(together.kept[next]);
  together.kept = std::move(kept);
}

}  // namespace

std::vector<std::string> ErrorBlockLines() {
  std::vector<std::string> lines;
  Append(lines, "(/,' SOLVARION ERROR STOP:')", {});

  // One line per "&"-separated part; text after an "&" keeps its leading blanks.
  std::string rest = Trim(ErrorText);
  for (std::size_t amp = rest.find('&'); amp != std::string::npos; amp = rest.find('&')) {
    Append(lines, "(1X,A)", {rest.substr(0, amp)});
    rest.erase(0, amp + 1);
  }
  Append(lines, "(1X,A)", {Trim(rest)});

  Append(lines, "(1X,A)", {Trim(ErrorLine)});

  // The mark stands one column left of the character it points at: the line
  // above starts in column 2.
  const int column = RunParameters.ErrorColumn;
  if (column >= 1 && column <= 79) {
    std::vector<FItem> marks(static_cast<std::size_t>(column - 1), FItem(" "));
    marks.emplace_back("^");
    Append(lines, "(80A1)", marks);
  }

  if (RunParameters.SimulationTime >= 0.0)
    Append(lines, "(' ERROR OCCURRED AT SIMULATION TIME T =',ES16.8)", {RunParameters.SimulationTime});
  return lines;
}

void AppendKeptLines(std::vector<std::string>& lines, const TogetherOutcome& together) {
  if (together.whole || !together.broken) return;
  const Channel* broken = together.broken;
  const char* kind = broken == &CH(OUTPUT) ? "REPORT" : broken == &CH(PLOT_TABLE) ? "PLOT TABLE"
                     : broken == &CH(SAVE_CHANNEL) ? "SAVE" : "RESULT";
  const std::string said = std::string(" ") + kind + " FILE COULD NOT BE WRITTEN COMPLETELY";
  // The block may have told the file already (it could not be opened, it
  // would replace the case): then not again.
  const std::string named = std::string(" ") + kind + " FILE ";
  bool told = false;
  for (const std::string& line : lines) told = told || line.rfind(named, 0) == 0;
  if (!told) lines.push_back(said);
  if (broken->error() != EEXIST) lines.push_back(" \"" + broken->path() + "\": " + FileErrorText(broken->error()));
  if (together.kept.empty()) {
    lines.push_back(" NO FILE REPLACED");
    return;
  }
  std::string kept = " OLD FILES KEPT, NOT REPLACED:";
  for (const std::string& name : together.kept) kept += (&name == &together.kept.front() ? " \"" : ", \"") + name + "\"";
  lines.push_back(kept);
}

void ERRPRINT() {
  ErrorExitBlock exit;
  exit.lines = ErrorBlockLines();
  Channel& report = CH(OUTPUT);
  for (const auto& line : exit.lines) report.writeLine(line);

  CH(INPUT).close();
  RunResult = false;
  RunError = true;

  // Files a stage may have had open: keep what was written, complete.
  for (int unit : {DLSODA_MESSAGE, EXPERIMENTAL}) CH(unit).close();

  // The report is put in place before the message sends the user to it,
  // together with the graphics table and the save file written before: when
  // one of them could not be written whole (a full disk, a size limit), none
  // replaces its old file, and the block says which were left as they were.
  const bool reportOpen = report.isOpen() || report.held();
  const Unwritten notBegun = OutputsNotBegun();
  TogetherOutcome together = CommitTogether({&report, &CH(PLOT_TABLE), &CH(SAVE_CHANNEL)});
  NameOutputsNotBegun(together, notBegun);
  AppendKeptLines(exit.lines, together);
  const bool reportWritten = reportOpen && together.whole && !report.failed();

  ProgressPort& progress = ProgressDialogPort();
  if (progress.hasWindow()) progress.hideWindow();
  // A stop the user asked for is no error: its block says so in the
  // report, and no box waits for an answer the user did not ask for (the
  // window may be on its way out). A report that could not be written is
  // told all the same.
  if (!together.whole && !report.broken()) {
    // The report was whole, but another output was not: the box says why
    // the old report is shown.
    std::string text = StoppedNothingReplacedText;
    for (const std::string& line : exit.lines)
      if (!Trim(line).empty()) text += "\r" + Trim(line);
    ERRORS(text);
    exit.shown = true;
  } else if (!StopRequest.load() || !reportWritten) {
    ERRORS(reportWritten ? StoppedSeeReportText : StoppedWithoutReportText);
  }

  PlotStepStore.release();
  PlotDerivativeStore.release();
  // The worker's entry clears RunActive and signals WorkerFinished once the
  // unwinding is over; StopRequest keeps meaning "the user asked to stop".
  throw exit;
}

}  // namespace solvarion
