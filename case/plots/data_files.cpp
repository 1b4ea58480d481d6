// Reading experimental data files: analysis, loading into the one-file store,
// column names, and the DF names of plot commands.
#include "case/plots/data_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "case/case_document.h"
#include "case/case_text.h"
#include "engine/base/channels.h"
#include "engine/base/data_file_rows.h"
#include "engine/base/input_file.h"
#include "engine/base/messages.h"

namespace solvarion {

using namespace casetext;
namespace fs = std::filesystem;

std::string CaseFileFolder;
Array2<std::string> DFTexts;
Array2<double> DFValues;
std::string LoadedDataFile;
int LoadedRowCount = 0;

namespace {

// What the store was loaded from, so that any change of the entry reloads.
struct StoreKey {
  std::string header;
  int columns = 0, rows = 0;
};
StoreKey LoadedKey;

// All lines of FILE, read as the run reads them; false when it cannot be
// opened or read. The message of a failure for the file SHOWN, HINT added.
bool ReadLines(const std::string& file, std::vector<std::string>& lines, std::string& failure, const std::string& shown,
               const std::string& hint) {
  Channel in;
  errno = 0;
  if (!in.open(DataFilePath(file), true, LargestUserFile)) {
    // A file larger than any case is not read at all: said as such.
    failure = "Unable to open datafile: " + shown + (errno == TooLargeFileCode ? "\r" + FileErrorText(errno, "a data file") : "") + hint;
    return false;
  }
  std::string tooLong;
  if (ReadDataFileLines(in, lines, &tooLong)) return true;
  failure = tooLong.empty() ? "Unable to open datafile: " + shown + hint
                            : "Error reading datafile " + shown + "\r" + tooLong + hint;
  return false;
}

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  auto c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p.lexically_normal() : c;
}

}  // namespace

std::string DataFilePath(const std::string& name) {
  std::string p = Trimmed(LeftAdjust(name));
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.rfind("./", 0) == 0) p = p.substr(2);
  if (p.empty()) return p;
  const fs::path path(p);
  if (path.is_absolute() || CaseFileFolder.empty()) return p;
  return (fs::path(CaseFileFolder) / path).string();
}

namespace {

bool SameFolder(const fs::path& a, const fs::path& b) { return Canonical(a) == Canonical(b); }

}  // namespace

std::string DataFileNameFrom(const std::string& name, const std::string& folder) {
  const std::string kept = Trimmed(name);
  if (kept.empty() || folder.empty()) return kept;
  std::string slashed = kept;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // A relative name keeps its form as long as it is read from the same folder.
  if (!fs::path(slashed).is_absolute() && !CaseFileFolder.empty() && SameFolder(folder, CaseFileFolder)) return kept;
  const fs::path file = Canonical(DataFilePath(kept));
  if (SameFolder(file.parent_path(), folder)) return ".\\" + file.filename().string();
  return file.string();
}

void MoveDataFileNames(const std::string& folder) {
  if (folder.empty()) return;
  auto& l = DataFileList;
  const int count = l.FileName.allocated() ? std::min(DataFileCount, l.FileName.ubound()) : 0;
  bool renamed = false;
  for (int k = 1; k <= count; ++k) {
    const std::string before = Trimmed(l.FileName(k));
    const std::string after = DataFileNameFrom(before, folder);
    if (after == before) continue;
    l.FileName(k) = after;
    if (k <= l.EntryLine.ubound() && !IsBlank(l.EntryLine(k))) l.EntryLine(k) = "DF" + std::to_string(k) + ":" + after;
    renamed = true;
  }
  if (renamed) ForgetLoadedDataFile();  // the store is keyed by the old name
  CaseFileFolder = fs::absolute(fs::path(folder)).string();
}

bool ANALYZE_DF(std::string& file, std::string& header, int& ncol, int& nrow, bool setupHint) {
  const std::string name = Trimmed(file);
  if (!CaseFileFolder.empty() && !name.empty()) {
    const fs::path resolved(DataFilePath(name));
    if (Canonical(resolved.parent_path()) == Canonical(CaseFileFolder))
      file = ".\\" + resolved.filename().string();
  }
  header.clear();
  // Messages name the file by its real path, never by the stored ".\" form.
  const std::string shown = DataFilePath(name);
  std::vector<std::string> lines;
  std::string failure;
  if (!ReadLines(file, lines, failure, shown, setupHint ? "\rCheck Graphics Setup" : "")) {
    WARN(failure);
    ncol = nrow = -1;
    return false;
  }
  const DataFileLayout layout = AnalyseDataFile(lines);
  // The rule of the run's reader: a line that is not a reading (text, a bad
  // value, readings after a blank line) is refused, never read as the end,
  // so the graph, the preview and the sums use the same points.
  if (DataEndsOnAnUnreadLine(lines, layout)) {
    WARN("Error reading datafile " + shown + ": line " + std::to_string(layout.end + 1) +
         " is no row of readings\rOnly blank lines may follow the readings" +
         (setupHint ? "\rCheck Graphics Setup" : ""));
    ncol = nrow = -1;
    return false;
  }
  header = layout.header;
  ncol = layout.columns;
  nrow = layout.rows;
  return true;
}

