// Rate-constant tables: "TABLE TEMP RE<n>" headers in the table block, each
// followed by rows "temperature rate-constant"; the spline through the rows
// gives the rate constant of reaction n at any temperature.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"
#include "engine/input/rate_tables.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

void TableError(const std::string& text) { ErrorText = text; }
void TableError(const std::string& text, const std::string& line) {
  ErrorText = text;
  ErrorLine = line;
}

// Reads a row whole: a temperature and a rate constant, nothing more
// (table_rows.h). False for any other row.
bool ReadRow(const std::string& row, double& t, double& k) {
  std::vector<double> v;
  if (!ReadTableRow(row, 2, v)) return false;
  t = v[0];
  k = v[1];
  return true;
}

// Number of table lines stored.
int TableLinesStored() {
  return TableLines.allocated() ? std::min(RunParameters.TableLineCount, TableLines.ubound()) : 0;
}

// True when LINE is a rate-table header; ID is its reaction number when
// IERR is 0.
bool HeaderReaction(const std::string& line, int& id, int& ierr) {
  const std::string squeezed = COMPRESS(line);
  if (!CEQUAL(squeezed, "TABLETEMPRE")) return false;
  std::string number = Trim(squeezed.substr(11));
  number = number.substr(0, number.find_first_of(",/"));
  ierr = 1;
  id = Trim(number).empty() ? 0 : INTVALUE(number, 3, ierr);
  return true;
}

}  // namespace

void CHECK_TABLE_REACTIONS(int NR) {
  const int count = TableLinesStored();
  for (int l = 1; l <= count; ++l) {
    int id = 0, ierr = 0;
    if (!HeaderReaction(TableLines(l), id, ierr)) continue;
    if (ierr != 0) {
      TableError("TABLE ERROR: BAD REACTION ID IN TABLE TEMP HEADER", TableLines(l));
      return;
    }
    bool known = false;
    for (int i = 1; i <= std::min(NR, ReactionNumbers.allocated() ? ReactionNumbers.ubound() : 0) && !known; ++i)
      known = ReactionNumbers(i) == id;
    if (!known) {
      TableError("TABLE ERROR: UNDEFINED REACTION ID IN TABLE TEMP HEADER", TableLines(l));
      return;
    }
  }
}

void RATETAB(int NR, int K) {
  int count = TableLinesStored();

  // Header search over every table line: each rate-table header must name
  // exactly one reaction, and NR at most once.
  int header = 0;
  for (int l = 1; l <= count; ++l) {
    int id = 0, ierr = 0;
    if (!HeaderReaction(TableLines(l), id, ierr)) continue;
    if (ierr != 0) {
      TableError("TABLE ERROR: BAD REACTION ID IN TABLE TEMP HEADER", TableLines(l));
      return;
    }
    if (id != NR) continue;
    if (header != 0) {
      TableError("TABLE ERROR: REPEATED REACTION ID IN TABLE TEMP HEADER", TableLines(l));
      return;
    }
    header = l;
  }
  if (header == 0) {
    TableError("TABLE ERROR: TABLE TEMP HEADER NOT FOUND FOR RE:" + Fmt("(I5)", {NR}));
    return;
  }

  int last = header;
  while (last + 1 <= count && !CEQUAL(COMPRESS(TableLines(last + 1)), "TABLE")) ++last;
  const int n = last - header;
  if (n < 2) {
    TableError("TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS");
    return;
  }

  // Build into a fresh record; the reaction's record takes the table only
  // when every row is sound, so a failed table is never evaluated.
  SplineTable table;
  table.resize(n);
  for (int i = 1; i <= n; ++i) {
    const std::string& row = TableLines(header + i);
    if (!ReadRow(row, table.X(i), table.Y(i))) {
      TableError("TABLE ERROR: BAD RECORD:", row);
      return;
    }
    if (i >= 2 && table.X(i) <= table.X(i - 1)) {
      TableError("TABLE ERROR: TEMPERATURE MUST BE INCREASING:", row);
      return;
    }
  }
  CSPLIN(table);
  RateLaw& target = RateLaws(K);
  target.N = table.N;
  target.Table = std::make_unique<SplineTable>(std::move(table));
}

}  // namespace solvarion
