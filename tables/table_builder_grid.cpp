// The builder's entry grid, its number layouts and the acceptance of the
// finished table into the store.
#include "tables/table_builder_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/tables/table_store.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

using namespace casetext;

Array2<std::string> BuilderCells;
int BuilderCellRows = 0;
int BuilderEntryCount = 0;
int BuilderColumnCount = 2;
std::array<std::string, 4> BuilderColumnNames;

long long MaxBuilderEntries() {
  // Each entry costs its three cell texts, its list row and its stored row:
  // about 1 KB measured with the list shown.
  constexpr long long bytesPerEntry = 1024;
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  long long room = pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize : (1LL << 30);
  // A limit put on the program's address space holds as well.
  if (rlimit limit{}; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    room = std::min(room, static_cast<long long>(limit.rlim_cur));
  const long long most = room / 2 / bytesPerEntry;
  return std::clamp<long long>(most, 2, std::numeric_limits<int>::max() / 4);
}

std::string TooManyEntriesText(double count) {
  const std::string asked = count < 1e15 ? std::to_string(static_cast<long long>(count)) : Trimmed(FmtKeepingLetter("(es10.3)", {count}));
  return "A table of " + asked + " entries does not fit into the memory free for it\r(at most " +
         std::to_string(MaxBuilderEntries()) + " entries) - nothing is made";
}

void ENSURE_TABLE_DATA(int n) {
  if (n <= BuilderCellRows) return;
  Array2<std::string> grown;
  grown.allocate(3, n);
  if (BuilderCellRows > 0)
    for (int r = 1; r <= std::min(BuilderEntryCount, BuilderCellRows); ++r)
      for (int c = 1; c <= 3; ++c) grown(c, r) = BuilderCells(c, r);
  BuilderCells = std::move(grown);
  BuilderCellRows = n;
}

void ClearBuilderGrid() {
  BuilderCells.release();
  BuilderCellRows = 0;
  BuilderEntryCount = 0;
}

std::string COMMON_FORMAT(const std::string& text) {
  const int w = static_cast<int>(text.size() < 20 ? 20 : text.size());
  const int l = static_cast<int>(Trimmed(text).size());
  std::string copy = text;
  LOWCASE(copy);
  const int p = Index(copy, ".");
  int x = Index(copy, "d");
  if (x == 0) x = Index(copy, "e");
  char letter = 'E';
  int e = 0;
  if (x > 0) {
    letter = text[static_cast<std::size_t>(x - 1)];
    e = l - x;
  }
  if (p == 0) return "(f" + std::to_string(w) + ".0)";
  const int d = l - p;
  if (e > 0) return "(es" + std::to_string(w) + "." + std::to_string(d) + letter + std::to_string(e) + ")";
  return "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
}

void FIX_DOT(std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t.back() == '.') t.pop_back();
  text = LeftAdjust(t);
}

