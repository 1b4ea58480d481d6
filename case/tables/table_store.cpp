// The table store: separators, header normalisation, the index rules and
// the reading of one table from lines of text.
#include "case/tables/table_store.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"
#include "engine/base/channels.h"
#include "engine/base/input_file.h"

namespace solvarion {

using namespace casetext;

int CurrentTable = 0;
unsigned TableStoreVersion = 0;

namespace {

// Collapses every run of blanks to one blank (a leading run included) and
// drops trailing blanks.
std::string SingleBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return Trimmed(out);
}

int IndexedLines() {
  int n = 0;
  for (int k = 1; k <= TableCount; ++k) n += TableStore.TableRowCount(k) + 1;
  return n;
}

}  // namespace

bool SplitTableRow(std::string& row) {
  // A leading gap stays as one blank, as SEMISPLIT leaves it: an exported
  // row comes back as it was.
  const bool leadingGap = !row.empty() && (row[0] == ' ' || row[0] == '\t' || row[0] == ';');
  row = NormalisedNumberRow(row);
  if (leadingGap && !row.empty()) row.insert(0, " ");
  return row.find(',') == std::string::npos;
}

void SEMISPLIT(std::string& line) {
  for (char& c : line)
    if (c == ';' || c == '\t') c = ' ';
  // A semicolon swallows the blanks after it; together with the runs of
  // blanks this leaves exactly one blank in every gap.
  line = SingleBlanks(line);
}

std::string SEMICOLONS(std::string_view in) {
  std::string t(in);
  for (char& c : t)
    if (c == '\t') c = ' ';
  t = Trimmed(t);
  std::string out;
  for (char c : t) {
    if (c == ' ') {
      if (out.empty() || out.back() != ';') out += ';';
      continue;
    }
    out += c;
  }
  return out;
}

void FIX_HD(std::string& text) {
  CAPS(text);
  if (const auto p = text.find(" RE"); p != std::string::npos) {
    std::string tail = text.substr(p + 2);
    LOWCASE(tail);
    text = text.substr(0, p + 2) + tail;
  }
  if (text.rfind("TABLET", 0) == 0) text.insert(5, " ");
  if (text.find("  ") != std::string::npos) text = SingleBlanks(text);
  text = Trimmed(text);
}

std::string FixedHeader(std::string_view text) {
  std::string t(text);
  FIX_HD(t);
  return t;
}

bool ReadTableValues(std::string_view row, int n, std::vector<double>& values) {
  return ReadTableRow(row, n, values);
}

std::string TableHeader(int k) {
  if (k < 1 || k > TableCount) return std::string();
  const int first = TableStore.TableFirstLine(k);
  return first >= 1 && first <= TableLines.size() ? TableLines(first) : std::string();
}

std::vector<std::string> TableRows(int k) {
  std::vector<std::string> rows;
  if (k < 1 || k > TableCount) return rows;
  const int first = TableStore.TableFirstLine(k);
  for (int i = 1; i <= TableStore.TableRowCount(k); ++i)
    if (first + i <= TableLines.size()) rows.push_back(TableLines(first + i));
  return rows;
}

void RemoveTableFromIndex(int k) {
  if (k < 1 || k > TableCount) return;
  for (int t = k; t < TableCount; ++t) {
    TableStore.TableFirstLine(t) = TableStore.TableFirstLine(t + 1);
    TableStore.TableRowCount(t) = TableStore.TableRowCount(t + 1);
  }
  --TableCount;
  ++TableStoreVersion;
}

int AppendTable(const std::string& header, const std::vector<std::string>& rows) {
  const int lines = TableLines.allocated() ? std::min(RunParameters.TableLineCount, TableLines.size()) : 0;
  Array1<std::string> grown;
  grown.allocate(lines + 1 + static_cast<int>(rows.size()));
  for (int i = 1; i <= lines; ++i) grown(i) = std::move(TableLines(i));
  grown(lines + 1) = header;
  for (std::size_t r = 0; r < rows.size(); ++r) grown(lines + 2 + static_cast<int>(r)) = rows[r];
  TableLines = std::move(grown);
  RunParameters.TableLineCount = TableLines.size();

  TableStoreRecord index;
  index.TableFirstLine.allocate(TableCount + 1);
  index.TableRowCount.allocate(TableCount + 1);
  for (int t = 1; t <= TableCount; ++t) {
    index.TableFirstLine(t) = TableStore.TableFirstLine(t);
    index.TableRowCount(t) = TableStore.TableRowCount(t);
  }
  ++TableCount;
  index.TableFirstLine(TableCount) = lines + 1;
  index.TableRowCount(TableCount) = static_cast<int>(rows.size());
  TableStore = std::move(index);
  ++TableStoreVersion;
  return TableCount;
}

std::vector<std::string> IndexedTableLines() {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(IndexedLines()));
  for (int k = 1; k <= TableCount; ++k) {
    out.push_back(TableHeader(k));
    for (auto& r : TableRows(k)) out.push_back(std::move(r));
  }
  return out;
}

namespace {

// True when TableLines holds exactly the indexed tables in index order.
bool TablesCompact() {
  int at = 0;
  for (int k = 1; k <= TableCount; ++k) {
    if (TableStore.TableFirstLine(k) != at + 1 || TableStore.TableRowCount(k) < 0) return false;
    at += TableStore.TableRowCount(k) + 1;
  }
  const int lines = TableLines.allocated() ? TableLines.size() : 0;
  return at == lines && RunParameters.TableLineCount == lines;
}

}  // namespace

