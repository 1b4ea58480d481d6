// The type change of an untyped table and the extraction of tables from a
// standard or case file.
#include "case/case_check.h"
#include "case/tables/table_changes.h"

#include <algorithm>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/tables/table_files.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

namespace {

// The header as the comparisons see it: capitals, separators as single blanks.
std::string Compared(std::string_view header) {
  std::string h = Upper(Left(header, 100));
  SEMISPLIT(h);
  return LeftAdjust(h);
}

std::string DropFirst(const std::string& text) {
  const auto b = text.find(' ');
  return b == std::string::npos ? std::string() : LeftAdjust(text.substr(b));
}

// Table K's header replaced by HEADER, its rows cut to the values the new
// type reads (the dialog says "only 2 will be used"): a row is read whole,
// and a third value left in a row of two is no row the run reads.
void Retype(int k, const std::string& header) {
  const int first = TableStore.TableFirstLine(k);
  TableLines(first) = header;
  const std::size_t columns = static_cast<std::size_t>(TableColumns(header));
  for (int i = 1; i <= TableStore.TableRowCount(k) && first + i <= TableLines.size(); ++i) {
    std::string& row = TableLines(first + i);
    std::vector<std::string> fields = SplitNumberRow(row);
    if (fields.size() <= columns) continue;
    fields.resize(columns);
    const bool leadingGap = !row.empty() && (row[0] == ' ' || row[0] == '\t');
    row = leadingGap ? " " : "";
    for (std::size_t f = 0; f < fields.size(); ++f) row += (f > 0 ? " " : "") + fields[f];
  }
  ++TableStoreVersion;  // the header tells how the rows are read and drawn
}

}  // namespace

int TableColumnCount(int k) {
  const auto rows = TableRows(k);
  if (rows.empty()) return 2;
  const std::string row = Left(rows.front(), 80);
  if (row.find(' ') == std::string::npos) return 2;
  return IsBlank(DropFirst(DropFirst(row))) ? 2 : 3;
}

bool ChangeTableType(int k, const std::string& type, const std::string& reaction, std::string& newHeader) {
  if (k < 1 || k > TableCount) return false;
  std::string header;
  std::vector<int> clashes;
  if (type.rfind("TABLE TIME", 0) == 0) {
    header = Trimmed(type);
    for (int t = 1; t <= TableCount; ++t)
      if (t != k && Compared(TableHeader(t)).rfind("TABLE TIME", 0) == 0) clashes.push_back(t);
  } else {
    const auto x = (type + " ").find("xxx ");
    const std::string label = ReactionLabel(reaction);
    if (label.empty() || x == std::string::npos || x < 3) return false;
    header = type.substr(0, x - 2) + "Re" + label.substr(2);
    for (int t = 1; t <= TableCount; ++t)
      if (t != k && Compared(TableHeader(t)) == Upper(header)) clashes.push_back(t);
  }
  // The run judges the case with the table typed (and in place of those of
  // its new header) before anything is asked or changed.
  const CaseRefusal refusal = CheckTableChange([&] {
    Retype(k, header);
    for (auto it = clashes.rbegin(); it != clashes.rend(); ++it) RemoveTableFromIndex(*it);
  });
  if (refusal) {
    WARN(refusal.text() + "\r" + header + " - the type is not changed");
    return false;
  }
  // Every question first: the store changes only when all are answered Yes.
  for (int t : clashes)
    if (!ASK_YN(Trimmed(TableHeader(t)) + " already loaded - replace?")) return false;
  Retype(k, header);
  int target = k;
  for (auto it = clashes.rbegin(); it != clashes.rend(); ++it) {
    RemoveTableFromIndex(*it);
    if (*it < target) --target;
  }
  DEFRAG_TABLES();
  CurrentTable = target;
  CaseChanged = true;
  newHeader = header;
  return true;
}

std::string ReactionLabel(const std::string& reaction) {
  const auto colon = reaction.find(':');
  if (colon == std::string::npos) return {};
  const std::string label = Trimmed(LeftAdjust(reaction.substr(0, colon)));
  long long number = 0;
  // The number whole: "RE1x" or "RE1 2" is no label, and a text of other
  // letters never gives its digits to a reaction.
  if (label.size() < 3 || Upper(label.substr(0, 2)) != "RE" || label.find(' ') != std::string::npos ||
      !ReadFortranInt(label.substr(2), number))
    return {};
  return label;
}

