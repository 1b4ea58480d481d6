// Import and export of table files and pasted tables.
#include "case/tables/table_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/written_text.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/text_routines.h"
#include "engine/base/user_files.h"

namespace solvarion {

using namespace casetext;

namespace {

// Characters FROM..TO (1-based) of TEXT, blank-padded.
std::string Cols(const std::string& text, int from, int to) {
  std::string s = Sub(text, from, to);
  s.resize(static_cast<std::size_t>(to - from + 1), ' ');
  return s;
}

TableImport Load(TableSource& source, int columns, std::string line, const std::string& file) {
  if (LOAD_TABLE(source, columns, line)) return TableImport::Stored;
  WARN(ImportErrorText(line, file));
  return TableImport::RowError;
}

}  // namespace

std::string ImportErrorText(const std::string& row, const std::string& file) {
  return "Error reading line: " + Trimmed(row) + "\rin table file: \r" + Trimmed(file);
}

TableImport ImportTableFile(TableSource& source, const std::string& file) {
  std::string type;
  source.read(type);
  CAPS(type);
  SEMISPLIT(type);
  int columns = 0;
  if (type.size() <= TableRecordLength) {
    if (Cols(type, 1, 5) == "TIME " && Cols(type, 6, 10) == "TEMP ") {
      const std::string rest = Trimmed(type.size() > 10 ? type.substr(10) : std::string());
      if (rest.empty()) columns = 2;
      else if (rest == "TEMP2") columns = 3;
    } else if (Cols(type, 1, 5) == "TEMP " && Cols(type, 6, 7) == "RE") {
      int n = 0;
      if (ListInt(type.size() > 7 ? type.substr(7) : std::string(), n) && n > 0) columns = 2;
    } else if (Cols(type, 1, 7) == "PASTED ") {
      std::string first;
      std::vector<double> v;
      columns = 2;
      if (source.read(first)) {
        SplitTableRow(first);
        if (ReadTableValues(first, 3, v)) columns = 3;
        source.back();
      }
    }
  }
  if (columns == 0) {
    WARN("Illegal table type: " + Trimmed(type));
    return TableImport::IllegalType;
  }
  const TableImport imported = Load(source, columns, type, file);
  if (imported == TableImport::Stored) NoteFileOnDisk(Trimmed(file));
  return imported;
}

TableImport ImportPastedTable(TableSource& source, const std::string& file) {
  int filled = 0;
  for (const auto& l : source.lines) {
    if (BlankRow(l)) break;
    ++filled;
  }
  if (filled < 3) {
    WARN("The table in the ClipBoard is too short");
    return TableImport::TooShort;
  }
  std::string first;
  source.read(first);
  SplitTableRow(first);
  // Empty cells before the title are no part of it, as before a row's first
  // number (a selection that starts in a spreadsheet's second column).
  first = LeftAdjust(first);
  if (first.rfind("TABLE ", 0) == 0) first = LeftAdjust(first.substr(6));
  CAPS(first);
  std::string header;
  int columns = 2;
  if (first == "TIME TEMP") {
    header = "TABLE TIME TEMP";
  } else if (first == "TIME TEMP TEMP2") {
    header = "TABLE TIME TEMP TEMP2";
    columns = 3;
  } else if (first.rfind("TEMP RE", 0) == 0) {
    std::string word = first.substr(5);
    word = Left(word.substr(0, word.find(' ')), 20);
    header = "TABLE TEMP Re" + word.substr(2);
  } else {
    // Untyped rows: the count of their numbers gives the columns (blanks
    // before the first number are no column).
    std::vector<double> v;
    const bool third = ReadTableValues(first, 3, v);
    columns = third ? 3 : 2;
    header = third ? "TABLE PASTED DATA DATA2" : "TABLE PASTED DATA";
    source.back();
  }
  return Load(source, columns, header, file);
}

bool NextTableInFile(TableSource& source, std::string& header) {
  std::string record, next;
  std::vector<double> v;
  while (source.read(record)) {
    if (Upper(Left(record, 6)) != "TABLE ") continue;
    // A header without a row after it (an option line, a title) is no
    // table; the line after it is passed over with it.
    if (!source.read(next)) return false;
    if (!ReadNumberRow(next, 2, v)) continue;
    source.back();
    header = FixedHeader(record);
    return true;
  }
  return false;
}

std::vector<std::string> TablesInFile(TableSource& source) {
  std::vector<std::string> items;
  std::string header;
  while (NextTableInFile(source, header)) {
    bool marked = false;
    for (int k = 1; k <= TableCount && !marked; ++k) {
      const std::string existing = FixedHeader(Left(TableHeader(k), 80));
      marked = existing == Left(header, 80) ||
               (existing.rfind("TABLE TIME", 0) == 0 && header.rfind("TABLE TIME", 0) == 0);
    }
    items.push_back((marked ? std::string(1, ReplaceMark) + " " : std::string("  ")) + header);
  }
  return items;
}

std::vector<std::string> ExportTableLines(int k) {
  std::vector<std::string> out;
  if (k < 1 || k > TableCount) return out;
  const std::string head = SEMICOLONS(LeftAdjust(TableHeader(k)));
  const auto semi = head.find(';');
  out.push_back(Trimmed(LeftAdjust(semi == std::string::npos ? std::string() : head.substr(semi + 1))));
  for (const auto& row : TableRows(k)) {
    // The values as a run reads them, with points: a comma of the stored
    // row (a separator or a decimal comma) would read otherwise in the file.
    std::string values = NormalisedNumberRow(row);
    if (!row.empty() && (row[0] == ' ' || row[0] == '\t')) values.insert(0, " ");  // a leading gap is kept
    out.push_back(SEMICOLONS(values));
  }
  return out;
}

std::string ExportFileName(const std::string& caseName, const std::string& selected) {
  std::string name;
  for (char c : Trimmed(LeftAdjust(selected))) {
    if (c == ' ') {
      if (name.empty() || name.back() != '_') name += '_';
    } else {
      name += c;
    }
  }
  const std::filesystem::path casePath(Trimmed(caseName));
  const std::string file = casePath.stem().string() + "_table_" + name + ".csv";
  return (casePath.parent_path() / file).string();
}

bool WriteTableFile(const std::string& path, const std::vector<std::string>& lines) {
  // Not over a table another program (a spreadsheet) changed since this
  // window imported or exported it without asking, as a case is saved.
  const std::string target = Trimmed(path);
  if (!MayWriteOver(target, "table") || !WriteUserFile(target, lines)) return false;
  NoteFileOnDisk(target);
  return true;
}

}  // namespace solvarion