void DEFRAG_TABLES() {
  // A compact store is left as it is: the drawings that hold its rows need
  // not read them again.
  if (TablesCompact()) return;
  std::vector<std::string> lines = IndexedTableLines();
  Array1<std::string> kept;
  kept.allocate(static_cast<int>(lines.size()));
  int at = 0;
  for (int k = 1; k <= TableCount; ++k) {
    TableStore.TableFirstLine(k) = at + 1;
    at += TableStore.TableRowCount(k) + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) kept(static_cast<int>(i) + 1) = std::move(lines[i]);
  TableLines = std::move(kept);
  RunParameters.TableLineCount = TableLines.size();
  ++TableStoreVersion;
}

TableSource TableSourceOf(std::string_view text) {
  TableSource s;
  // Spreadsheets and editors that save UTF-8 put a byte-order mark first.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Lines end with LF, CR LF or a lone CR (old Mac editors and some
  // spreadsheets): a CR ends its line whatever follows.
  std::string l;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      l += c;
      continue;
    }
    s.lines.push_back(l);
    l.clear();
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!l.empty()) s.lines.push_back(l);
  return s;
}

bool ReadTableSource(const std::string& path, TableSource& source, std::string* why) {
  // In pieces: no line is held longer than a case line, no file larger than
  // a case can be is read at all.
  TextLines in(Trimmed(path), TableRecordLength);
  if (!in.is_open()) {
    if (why && in.problem() == TooLargeFileCode) *why = FileErrorText(in.problem(), "a table file");
    return false;
  }
  source = TableSource{};
  std::string line;
  while (in.readLine(line)) {
    if (in.tooLong()) break;
    // A lone CR ends a line too, as in a pasted text.
    std::size_t from = 0;
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', from)) {
      source.lines.push_back(line.substr(from, cr - from));
      from = cr + 1;
    }
    if (from == 0 || from < line.size()) source.lines.push_back(line.substr(from));
  }
  if (in.tooLong()) {
    if (why) *why = in.tooLongText();
    return false;
  }
  return true;
}

bool LOAD_TABLE(TableSource& source, int ncol, std::string& line) {
  std::string header = line.rfind("TABLE", 0) == 0 ? line : "TABLE " + Trimmed(line);
  FIX_HD(header);

  std::vector<std::string> rows;
  double lastFirst = 0.0;
  std::string row;
  while (source.read(row)) {
    if (const auto nul = row.find('\0'); nul != std::string::npos) row.resize(nul);
    // A row longer than a case line would be cut on the way into the case.
    if (row.size() > TableRecordLength) {
      line = Left(row, TableRecordLength);
      return false;
    }
    // A row of empty cells, as a spreadsheet copies one, is a blank line.
    if (BlankRow(row)) {
      if (rows.empty()) {
        line = row;
        return false;
      }
      // A blank line ends the table only where nothing but blank lines
      // follows: rows after it would be lost without a word.
      const std::size_t blank = source.next;
      std::string rest;
      while (source.read(rest))
        if (!BlankRow(rest)) {
          line = "(blank line " + std::to_string(blank) + ")";
          return false;
        }
      break;
    }
    // Every row must give its values: a text cell is named, never the end
    // of a shorter table.
    std::vector<double> v;
    const std::string written = row;  // as the user wrote it, for the message
    if (!SplitTableRow(row) || !ReadTableValues(row, ncol, v)) {
      line = written;
      return false;
    }
    if (!rows.empty() && !(v[0] > lastFirst)) {
      line = row;
      return false;
    }
    lastFirst = v[0];
    rows.push_back(row);
  }

  // The run judges the case with the table in place of those of its header
  // before anything is asked or stored (a table the case reads needs two
  // rows: the run says so). A pasted table of no type is not one a run
  // reads yet: it is judged when it is given its type.
  const auto same = [&](int k) { return FixedHeader(Left(TableHeader(k), 80)) == Left(header, 80); };
  const bool untyped = Upper(header).rfind("TABLE PASTED", 0) == 0;
  const CaseRefusal refusal = untyped ? CaseRefusal{} : CheckTableChange([&] {
    for (int k = 1; k <= TableCount; ++k)
      if (same(k)) RemoveTableFromIndex(k--);
    AppendTable(header, rows);
  });
  if (refusal) {
    WARN(refusal.text() + "\r" + Trimmed(header) + " - the table of the case is kept");
    return true;
  }
  for (int k = 1; k <= TableCount; ++k) {
    if (!same(k)) continue;
    if (!ASK_YN(header + " already loaded - replace?")) return true;
    RemoveTableFromIndex(k);
    break;
  }
  AppendTable(header, rows);
  return true;
}

std::string UntypedTableRefusal() {
  for (int k = 1; k <= TableCount; ++k) {
    const std::string header = Trimmed(Left(TableHeader(k), 80));
    if (Upper(header).rfind("TABLE PASTED", 0) == 0)
      return "The pasted table " + std::to_string(k) + " (" + header +
             ") has no type yet, and a run cannot read it\rGive it its type with Change type on the Tabular data "
             "page, or remove it";
  }
  return {};
}

CaseRefusal CheckTableChange(const std::function<void()>& change) {
  return CheckCaseChange(change, [] {
    for (int k = 1; k <= TableCount; ++k)
      if (Upper(Left(TableHeader(k), 80)).rfind("TABLE PASTED", 0) == 0) RemoveTableFromIndex(k--);
  });
}

}  // namespace solvarion