void ForgetLoadedDataFile() {
  LoadedDataFile.clear();
  LoadedRowCount = 0;
  LoadedKey = StoreKey();
  DFTexts.release();
  DFValues.release();
}

bool LOAD_DF(const std::string& file, const std::string& header, int ncol, int nrow) {
  ForgetLoadedDataFile();
  if (ncol <= 0 || nrow <= 0) return false;
  std::vector<std::string> lines;
  std::string failure;
  if (!ReadLines(file, lines, failure, Trimmed(file), "\rCheck Graphics Setup")) {
    WARN(failure);
    return false;
  }
  DFTexts.allocate(ncol, nrow);
  DFValues.allocate(ncol, nrow);
  std::size_t next = 0;
  if (!lines.empty() && Trimmed(Left(lines[0], 200)) == Trimmed(Left(header, 200))) next = 1;
  std::vector<double> values;
  for (int row = 1; row <= nrow; ++row, ++next) {
    if (next >= lines.size()) {
      WARN("Unexpected end of datafile");
      return false;
    }
    const std::string& l = lines[next];
    if (!ReadDataRow(l, ncol, values)) {
      // Changed since its analysis: what follows is no longer data.
      WARN("The datafile " + Trimmed(file) + " has changed since it was read\rOnly its first " +
           std::to_string(row - 1) + " rows are used");
      if (row == 1) return false;
      break;
    }
    const auto tokens = DataFields(l);
    for (int c = 1; c <= ncol; ++c) {
      DFTexts(c, row) = Left(tokens[static_cast<std::size_t>(c - 1)], 20);
      // Kept in full: a reading late in a short run differs from its
      // neighbours only past the seventh digit.
      DFValues(c, row) = values[static_cast<std::size_t>(c - 1)];
    }
    LoadedRowCount = row;
  }
  LoadedDataFile = Trimmed(file);
  LoadedKey = {Trimmed(Left(header, 200)), ncol, nrow};
  return true;
}

bool LoadDataFileEntry(int dfno) {
  if (!DataColumnUsable(dfno, 1)) return false;
  const std::string& file = DataFileList.FileName(dfno);
  const std::string header = Trimmed(Left(DataFileList.Header(dfno), 200));
  const int ncol = DataFileList.ColumnCount(dfno), nrow = DataFileList.RowCount(dfno);
  if (!LoadedDataFile.empty() && LoadedDataFile == Trimmed(file) && LoadedKey.header == header &&
      LoadedKey.columns == ncol && LoadedKey.rows == nrow)
    return LoadedRowCount > 0;
  return LOAD_DF(file, header, ncol, nrow) && LoadedRowCount > 0;
}

std::vector<std::string> SPLIT_HEADER(const std::string& header, int ncol, int dfno) {
  std::vector<std::string> names(static_cast<std::size_t>(std::max(ncol, 0)));
  const char sep = header.find(';') != std::string::npos ? ';' : ' ';
  const std::string h = Trimmed(header);
  std::size_t k = 0, i = 0;
  while (i < h.size() && k < names.size()) {
    if (h[i] == sep) {
      ++i;
      continue;
    }
    const std::size_t stop = h.find(sep, i);
    names[k++] = h.substr(i, stop == std::string::npos ? std::string::npos : stop - i);
    i = stop == std::string::npos ? h.size() : stop;
  }
  const std::string t = "DF" + std::to_string(dfno);
  for (std::size_t j = 0; j < names.size(); ++j) {
    if (!IsBlank(names[j])) continue;
    if (j == 0) names[j] = t + "(1)";
    else if (ncol == 2) names[j] = t;
    else names[j] = t + "(" + std::to_string(j + 1) + ")";
  }
  return names;
}

bool ParseDataFileName(const std::string& name, int& dfno, int& column) {
  const std::string n = Trimmed(LeftAdjust(name));
  dfno = column = 0;
  if (n.size() < 3 || Upper(n.substr(0, 2)) != "DF") return false;
  const std::size_t open = n.find('(');
  const std::string number = n.substr(2, open == std::string::npos ? std::string::npos : open - 2);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6) return false;
  dfno = std::stoi(number);
  if (open == std::string::npos) return true;
  const std::size_t close = n.find(')', open);
  if (close == std::string::npos || close != n.size() - 1) return false;
  const std::string col = n.substr(open + 1, close - open - 1);
  if (col.empty() || col.find_first_not_of("0123456789") != std::string::npos || col.size() > 6) return false;
  column = std::stoi(col);
  return column >= 1;
}

bool DataColumnUsable(int dfno, int column) {
  const auto& l = DataFileList;
  if (dfno < 1 || dfno > DataFileCount || !l.EntryLine.allocated() || dfno > l.EntryLine.ubound() ||
      dfno > l.RowCount.ubound() || dfno > l.ColumnCount.ubound() || dfno > l.FileName.ubound())
    return false;
  if (IsBlank(l.EntryLine(dfno)) || l.RowCount(dfno) <= 0 || l.ColumnCount(dfno) <= 0) return false;
  if (column == 0) return l.ColumnCount(dfno) >= 2;
  return column >= 1 && column <= l.ColumnCount(dfno);
}

}  // namespace solvarion