namespace {

// FORMAT ("(f20.1)", "(es20.3E2)") with EXTRA more digits after the point.
std::string MoreDigits(const std::string& format, int extra) {
  const std::size_t point = format.find('.');
  std::size_t end = point + 1;
  while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
  const std::size_t width = format.find_first_of("0123456789");
  const int w = std::stoi(format.substr(width, point - width)) + extra;
  const int d = std::stoi(format.substr(point + 1, end - point - 1)) + extra;
  return format.substr(0, width) + std::to_string(w) + "." + std::to_string(d) + format.substr(end);
}

// The mean of two cell texts in the layout of A, with as many more digits as
// it needs to read as the mean (to the rounding of a double); "-" when either is no number.
std::string Mean(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (!ReadNumberText(a, x) || !ReadNumberText(b, y)) return "-";
  // The layout is read from the digits; a decimal comma is a point to it
  // (else "0,5" would read as a whole number) and is written back as typed.
  const bool comma = a.find(',') != std::string::npos;
  std::string layout = a;
  std::replace(layout.begin(), layout.end(), ',', '.');
  if (layout.size() < 20) layout.resize(20, ' ');
  std::string format = COMMON_FORMAT(layout);
  // Exponent letters D and d have no place in an edit descriptor.
  for (char& c : format)
    if (c == 'd' || c == 'D') c = 'E';
  const double mean = (x + y) * 0.5;
  std::string text;
  double back = 0;
  for (int extra = 0; extra <= 17; ++extra) {
    text = Fmt(MoreDigits(format, extra), {mean});
    FIX_DOT(text);
    // The mean of the texts, not of their nearest doubles: 0.15 between 0.1
    // and 0.2, within the rounding of the sum.
    if (ReadNumberText(text, back) && std::abs(back - mean) <= 4 * std::numeric_limits<double>::epsilon() * std::abs(mean))
      break;
    if (extra == 17) {
      // Past the digits a double holds in this layout: the exponent form
      // with all of them.
      text = Fmt("(es24.16E3)", {mean});
      FIX_DOT(text);
    }
  }
  if (comma) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

void InsertBuilderEntry(int k) {
  if (k < 1 || k > BuilderEntryCount) return;
  ENSURE_TABLE_DATA(BuilderEntryCount + 1);
  ++BuilderEntryCount;
  for (int r = BuilderEntryCount; r > k; --r)
    for (int c = 1; c <= 3; ++c) BuilderCells(c, r) = BuilderCells(c, r - 1);
  if (k == 1) return;  // a copy of entry 1: there is no entry before it
  for (int c = 1; c <= 2; ++c) BuilderCells(c, k) = Mean(BuilderCells(c, k - 1), BuilderCells(c, k + 1));
}

void RemoveBuilderEntry(int k) {
  if (k < 1 || k > BuilderEntryCount) return;
  for (int r = k; r < BuilderEntryCount; ++r)
    for (int c = 1; c <= 3; ++c) BuilderCells(c, r) = BuilderCells(c, r + 1);
  --BuilderEntryCount;
}

bool BuiltTableLines(bool timeTable, bool thirdColumn, std::vector<std::string>& lines, std::string& message) {
  lines.clear();
  lines.push_back(Trimmed("TABLE " + Trimmed(BuilderColumnNames[1]) + " " + Trimmed(BuilderColumnNames[2]) + " " +
                          Trimmed(BuilderColumnNames[3])));
  double previous = 0;
  auto fail = [&](const std::string& text) {
    message = text + "\r- repair before accepting table";
    return false;
  };
  // The text that does not read is named; a "-" is a value not yet given.
  auto unreadable = [&](int column, int k) {
    const std::string text = Trimmed(BuilderCells(column, k));
    return fail("Error reading coloumn " + std::to_string(column) + " in entry #" + std::to_string(k) +
                (text.empty() || text == "-" ? "" : ": " + text));
  };
  for (int k = 1; k <= std::min(BuilderEntryCount, BuilderCellRows); ++k) {
    double x = 0, y = 0;
    if (!ReadNumberText(BuilderCells(1, k), x)) return unreadable(1, k);
    if (k == 1 && timeTable && x != 0) return fail("A TIME TEMP table must start at TIME=0");
    if (k == 1 && x < 0) return fail("The table independant value must not be negative");
    if (k > 1 && !(x > previous)) return fail("The table independant value must be monotonous");
    previous = x;
    if (!ReadNumberText(BuilderCells(2, k), y)) return unreadable(2, k);
    if (thirdColumn && !ReadNumberText(BuilderCells(3, k), y)) return unreadable(3, k);
    // The digits as typed, a decimal comma written as the point a run reads.
    auto cell = [&](int c) {
      std::string t = Trimmed(LeftAdjust(BuilderCells(c, k)));
      std::replace(t.begin(), t.end(), ',', '.');
      return t;
    };
    std::string row = cell(1) + " " + cell(2);
    if (thirdColumn) row += " " + cell(3);
    lines.push_back(row);
  }
  return true;
}

namespace {

bool SameHeader(int t, const std::string& header) {
  std::string existing = Upper(Left(TableHeader(t), 100));
  SEMISPLIT(existing);
  return Trimmed(LeftAdjust(existing)) == header;
}

}  // namespace

bool StoreBuiltTable(const std::vector<std::string>& lines) {
  if (lines.empty()) return false;
  const std::string header = lines.front();
  // The run judges the case with the table in place of those of its header
  // before anything is asked or stored: a table it refuses (one entry) never
  // replaces a good one.
  const CaseRefusal refusal = CheckTableChange([&] {
    for (int t = 1; t <= TableCount; ++t)
      if (SameHeader(t, header)) RemoveTableFromIndex(t--);
    AppendTable(header, {lines.begin() + 1, lines.end()});
  });
  if (refusal) {
    WARN_0(refusal.text() + "\r- repair before accepting table");
    return false;
  }
  for (int t = 1; t <= TableCount; ++t) {
    if (!SameHeader(t, header)) continue;
    if (!ASK_YN_0(header + " already exist - replace?")) return false;
    RemoveTableFromIndex(t);
    --t;
  }
  AppendTable(header, {lines.begin() + 1, lines.end()});
  CurrentTable = TableCount;
  // The replaced table's lines must not come back through the case file.
  DEFRAG_TABLES();
  CaseChanged = true;
  return true;
}

}  // namespace solvarion::ui
