// The case document: the case as the desktop program holds it between
// loading and saving. The case lists and RunParameters of the engine
// (engine/base/common.h and the engine's other headers) are shared with the
// simulation; everything declared here is known only to the desktop program
// and survives CLEANUP. All of it lives on the user-interface thread; a run
// refills the shared lists, and the case read again after it is read on a
// thread of its own: the window keeps away from them meanwhile (the run is
// active until the read is over).
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/common.h"

namespace solvarion {

// ---- Sections ----
// Section numbers, as the tab pages are numbered (1-based).
constexpr int SectionCount = 16;
enum Section : int {
  SEC_IDENTIF = 1, SEC_CHEMICA = 2, SEC_CONCENT = 3, SEC_INTEGRA = 4, SEC_OUTPUTC = 5,
  SEC_RESULT = 6, SEC_GRAPHIC = 7, SEC_GRAPH = 8, SEC_EXCHANG = 9, SEC_SYMBOLI = 10,
  SEC_REFRESH = 11, SEC_MISCELL = 12, SEC_TABULAR = 13, SEC_IRRADIA = 14, SEC_ISOTOPE = 15,
  SEC_ENDDATA = 16
};
struct BlockTitlesRecord {
  std::array<std::string, SectionCount + 1> Key;    // 1..16, 8 characters each
  std::array<std::string, SectionCount + 1> Title;  // 1..16, tab titles (24, unpadded)
};
extern const BlockTitlesRecord BlockTitles;

// ---- Case lists only the window keeps (1-based, 1023-character lines) ----
extern Array1<std::string> SymbolComments;   // parallel to SymbolNames (80 characters)
// Parallel to SymbolNames: the line as read when its value could not be
// read (blank otherwise); saved in place of the constant until its value
// is given anew, so the saved case is refused as the case is.
extern Array1<std::string> SymbolUnreadLines;
// Parallel to SymbolNames: the line as read (blank for a constant given in
// the window); saved as read while the constant keeps what it gave.
extern Array1<std::string> SymbolLinesRead;
extern Array1<std::string> RPLines;          // parallel to RPNames: the text after "="
extern Array1<std::string> ExchangeLines;    // count RunParameters.ExchangeLineCount
extern Array1<std::string> PELinesRead;      // count RunParameters.PELineCount
extern Array1<std::string> RadiationGLines;  // GA( GB( GG( GN( lines as read
// The yield lines the window could not place in the yield table (a species
// it does not know, a value it cannot read, a repeat): saved as read, so a
// case is never saved without a line the user wrote.
extern std::vector<std::string> YieldLinesNotPlaced;
extern int RadiationGCount;
extern int NuclearReactionSlots;             // room of NuclearReactionLines

// Working copies (not freed by CLEANUP; rebuilt by the second pass).
extern Array1<std::string> ReactionList;  // entry n = reaction n ("Re<n>:..." or "!Re<n>:...")
extern int ReactionCount;
// ReactionList holds a line for every number up to the highest one: no
// number above MaxReactionNumber (engine/base/common.h), typed, read from a
// library or from a case, is taken, so it cannot grow without bound.
extern std::atomic<bool> ReactionsEdited;
extern Array1<std::string> PlotExpressionList;
extern int PlotExpressionCount;
// The plot expressions as the last Go computed them ("PE<n>:" and the
// expression, comment cut); empty when the results did not come from a Go.
extern std::vector<std::string> PlotExpressionsOfRun;
struct DataFileListRecord {
  Array1<std::string> EntryLine;  // "DF<n>:name"; blank = no data file n
  Array1<std::string> FileName;   // 260 characters
  Array1<std::string> Comment;    // 1023 characters
  Array1<std::string> Header;     // first 200 characters of the file's header
  Array1<int> RowCount;
  Array1<int> ColumnCount;
  void release();
  void allocate(int n);
};
extern DataFileListRecord DataFileList;
extern int DataFileCount;
// The data-file lines as read, with the entry each gave: a line is written
// as read while its entry stays as it was read.
struct DataFileAsRead {
  int Number = 0;
  std::string Entry, File, Comment;  // EntryLine, FileName and Comment as read
  std::string Line;
};
extern std::vector<DataFileAsRead> DataFilesAsRead;

// Tables of $TABULAR: TableLines (common.h, count RunParameters.TableLineCount)
// indexed by TableStore.
struct TableStoreRecord {
  Array1<int> TableFirstLine;  // position of each table's header in TableLines
  Array1<int> TableRowCount;   // number rows after the header
};
extern TableStoreRecord TableStore;
extern int TableCount;

// Section comments: BlockComments(row, section), rows 1..BlockCommentRows.
extern Array2<std::string> BlockComments;
extern std::array<int, SectionCount + 1> BlockCommentCount;  // 1..16
extern int BlockCommentRows;
// The section comments read as "*" lines: written with their "*" again
// while their row still holds the text read.
struct StarredComment {
  int section = 0;
  int row = 0;
  std::string text;
};
extern std::vector<StarredComment> StarredComments;
// The mark of section comment ROW of SECTION as the writer writes it.
char BlockCommentMark(int section, int row);

// Lines the reader keeps so that a save loses nothing the user wrote:
// comment lines standing before the first section, and every line after
// "$End data" (neither is read by the simulation).
extern std::vector<std::string> CaseHeadComments;
extern std::vector<std::string> CaseTailLines;
// Plot-expression and data-file lines that have no number to stand at
// (such as a disabled '!PE1: ...' opening its group): kept as read.
extern std::vector<std::string> UnplacedGraphicsLines;
// The train and pulse lengths as the case read gave them. One pulse takes
// its length from the train as the page edits it; a case that gave the two
// apart, untouched since, is saved as it was (the run refuses it).
struct PulsesAsReadRecord {
  double TTRAIN = 0.0, RADTIME = 0.0;
};
extern PulsesAsReadRecord PulsesAsRead;
// Lines the reader could not take (it logged an error for each), kept as
// written where they stood: a save writes them back there, so the saved
// case is refused as the case itself is and never runs with another
// meaning. Section: 0 before the first section, a section's number, or
// OwnBlock for the lines of a block the reader does not take (an unknown
// or repeated title, the title included), written as read before "$End data".
struct RefusedCaseLine {
  static constexpr int OwnBlock = -1;
  int Section = 0;
  std::string Text;
};
extern std::vector<RefusedCaseLine> RefusedCaseLines;

// The scratch store of the list and table readers.
extern Array1<std::string> ListScratch;

// ---- Window-only values ----
extern std::string CaseTitle;     // 80 characters: the "CASE:" text
extern std::string CaseFileDate;  // 22 characters, e.g. "Tue 7-mar-2023 14:05"
// 1..9: 1 "PRINTONLY_RP(", 3 "PRINTONLY(", 4..7 "DOSERATEA(".."DOSERATEN(",
// 8 "DERIVATIVE(", 9 "MAXCON(": the whole command line as read.
extern std::array<std::string, 10> DoseRateTexts;
extern double TendRadValue;
extern int PlonpaValue;
extern int OuttypeValue;
extern std::string DoseUnitText;      // 2 characters
extern std::string ConvertValueText;  // 30 characters
extern int SectionIndex;
extern std::array<bool, SectionCount + 1> SectionSeen;  // 1..16
extern char DoseUnitLetter;           // 'G' default; 'K' = krad
extern double SavedFirstStep;
extern double SavedMaxStep;
extern std::array<std::string, 5> FormulaTexts;  // 1..4

// Document flags; the first four are also set by a read away from the
// window thread.
extern std::atomic<bool> CaseChanged;
extern std::atomic<bool> CaseLoaded;
extern std::atomic<bool> CaseLoading;
extern bool InputErrorsFound;
// Blank when the case in the document was read to the end of its file (or
// has no file). Otherwise the reading stopped early (a line too long, an
// unknown list, a stop, a fault) and this says so, naming the file: the
// document holds only the part read before, shown for mending, and it is
// never written as the case (SAVECASE refuses it, see CaseSaveRefusal).
// Set by the read, cleared by DEFAULT_VALUES.
extern std::string CaseReadCut;
extern bool UnbalancedSystem;
extern bool ConvertDefault;
extern bool ConvertByUnit;
extern bool FirstStepAuto;
extern bool MaxStepInfinite;
extern int InputErrorCount;
// The case gave R itself (the writer then writes it even at the default).
extern bool GasConstantGiven;

// The window's default gas constant: the 32-bit value 8.314472 widened.
constexpr double WindowGasConstant = 8.314472198486328;
constexpr double WindowConvertDefault = 1.0364268652044064E-07;

// ---- Keyword table (VariableTable) ----
enum class VariableKind : int { Flag = 1, Integer = 2, Real = 3, Text2 = 4, Text30 = 5 };
struct VariableEntry {
  std::string Name;  // capitals, at most 20 characters
  int Section = 0;   // BlockTitles number
  VariableKind Kind = VariableKind::Flag;
  // Exactly one target is set, matching Kind.
  bool* FlagTarget = nullptr;
  int* IntTarget = nullptr;
  double* RealTarget = nullptr;
  std::string* TextTarget = nullptr;
  bool Assigned = false;  // a line of its section gave it a value
  bool Named = false;     // a line named it (a second one is reported)
  std::string Line;       // the line that named it last, as read
  std::string Comment;  // the comment of the line that gave it, kept for the writer
};
struct VariableTableRecord {
  static constexpr int Capacity = 100;
  std::vector<VariableEntry> Entries;  // 0..count-1 = entries 1..count
  std::string Lookup;                  // 21-character cells: " " + name padded to 20
  int count() const { return static_cast<int>(Entries.size()); }
};
extern VariableTableRecord VariableTable;
// The kept comment of keyword NAME (blank when none).
std::string KeywordComment(std::string_view name);

// ---- The log and the window ----
// Where the reader writes its error lines (the desktop program connects its
// log file; the default keeps them in memory).
class CaseLog {
 public:
  virtual ~CaseLog() = default;
  virtual void line(std::string_view text) = 0;
};
// Installs the sink (null: the in-memory default).
void SetCaseLog(std::shared_ptr<CaseLog> log);
CaseLog& CaseLogSink();
// Writes one log line (trailing blanks removed).
void LogLine(std::string_view text);
// While it lives, the log lines go to LOG instead of the installed sink.
// For the thread that installs the sinks, when no other thread writes.
class ScopedCaseLog {
 public:
  explicit ScopedCaseLog(std::shared_ptr<CaseLog> log);
  ~ScopedCaseLog();
  ScopedCaseLog(const ScopedCaseLog&) = delete;
  ScopedCaseLog& operator=(const ScopedCaseLog&) = delete;

