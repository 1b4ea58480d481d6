// The table store of the case document: the lines of every table in
// TableLines, the index over them in TableStore, and the operations that
// change the store or move tables in and out of text (separators, header
// normalisation, reading a table from lines, compaction).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "case/case_check.h"

namespace solvarion {

// Longest line a table may hold: the record of a case line. An import
// refuses a longer line rather than cutting it.
constexpr std::size_t TableRecordLength = 1023;

// The table shown on the Tabular Data page (0 = none).
extern int CurrentTable;
// Grows on every change of the store (load, import, removal, retype ...),
// so a drawing that holds rows of a table knows when to read them again.
extern unsigned TableStoreVersion;

// Every ";" and TAB becomes a separating blank and runs of blanks become one
// (a leading gap stays as one blank); an empty field vanishes.
void SEMISPLIT(std::string& line);
// A row of a table file or pasted table as the store keeps it: its fields
// (engine/base/number_text.h, which decides the decimal comma) joined by
// single blanks, decimal commas written as points. False when a field is in
// doubt (several commas, or a comma and a point): it keeps its commas and
// reads as no number.
bool SplitTableRow(std::string& row);
// IN with every gap of blanks or TABs turned into one ";" (a leading gap
// becomes a leading ";"); trailing blanks dropped.
std::string SEMICOLONS(std::string_view in);
// Normalises a table header: capitals, the first reaction tag "Re" + number
// (all after it in small letters), "TABLE" + blank, single blanks.
void FIX_HD(std::string& text);
std::string FixedHeader(std::string_view text);
// Reads a table row whole as N values (engine/base/table_rows.h) into
// VALUES; false for a row of fewer or more fields, or a field no number.
bool ReadTableValues(std::string_view row, int n, std::vector<double>& values);

// Index access (k = 1..TableCount).
std::string TableHeader(int k);
std::vector<std::string> TableRows(int k);
// Removes table K from the index; its lines stay until DEFRAG_TABLES.
void RemoveTableFromIndex(int k);
// Appends a table (header and rows) as the last one; returns its number.
int AppendTable(const std::string& header, const std::vector<std::string>& rows);
// Rebuilds TableLines from the index: exactly the indexed tables in order.
void DEFRAG_TABLES();
// The lines of the indexed tables, in index order (what the case file holds).
std::vector<std::string> IndexedTableLines();

// A text source read line by line, whole lines, CR removed; a UTF-8
// byte-order mark before the first line is dropped.
struct TableSource {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool read(std::string& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  }
  void back() {
    if (next > 0) --next;
  }
};
// Reads the file PATH into SOURCE, a line at a time; false when it cannot
// be opened or read whole: WHY (when given) then says why when there is
// more to say than that it cannot be opened (a file larger than any case
// can be, a line longer than a case line).
bool ReadTableSource(const std::string& path, TableSource& source, std::string* why = nullptr);
TableSource TableSourceOf(std::string_view text);

// Reads the rows of one table from SOURCE (positioned at the first row) and
// stores it under the header made of LINE; every row must give NCOL values,
// the first increasing. The table ends at the end of SOURCE or at a blank
// line followed only by blank lines. The run judges the case with the table
// in place of those of its header first. True: stored, or not stored (the
// run refuses the case with it, or the user declined to replace a table of
// the same header), said in a message. False: LINE holds the first row
// that cannot be read; nothing is stored.
bool LOAD_TABLE(TableSource& source, int ncol, std::string& line);

// A run of the case refused before it starts: a pasted table still without
// its type ("TABLE PASTED DATA"), which a run cannot read, named with the
// way to give it its type. Empty when every table has its type.
std::string UntypedTableRefusal();

// The run's verdict (case/case_check.h) on the case with CHANGE made to the
// table store, its pasted tables of no type left out before and after: no
// run reads them until they are given a type.
CaseRefusal CheckTableChange(const std::function<void()>& change);

}  // namespace solvarion
