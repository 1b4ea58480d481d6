// The first pass of the window's case reader: lines, sections and the
// hand-over of every line to the reader of its kind.
#include "case/case_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_text.h"
#include "case/log_directions.h"
#include "case/run_copy_mark.h"
#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/stop_latch.h"
#include "engine/base/text_routines.h"

namespace solvarion {

namespace {
std::string& Directions() {
  static std::string text = "See the log-file";
  return text;
}
}  // namespace

void SetCaseLogDirections(std::string text) { Directions() = std::move(text); }
const std::string& CaseLogDirections() { return Directions(); }

using namespace casetext;

DroppedCommentSink ReaderCommentSink;

namespace {

// The records of the case read so far, and the first one longer than a
// case line (number 0: none): the reading ends there, wherever the line
// stands, so that no reader keeps it cut.
int RecordsRead = 0;
struct {
  int number = 0;
  std::string length;  // in characters, as the message gives it
  std::string start;
} LongRecord;
// A stop request ended the reading before the end of the file.
bool ReadStopped = false;
// Where a line the reader cannot take is kept: the current section, or a
// block of its own after a title the reader does not take.
int RefusedSection = 0;

void NoteLongRecord(const std::string& length, const std::string& text) {
  LongRecord.number = RecordsRead;
  LongRecord.length = length;
  LongRecord.start = Left(text, 66);
}

}  // namespace

void KeepRefusedLine(const std::string& text) { RefusedCaseLines.push_back({RefusedSection, Trimmed(text)}); }

bool ReadCaseRecord(CaseLine& line) {
  if (LongRecord.number > 0) return false;
  // One buffer for every record (its room kept from line to line): the
  // line's own text takes a copy into the room it already has.
  static thread_local std::string text;
  Channel& input = CH(INPUT);
  const bool read = input.readLine(text);
  if (read || input.interrupted()) ++RecordsRead;
  if (!read) {
    // A record without end in many megabytes is a line too long, not the
    // end of the file.
    if (input.interrupted()) {
      if (RunStopRequested()) ReadStopped = true;
      else NoteLongRecord("more than " + std::to_string(Channel::EndlessRecord), text);
    }
    return false;
  }
  if (input.recordLength() > static_cast<std::size_t>(ReaderLineLimit)) {
    NoteLongRecord(std::to_string(input.recordLength()), text);
    return false;
  }
  line.length = static_cast<int>(text.size());
  line.text.assign(text);
  return true;
}

namespace {

// TEXT becomes the next comment line of section K; STARRED: it was a "*"
// line (a save keeps its mark while its text stays).
void AddBlockComment(int k, std::string text, bool starred) {
  BC_EXTEND(BlockCommentCount[k]);
  const int row = ++BlockCommentCount[k];
  BlockComments(row, k) = std::move(text);
  if (starred) StarredComments.push_back({k, row, BlockComments(row, k)});
}

// A comment line that no list keeps: it stays with the comments of the
// section it stands in (or with the lines before the first section).
void KeepComment(const std::string& line, bool skipping) {
  if (IsBlank(line)) return;
  // Skipped lines, and the lines of a block not taken, stay with their
  // block as written.
  if (skipping || RefusedSection == RefusedCaseLine::OwnBlock) {
    KeepRefusedLine(line);
    return;
  }
  const int k = SectionIndex;
  if (k >= 2 && k <= 15) {
    AddBlockComment(k, Trimmed(line.substr(1)), line[0] == '*');
  } else if (k == 0) {
    CaseHeadComments.push_back(Trimmed(line));
  }
}

// The list key of a name: cut at its first digit or "(" (a "(" is kept).
// The keys of the item lists whose lines name their item in brackets.
bool IsItemListKey(const std::string& key) {
  static const char* const keys[] = {"CON(", "G(", "GA(", "GB(", "GG(", "GN(", "HCV(", "ACTIVITY(", "D("};
  return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

bool ListKey(const std::string& name, std::string& key) {
  auto p = name.find_first_of("0123456789(");
  if (p == std::string::npos) return false;
  // Blanks are no part of a key: the simulation squeezes them out too.
  key = Upper(COMPRESS(name.substr(0, name[p] == '(' ? p + 1 : p)));
  return !key.empty();
}

void StartReading() {
  DEFAULT_VALUES();
  TendRadValue = 0.0;
  RadiationGCount = 0;
  VariableTable.Entries.clear();
  VariableTable.Lookup.clear();
  for (auto& t : DoseRateTexts) t.clear();
  DoseUnitText.clear();
  ConvertValueText.clear();
  BlockCommentCount.fill(0);
  OuttypeValue = PlonpaValue = 0;
  RunParameters.MAXPLOTSTEPS = 2048;
  // Only the reader sets DECAYPRINT: a value left by the previous case
  // must not be saved with this one.
  RunParameters.DECAYPRINT = false;
  BlockCommentRows = 0;
  BlockComments.release();
  StarredComments.clear();
  BUILDPARSER();
  SectionSeen.fill(false);
  InputErrorsFound = false;
  InputErrorCount = 0;
  SectionIndex = 0;
  CaseTitle.clear();
  CaseHeadComments.clear();
  CaseTailLines.clear();
  RefusedCaseLines.clear();
  RefusedSection = 0;
  RecordsRead = 0;
  LongRecord = {};
  ReadStopped = false;
}

// A line longer than a case line ends the reading as an error that names
// it: the case is not taken with the line cut (a save would keep it cut).
void ReportLongRecord() {
  ErrorText = "Input line too long";
  ErrorLine = "Line " + std::to_string(LongRecord.number) + ": " + LongRecord.length + " characters (at most " +
              std::to_string(ReaderLineLimit) + ")";
  WARN("Input line too long:\r" + ErrorLine + "\r" + LongRecord.start + "...");
}

void ReadTail() {
  CaseLine rest;
  while (ReadCaseRecord(rest)) CaseTailLines.push_back(Trimmed(rest.text));
}

// What the reading of one line leaves: the next line to be read, the next
// line already in LINE (a reader of many lines read one too far), the end
// of the file (or of what can be read), or "$End Data".
enum class LineOutcome { ReadNext, HandedBack, EndOfFile, EndData };

// What the reading carries from line to line.
struct Reading {
  int lineNumber = 0;
  bool skipping = false;  // after a repeated title
  std::string cutAt;      // why the reading stopped before the end of the file
};

// A section title: its reader takes the section's lines; a title not known
// or repeated keeps its lines as a block of their own.
LineOutcome TakeSectionTitle(CaseLine& line, const std::string& head, Reading& r) {
  const std::string key = Left(Upper(COMPRESS(line.text)), 8);
  int k = 0;
  for (int i = 1; i <= SectionCount; ++i)
    if (BlockTitles.Key[i] == key) k = i;
  SectionIndex = k;
  RefusedSection = k;
  if (k == SEC_ENDDATA) {
    ReadTail();
    return LineOutcome::EndData;
  }
  if (k == 0 || SectionSeen[k]) {
    // A block the reader does not take keeps its title and its lines
    // as a block of their own, refused again when read back.
    RefusedSection = RefusedCaseLine::OwnBlock;
    KeepRefusedLine(line.text);
  }
  if (k == 0) {
    LogError("Illegal block name: " + Trimmed(head));
  } else if (SectionSeen[k]) {
    // Everything after a repeated title is skipped: an input error, so
    // that the load is not taken for a clean one; the skipped lines are
    // kept as written.
    LogError("The block : " + Trimmed(head) + " - already exist - the following data are skipped");
    r.skipping = true;
  } else {
    SectionSeen[k] = true;
    int ieof = 0;
    PARSE_BLOCK(k, line, ieof);
    return ieof != 0 ? LineOutcome::EndOfFile : LineOutcome::HandedBack;
  }
  return LineOutcome::ReadNext;
}

// A comment line; "!PE" is a disabled plot expression, and "!RE<n>:" of
// the reactions' section a disabled reaction.
LineOutcome TakeCommentLine(CaseLine& line, const Reading& r) {
  const bool disabledReaction = SectionIndex == SEC_CHEMICA && IsDisabledReaction(line.text);
  if ((IsDisabledPlotExpression(line.text) || disabledReaction) && !r.skipping) {
    int status = 0;
    PARSE_LIST(disabledReaction ? "RE" : "PE", line, status);
    return status != 0 ? LineOutcome::EndOfFile : LineOutcome::HandedBack;
  }
  if (r.lineNumber == 1 && IsRunCopyMark(Trimmed(line.text))) {
    // The mark of a run's copy (Analyze's, a job's) is the file's, not
    // the case's: a save of the case read from a copy does not carry it.
  } else {
    KeepComment(line.text, r.skipping);
  }
  return LineOutcome::ReadNext;
}

// The list of KEY takes LINE and the lines after it.
LineOutcome TakeListLines(const std::string& key, CaseLine& line, Reading& r) {
  int status = 0;
  PARSE_LIST(key, line, status);
  if (status == 0) return LineOutcome::HandedBack;
  if (status == -1) r.cutAt = "the list " + key + " is unknown";
  return LineOutcome::EndOfFile;
}

// A set command (NAME is its name up to the "("). An error left by an
// earlier command is kept for the loader, but only a new one is logged here.
void TakeSetCommand(const std::string& name, const CaseLine& line) {
  const std::string before = ErrorText;
  ErrorText.clear();
  if (!PARSE_SET(name, line)) KeepRefusedLine(line.text);
  if (ErrorSet()) {
    LogError(Trimmed(ErrorText));
    LogLine(std::string(static_cast<std::size_t>(std::max(0, RunParameters.ErrorColumn)), ' ') + "^");
  } else {
    ErrorText = before;
  }
}

// A command word: a table of the tables' section with its rows, or a flag
// ("SAVE" with its file name).
LineOutcome TakeCommandWord(CaseLine& line, const std::string& squeezed, int lineNumber) {
  std::string word = Upper(Left(squeezed, 20));
  if (word.rfind("TABLE", 0) == 0 && SectionIndex == SEC_TABULAR) {
    int status = 0;
    PARSE_TABLE(line, status);
    CHECK_TABLES();
    return status != 0 ? LineOutcome::EndOfFile : LineOutcome::HandedBack;
  }
  if (word.rfind("TABLETIMETEMP", 0) == 0) {
    word = "TABLETIMETEMP";
  } else if (word.rfind("SAVE", 0) == 0) {
    word = "SAVE";
  }
  if (!SetFlagWord(word, line, lineNumber))
    KeepRefusedLine(line.text);
  else if (word == "SAVE")
    SaveFileName = Shown(line.text.substr(AfterShown(line.text, 4)));
  return LineOutcome::ReadNext;
}

// A data line: a list's line (by its key before ":" or "=", or a plot
// command), a variable, a set command or a command word.
LineOutcome TakeDataLine(CaseLine& line, const std::string& head, const std::string& squeezed,
                         const std::string& first4, Reading& r) {
  const auto colon = head.find(':');
  const auto equal = head.find('=');
  std::string key;
  if (colon != std::string::npos && colon >= 1 && first4 != "SAVE" && first4 != "DATA" && first4 != "EXPD") {
    if (ListKey(Left(COMPRESS(head.substr(0, colon)), 20), key)) return TakeListLines(key, line, r);
    LogError("Bad syntax in line " + LineNumber6(r.lineNumber) + ": \"" + line.text + "\"");
    KeepRefusedLine(line.text);
  } else if (first4 == "PLOT" || first4 == "XYPL") {
    auto p = head.find('(');
    return TakeListLines(Upper(COMPRESS(p == std::string::npos ? head : head.substr(0, p + 1))), line, r);
  } else if (first4 == "SSD(") {
    return TakeListLines("SSD(", line, r);
  } else if (equal != std::string::npos && equal >= 1) {
    const std::string name = Left(COMPRESS(head.substr(0, equal)), 20);
    if (name[0] == '#' || name[0] == '<') return TakeListLines(name.substr(0, 1), line, r);
    if (ListKey(name, key)) return TakeListLines(key, line, r);
    if (!AssignVariable(Upper(name), line, r.lineNumber)) KeepRefusedLine(line.text);
  } else {
    // A "(" makes a set command ("MAX CON (Q)" too), except in the SAVE
    // line, whose file name may hold one, and in a table's lines.
    const auto paren = squeezed.find('(');
    const bool word = first4 == "SAVE" || (first4 == "TABL" && SectionIndex == SEC_TABULAR);
    if (paren != std::string::npos && paren >= 1 && !word && IsItemListKey(Upper(squeezed.substr(0, paren + 1)))) {
      // An item line cut before its "=" ("CON(H2O"): its list judges it,
      // as it does when the line follows another item of the list.
      return TakeListLines(Upper(squeezed.substr(0, paren + 1)), line, r);
    }
    if (paren != std::string::npos && paren >= 1 && !word) {
      TakeSetCommand(Upper(squeezed.substr(0, paren + 1)), line);
    } else {
      return TakeCommandWord(line, squeezed, r.lineNumber);
    }
  }
  return LineOutcome::ReadNext;
}

// One line (a line too long already ended the reading in ReadCaseRecord):
// numbered, its comment cut, and handed to the reader of its kind.
LineOutcome TakeLine(CaseLine& line, Reading& r) {
  ++r.lineNumber;
  // Tabs are blanks here as in the simulation's reader: a line is
  // classified by its first shown character.
  line.text = Shown(line.text);
  const auto bang = line.text.find('!');
  const std::string head = bang == std::string::npos ? line.text : line.text.substr(0, bang);
  // Names, keys and command words are read with blanks and tabs squeezed
  // out, as the simulation reads them: "T END = 1" is TEND.
  const std::string squeezed = COMPRESS(head);
  const std::string first4 = Upper(Left(squeezed, 4));
  const char c0 = line.text.empty() ? ' ' : line.text[0];
  if (c0 == '$') return TakeSectionTitle(line, head, r);
  if (c0 == ' ' || c0 == '*' || c0 == '!') return TakeCommentLine(line, r);
  if (!r.skipping) return TakeDataLine(line, head, squeezed, first4, r);
  // A data line after a repeated title: skipped, kept as written.
  KeepRefusedLine(line.text);
  return LineOutcome::ReadNext;
}

// The errors of the whole reading: the window shows the case, and a first
// error alone is shown as it stands, more as their count.
void ReportInputErrors(bool showmsg) {
  if (InputErrorCount > 0) CaseWindow().showMainWindow();
  if (ErrorSet() && InputErrorCount == 1 && showmsg) {
    // "&" breaks an engine message into lines (what to write instead, say).
    std::string text = Trimmed(ErrorText);
    std::replace(text.begin(), text.end(), '&', '\r');
    if (text[0] != '#') WARN(text + "\r" + Trimmed(ErrorLine));
  } else if (InputErrorCount > 0) {
    if (!ErrorSet()) ErrorText = "Errors in input";
    std::string summary = Fmt("(I0,A)", {InputErrorCount, " error(s) found in input"}) +
                          "\rAll the useable data are loaded\rCorrections may be needed before analysis\r" +
                          CaseLogDirections();
    if (summary.size() > 500) summary.resize(500);
    if (showmsg) {
      WARN(summary);
      InputErrorsFound = true;
    }
  }
}

}  // namespace

void CHEM_INPUT(bool showmsg) {
  StartReading();
  Reading reading;
  bool endOfFile = false;
  ReaderCommentSink = [&reading](const std::string& l) { KeepComment(l, reading.skipping); };

  CaseLine line;
  bool have = ReadCaseRecord(line);
  if (!have) endOfFile = true;
  while (have) {
    const LineOutcome outcome = TakeLine(line, reading);
    if (outcome == LineOutcome::EndData) break;
    if (outcome == LineOutcome::EndOfFile) {
      endOfFile = true;
      break;
    }
    if (outcome == LineOutcome::ReadNext) {
      have = ReadCaseRecord(line);
      if (!have) endOfFile = true;
    }
  }
  ReaderCommentSink = nullptr;

  // End of reading. A reading that stopped before the end of the file
  // leaves a case that is not the file's: it is not marked changed (that
  // would offer to save it), and no save takes it for the whole case.
  std::string& cutAt = reading.cutAt;
  if (LongRecord.number > 0) cutAt = "line " + std::to_string(LongRecord.number) + " is too long";
  if (ReadStopped) cutAt = "the reading was stopped";
  if (LongRecord.number > 0) {
    ReportLongRecord();
  } else if (endOfFile) {
    LogError("$End Data is missing");
    if (cutAt.empty()) CaseChanged = true;
  }
  // The digits as the run limits them, before the second pass derives the
  // number format from them. LINELE stays as the case says: the run takes
  // any width.
  RunParameters.DIG = std::clamp(RunParameters.DIG, 2, 12);
  // The second pass starts with a blank error text; an error of the first
  // pass (a line too long, a repeated set command) must survive it, or a
  // load that stopped early would look clean.
  if (RunStopRequested()) showmsg = false;
  const std::string firstPassError = ErrorText;
  const std::string firstPassLine = ErrorLine;
  // A read stopped in its first pass is no case: the second (the
  // translation, the lists, a large case's seconds) is not begun.
  RunLatch("read");
  if (!RunStopRequested()) CHEM_INPUT_PASS2(showmsg);
  if (!ErrorSet() && !Trimmed(firstPassError).empty()) {
    ErrorText = firstPassError;
    ErrorLine = firstPassLine;
  }
  if (!cutAt.empty()) NoteCaseReadCut(cutAt);
  // A read the user stopped tells nothing of the part it read.
  if (RunStopRequested()) showmsg = false;
  ReportInputErrors(showmsg);
  CaseWindow().showParameters();
}

void PARSE_BLOCK(int section, CaseLine& line, int& ieof) {
  ieof = 0;
  if (section == SEC_IDENTIF) {
    std::vector<std::string> lines;
    CaseTitle.clear();
    while (true) {
      if (!ReadCaseRecord(line)) {
        ieof = 1;
        break;
      }
      // A "$" after blanks or tabs ends it too, as in the simulation.
      if (const auto at = line.text.find_first_not_of(" \t"); at != std::string::npos && line.text[at] == '$') break;
      // Every line is kept as it stands ("*" lines, blank lines and the
      // "CASE:" line included, in their places): the simulation takes and
      // echoes each of them, so a saved case reports the same text.
      const std::string text = Trimmed(line.text);
      std::string bare = text;
      if (!bare.empty() && bare[0] == '*') bare = LeftAdjust(bare.substr(1));
      if (Upper(Left(bare, 5)) == "CASE:") {
        // A second one is reported and stays a line of the text (the
        // simulation takes it), the title the first one's.
        if (!CaseTitle.empty())
          LogError("Double occurence of CASE:");
        else
          CaseTitle = Trimmed(Left(LeftAdjust(bare.substr(5)), 80));
      }
      lines.push_back(text);
    }
    const int n = static_cast<int>(lines.size());
    IdentificationLines.allocate(std::max(n, 1) + 9 - (std::max(n, 1) - 1) % 10);
    for (int i = 1; i <= n; ++i) IdentificationLines(i) = lines[static_cast<std::size_t>(i - 1)];
    RunParameters.IdentificationLineCount = n;
    return;
  }
  BlockCommentCount[section] = 0;
  // Blank lines that end a section without data only separate it from the
  // next title: they are no comments (the writer puts one there itself). An
  // empty comment line ("!", as a blank comment is written back) stays.
  int trailingBlanks = 0;
  auto dropTrailingBlanks = [section, &trailingBlanks] { BlockCommentCount[section] -= trailingBlanks; };
  while (true) {
    if (!ReadCaseRecord(line)) {
      ieof = 1;
      dropTrailingBlanks();
      return;
    }
    const std::string& t = line.text;
    // A tab is a blank, as in the simulation: a line of tabs is blank, a
    // tab before "$" makes a title.
    const auto shown = t.find_first_not_of(" \t");
    const bool blank = shown == std::string::npos;
    if (!blank && t[shown] == '$') dropTrailingBlanks();
    if (section == SEC_CHEMICA && IsDisabledReaction(t)) return;
    if (blank || t[0] == '!' || t[0] == '*') {
      AddBlockComment(section, blank ? std::string() : Trimmed(t.substr(1)), !blank && t[0] == '*');
      trailingBlanks = blank ? trailingBlanks + 1 : 0;
      continue;
    }
    return;
  }
}

}  // namespace solvarion