 private:
  std::shared_ptr<CaseLog> previous_;
};
// The lines the in-memory default has collected, and clearing them.
const std::vector<std::string>& MemoryLogLines();
void ClearMemoryLog();

// What the case document asks of the window. Every operation has a default
// that does nothing, so the reader, the second pass and the writer run
// without a window (tests, the runner).
class CaseWindowHooks {
 public:
  virtual ~CaseWindowHooks() = default;
  virtual void showParameters() {}          // SHOW_PARAMETERS: refresh every tab page
  virtual void getParameters() {}           // GET_PARAMETERS: take the page values back
  virtual void resetPageControls() {}       // the page controls DEFAULT_VALUES sets
  virtual void tabularPageReset() {}        // LOADCASE step 1 (radio 1501, static 1164)
  virtual void showMainWindow() {}          // hide the splash, show the main window
  virtual void clearGraphicsBoxes() {}      // untick "Grid" and "Markers" (143 and 144)
  virtual void showLog() {}                 // the log window (dispatcher id 1146)
  // The error listing of a case that failed to load (viewer, "Erroneous Casefile:").
  virtual void showErrorListing(const std::string& path, const std::string& title) {}
  virtual void resetCurrentTable() {}       // CurrentTable := 0
  // The program itself has written the case file PATH: a watch on the file
  // takes it as seen (the window's own save is no change made outside).
  virtual void caseFileWritten(const std::string& path) {}
};
void SetCaseWindowHooks(std::shared_ptr<CaseWindowHooks> hooks);
// The hooks of the calling thread: those set by ThreadCaseWindowHooks,
// otherwise the installed ones.
CaseWindowHooks& CaseWindow();
// While it lives, what the document asks of the window from the calling
// thread goes to HOOKS (a case read away from the window thread keeps the
// calls for the window thread).
class ThreadCaseWindowHooks {
 public:
  explicit ThreadCaseWindowHooks(CaseWindowHooks& hooks);
  ~ThreadCaseWindowHooks();
  ThreadCaseWindowHooks(const ThreadCaseWindowHooks&) = delete;
  ThreadCaseWindowHooks& operator=(const ThreadCaseWindowHooks&) = delete;

 private:
  CaseWindowHooks* previous_;
};

// ---- Routines ----
// Puts the document into its empty state (window defaults).
void DEFAULT_VALUES();
// Makes BlockComments hold more than NEED rows in every column.
void BC_EXTEND(int need);
// Releases the window-only case lists that LOADCASE empties together with
// CLEANUP (the working copies survive).
void ReleaseWindowCaseLists();

}  // namespace solvarion