std::vector<int> TabulatedReactions() {
  std::vector<int> numbers;
  const int n = ReactionLines.allocated() ? std::min(RunParameters.ReactionLineCount, ReactionLines.size()) : 0;
  for (int i = 1; i <= n; ++i) {
    const std::string line = Upper(COMPRESS(ReactionLines(i)));
    const auto colon = line.find(':');
    int number = 0;
    if (line.rfind("RE", 0) != 0 || colon == std::string::npos || !ReadLineInt(line.substr(2, colon - 2), SIGN_POSITIVE, number))
      continue;
    const auto semicolon = line.find(';', colon);
    if (semicolon == std::string::npos) continue;
    // The rate parameters after the first ";", separated by commas.
    std::string parameters = line.substr(semicolon + 1) + ",";
    bool table = false;
    for (std::size_t at = 0, end; (end = parameters.find_first_of(",;", at)) != std::string::npos; at = end + 1)
      table = table || parameters.substr(at, end - at) == "A=TABLE";
    if (table && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
  }
  return numbers;
}

int ExtractTables(TableSource& source, const std::vector<std::string>& items, const std::string& file) {
  int added = 0;
  for (const std::string& item : items) {
    const std::string wanted = FixedHeader(LeftAdjust(item.size() > 1 ? item.substr(1) : std::string()));
    // The occurrence the list showed: a header followed by its rows, never
    // a line of the same words without rows (the option TABLE TIME TEMP).
    std::string line, header;
    bool found = false;
    while (!found && NextTableInFile(source, header)) found = header == wanted;
    if (!found) continue;
    // Rows are kept as the store keeps every row (decimal points, blanks
    // between the values), so the page shows what a run reads; a row whose
    // first value reads but not the others is named, not copied as it is.
    const int columns = TableColumns(wanted);
    std::vector<std::string> rows;
    std::string bad;
    while (source.read(line)) {
      // A blank line inside the table is passed over, as the run passes it.
      const auto shown = line.find_first_not_of(" \t");
      if (shown == std::string::npos) continue;
      std::vector<double> v;
      const std::string row = NormalisedNumberRow(line);
      // The table ends where the run's ends: at the next header or section.
      // Any other line is a row, judged whole below: a row that begins with
      // a text ("300x 2.0E9") is named, never taken for the table's end with
      // the rows after it dropped.
      if (line[0] == 'T' || line[0] == 't' || line[shown] == '$') {
        source.back();
        break;
      }
      // A row is read whole: a value more or less than the table's, or a
      // field no number, and the table is not copied.
      if (bad.empty() && !ReadTableRow(row, columns, v)) bad = line;
      rows.push_back(Left(row, TableRecordLength));
    }
    if (!bad.empty()) {
      WARN(ImportErrorText(bad, file));
      continue;
    }
    // The run judges the case with the table in place of those of its header
    // before anything is asked or copied (a table the case reads needs two
    // rows: the run says so).
    const CaseRefusal refusal = CheckTableChange([&] {
      for (int t = 1; t <= TableCount; ++t)
        if (FixedHeader(Left(TableHeader(t), 80)) == wanted) RemoveTableFromIndex(t--);
      AppendTable(wanted, rows);
    });
    if (refusal) {
      WARN(refusal.text() + "\r" + wanted + " - not copied");
      continue;
    }
    // No two tables with one header: a table of the same header, of the case
    // or copied a moment ago, is replaced only when the user agrees.
    bool keep = true;
    for (int t = 1; t <= TableCount && keep; ++t) {
      if (FixedHeader(Left(TableHeader(t), 80)) != wanted) continue;
      if (ASK_YN(wanted + " ready to be replaced?")) {
        RemoveTableFromIndex(t);
        --t;
      } else {
        keep = false;
      }
    }
    if (!keep) continue;
    AppendTable(wanted, rows);
    ++added;
  }
  DEFRAG_TABLES();
  return added;
}

}  // namespace solvarion
