// Table files and pasted tables: recognising the type line of a table file
// or of clipboard text, importing the table into the store, and the lines
// and the proposed name of an exported table file (semicolon separated).
#pragma once
#include <string>
#include <vector>

#include "case/tables/table_store.h"

namespace solvarion {

// How an import ended (the page's endings follow from it).
enum class TableImport {
  Stored,        // stored, or the replace question answered No
  IllegalType,   // "Illegal table type: " shown
  TooShort,      // "The table in the ClipBoard is too short" shown
  RowError,      // the import error message shown
};

// The import error message for the offending ROW of FILE.
std::string ImportErrorText(const std::string& row, const std::string& file);

// Imports a table file (first line: the type line) from SOURCE; FILE names
// it in the messages.
TableImport ImportTableFile(TableSource& source, const std::string& file);
// Imports clipboard text written to FILE: a typed table (first line
// "TIME TEMP", "TIME TEMP TEMP2", "TEMP REn", each optionally after "TABLE")
// or rows of untyped data.
TableImport ImportPastedTable(TableSource& source, const std::string& file);

// Reads SOURCE onwards to the next table: a line "TABLE ..." followed by a
// row that starts with two numbers. HEADER receives the header as FIX_HD
// leaves it; the source stands at the first row. False at the end.
bool NextTableInFile(TableSource& source, std::string& header);
// The tables of a standard or case file offered for extraction: one item
// per header that is followed by a row of two numbers, "\xA4 " + header for a
// table that may replace one of the case (same header, or both time
// tables), two blanks + header otherwise. Headers as FIX_HD leaves them.
std::vector<std::string> TablesInFile(TableSource& source);
// The marker of a list item whose table may replace one of the case.
constexpr char ReplaceMark = '\xA4';

// The lines of the export of table K: the type line (the header's words
// after "TABLE" joined by ";") and one line per row, its values (separated
// by blanks or commas in the store) joined by ";". The file import reads
// them back as the same table.
std::vector<std::string> ExportTableLines(int k);
// The proposed export file of the table whose selector text is SELECTED in
// the folder of CASENAME: <case>_table_<words joined by "_">.csv.
std::string ExportFileName(const std::string& caseName, const std::string& selected);
// Writes LINES to PATH (replacing it); false when it cannot be created.
bool WriteTableFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace solvarion
