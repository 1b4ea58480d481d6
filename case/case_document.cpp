/*
 * Holds the global state of the open case and the routines that empty it, grow it and connect it
 * to a log and a window. DEFAULT_VALUES brings the shared run parameters and the document's own
 * counts, flags and kept lines to their starting state, and ends by asking the window hooks to
 * reset the page controls. Section comments share one grid that BC_EXTEND enlarges on demand. Log
 * lines and window requests go through replaceable sinks with built-in fallbacks, so callers need
 * not test whether one is installed.
 */
#include "case/case_document.h"

#include <algorithm>

#include "case/written_text.h"
#include "engine/input/isotope_reader.h"

namespace solvarion {

// Built once during static initialisation. Entry 0 is empty so that a section number indexes both
// arrays directly, which needs SectionCount + 1 entries in each list, in section order. The \xA4
// escape ends where it does only because "r" and "g" are not hexadecimal digits; a following
// letter a to f would be taken into it.
const BlockTitlesRecord BlockTitles = [] {
  BlockTitlesRecord t;
  const char* keys[] = {"",         "$IDENTIF", "$CHEMICA", "$CONCENT", "$INTEGRA", "$OUTPUTC",
                        "\xA4result ", "$GRAPHIC", "\xA4graph  ", "$EXCHANG", "$SYMBOLI", "$REFRESH",
                        "$MISCELL", "$TABULAR", "$IRRADIA", "$ISOTOPE", "$ENDDATA"};
  const char* titles[] = {"",
                          "Identification",
                          "Reaction System",
                          "Concentrations",
                          "Integration Parameters",
                          "Output Control",
                          "Text Output",
                          "Graphics Setup",
                          "Graphics Output",
                          "Exchange Equations",
                          "Symbolic Constants",
                          "Refreshable Parameters",
                          "Miscellaneous",
                          "Tabular Data",
                          "Irradiation",
                          "Isotopes",
                          "---"};
  for (int k = 0; k <= SectionCount; ++k) {
    t.Key[k] = keys[k];
    t.Title[k] = titles[k];
  }
  return t;
}();

Array1<std::string> SymbolComments;
Array1<std::string> SymbolUnreadLines;
Array1<std::string> SymbolLinesRead;
Array1<std::string> RPLines;
Array1<std::string> ExchangeLines;
Array1<std::string> PELinesRead;
Array1<std::string> RadiationGLines;
std::vector<std::string> YieldLinesNotPlaced;
int RadiationGCount = 0;
int NuclearReactionSlots = 0;

Array1<std::string> ReactionList;
int ReactionCount = 0;
std::atomic<bool> ReactionsEdited{false};
Array1<std::string> PlotExpressionList;
std::vector<std::string> PlotExpressionsOfRun;
int PlotExpressionCount = 0;
DataFileListRecord DataFileList;
int DataFileCount = 0;
std::vector<DataFileAsRead> DataFilesAsRead;

TableStoreRecord TableStore;
int TableCount = 0;

// Every section has the same number of rows, so the section with the most comments sets the size
// for all.
Array2<std::string> BlockComments;
std::array<int, SectionCount + 1> BlockCommentCount{};
int BlockCommentRows = 0;
std::vector<StarredComment> StarredComments;

// The star depends on the text as well as the position: once the row is edited, the comparison
// fails and the mark becomes "!". The row limit is tested before the grid is read, since a
// remembered row may lie beyond the allocated rows.
char BlockCommentMark(int section, int row) {
  for (const StarredComment& c : StarredComments)
    if (c.section == section && c.row == row && row <= BlockCommentRows && BlockComments(row, section) == c.text) return '*';
  return '!';
}

Array1<std::string> ListScratch;
std::vector<std::string> CaseHeadComments;
std::vector<std::string> CaseTailLines;
std::vector<std::string> UnplacedGraphicsLines;
PulsesAsReadRecord PulsesAsRead;
std::vector<RefusedCaseLine> RefusedCaseLines;

std::string CaseTitle;
std::string CaseFileDate;
std::array<std::string, 10> DoseRateTexts;
double TendRadValue = 0.0;
int PlonpaValue = 0;
int OuttypeValue = 0;
std::string DoseUnitText;
std::string ConvertValueText;
int SectionIndex = 0;
std::array<bool, SectionCount + 1> SectionSeen{};
char DoseUnitLetter = 'G';
double SavedFirstStep = 0.0;
double SavedMaxStep = 0.0;
std::array<std::string, 5> FormulaTexts;

std::atomic<bool> CaseChanged{false};
std::atomic<bool> CaseLoaded{false};
std::atomic<bool> CaseLoading{false};
bool InputErrorsFound = false;
std::string CaseReadCut;
bool UnbalancedSystem = false;
bool ConvertDefault = true;
bool ConvertByUnit = false;
bool FirstStepAuto = true;
bool MaxStepInfinite = true;
int InputErrorCount = 0;
bool GasConstantGiven = false;

VariableTableRecord VariableTable;

// The six columns are parallel and are released and allocated together, so one index addresses a
// whole data-file entry. DataFileCount is not touched here.
void DataFileListRecord::release() {
  EntryLine.release();
  FileName.release();
  Comment.release();
  Header.release();
  RowCount.release();
  ColumnCount.release();
}

void DataFileListRecord::allocate(int n) {
  EntryLine.allocate(n);
  FileName.allocate(n);
  Comment.allocate(n);
  Header.allocate(n);
  RowCount.allocate(n);
  ColumnCount.allocate(n);
}

// ---- Log ----
namespace {
class MemoryLog : public CaseLog {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};
std::shared_ptr<MemoryLog> memoryLog = std::make_shared<MemoryLog>();
std::shared_ptr<CaseLog> installedLog;
std::shared_ptr<CaseWindowHooks> installedHooks;
// A plain pointer that owns nothing, one per thread; null means the thread uses the installed
// hooks.
thread_local CaseWindowHooks* threadHooks = nullptr;
}  // namespace

void SetCaseLog(std::shared_ptr<CaseLog> log) { installedLog = std::move(log); }
// The previous sink is saved before the new one replaces it, and the shared pointer keeps it alive
// meanwhile. Nested scopes must end in reverse order for the right sink to come back.
ScopedCaseLog::ScopedCaseLog(std::shared_ptr<CaseLog> log) : previous_(installedLog) { installedLog = std::move(log); }
ScopedCaseLog::~ScopedCaseLog() { installedLog = previous_; }
CaseLog& CaseLogSink() {
  if (installedLog) return *installedLog;
  return *memoryLog;
}
void LogLine(std::string_view text) {
  // Only spaces are cut, not tabs: "ab  " gives n = 1 and logs "ab". Blank text gives npos and is
  // still logged, as an empty line.
  auto n = text.find_last_not_of(' ');
  CaseLogSink().line(n == std::string_view::npos ? std::string_view() : text.substr(0, n + 1));
}
const std::vector<std::string>& MemoryLogLines() { return memoryLog->lines; }
void ClearMemoryLog() { memoryLog->lines.clear(); }

void SetCaseWindowHooks(std::shared_ptr<CaseWindowHooks> hooks) { installedHooks = std::move(hooks); }
// The hooks object must outlive this scope, because only its address is kept.
ThreadCaseWindowHooks::ThreadCaseWindowHooks(CaseWindowHooks& hooks) : previous_(threadHooks) { threadHooks = &hooks; }
ThreadCaseWindowHooks::~ThreadCaseWindowHooks() { threadHooks = previous_; }

CaseWindowHooks& CaseWindow() {
  static CaseWindowHooks none;
  if (threadHooks) return *threadHooks;
  return installedHooks ? *installedHooks : none;
}

// ---- Defaults ----
void DEFAULT_VALUES() {
  CaseReadCut.clear();
  // No file read: a save writes what the writer makes.
  ForgetWrittenText();
  DataFilesAsRead.clear();
  auto& p = RunParameters;
  p.CONVERT = WindowConvertDefault;
  ConvertUnitText.clear();
  SaveFileName.clear();
  p.EPS = 1.0e-5;
  p.FSTSTP = p.HMAX = p.TSTART = p.TEND = p.TTRAIN = p.RADTIME = p.TOTALDOSE = p.TEMP = 0.0;
  p.R = WindowGasConstant;
  p.DIG = 5;
  p.JT = 1;
  p.LINELE = 72;
  p.NRR = -1;
  p.PrintOnlyCount = -1;
  p.PrintOnlyRPCount = -1;
  p.PRINTS = p.RADPRS = 0;
  p.DIFFEQ = p.MATHINFO = p.SAVE = p.NEGTEST = p.IONIC = p.UNBAL = p.TABLETIMETEMP = false;
  p.ReactionHeatsGiven = false;
  // Counts of the other case lists and the other counters.
  p.NuclearReactionCount = p.TableLineCount = p.ReactionTermCount = p.SSDCommandCount = 0;
  p.ChemicalSpeciesCount = p.SymbolCount = p.SpeciesCount = p.RPCount = 0;
  p.ReactionLineCount = p.PlotCommandCount = p.PELineCount = p.MaxconCount = 0;
  p.IdentificationLineCount = p.GValueLineCount = p.IsotopeGCount = p.ExchangeLineCount = 0;
  p.DFLineCount = p.DerivativeCount = p.UnknownCount = p.HCVLineCount = 0;
  p.ConcentrationLineCount = p.ActivityLineCount = p.ActivityCount = p.IsotopeCount = 0;
  p.ConvertRPIndex = 0;
  // Only the counts return to zero; the lists themselves keep their storage.
  ReactionCount = PlotExpressionCount = DataFileCount = TableCount = 0;
  ConvertByUnit = false;
  ConvertDefault = FirstStepAuto = MaxStepInfinite = true;
  SavedFirstStep = SavedMaxStep = 0.0;
  GasConstantGiven = false;
  DoseUnitLetter = 'G';
  if (IdentificationLines.allocated())
    for (auto& l : IdentificationLines) l.clear();
  for (auto& f : FormulaTexts) f.clear();
  // What a read case left for the writer must not reach a new case.
  for (auto& e : VariableTable.Entries) {
    e.Assigned = false;
    e.Named = false;
    e.Line.clear();
    e.Comment.clear();
  }
  for (auto& t : DoseRateTexts) t.clear();
  CaseHeadComments.clear();
  CaseTailLines.clear();
  UnplacedGraphicsLines.clear();
  PulsesAsRead = {};
  // Zero rows tells BC_EXTEND that the grid is unallocated, so this must go together with the
  // release below.
  BlockCommentRows = 0;
  BlockCommentCount.fill(0);
  BlockComments.release();
  StarredComments.clear();
  RefusedCaseLines.clear();
  CaseWindow().resetPageControls();
}

void BC_EXTEND(int need) {
  // Row NEED itself must exist afterwards, so equality also grows the grid: with 10 rows, need 9
  // returns at once and need 10 gives 20.
  if (need < BlockCommentRows) return;
  const int rows = need + 10;
  if (BlockCommentRows == 0) {
    BlockComments.allocate(rows, SectionCount);
  } else {
    // The old grid is moved aside and its texts are moved back row by row, so growing loses no
    // comment.
    Array2<std::string> old = std::move(BlockComments);
    BlockComments = Array2<std::string>();
    BlockComments.allocate(rows, SectionCount);
    for (int k = 1; k <= SectionCount; ++k)
      for (int i = 1; i <= BlockCommentRows; ++i) BlockComments(i, k) = std::move(old(i, k));
  }
  // Set last, because the loop above still needs the old row count as its limit.
  BlockCommentRows = rows;
}

void ReleaseWindowCaseLists() {
  SymbolComments.release();
  SymbolUnreadLines.release();
  SymbolLinesRead.release();
  RPLines.release();
  ExchangeLines.release();
  PELinesRead.release();
  RadiationGLines.release();
  YieldLinesNotPlaced.clear();
  RadiationGCount = 0;
  NuclearReactionSlots = 0;
  TableStore.TableFirstLine.release();
  TableStore.TableRowCount.release();
}

}  // namespace solvarion
