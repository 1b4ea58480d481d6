// Weak stand-ins for routines of the graphics and tables parts; their
// owners' definitions replace them at link time.
#include <fstream>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/pending_graphics.h"
#include "engine/driver/messages.h"
#include "engine/driver/text_routines.h"

namespace solvarion {

using namespace casetext;

// A data file: semicolon- (or tab-) separated text; a row whose first field
// is a number is a data row, the lines before the first data row the header.
[[gnu::weak]] bool ANALYZE_DF(const std::string& fileName, std::string& header, int& columns, int& rows,
                              bool showWarning) {
  std::ifstream in(Trimmed(fileName), std::ios::binary);
  if (!in) {
    WARN("Unable to open datafile: " + Trimmed(fileName) + (showWarning ? "\rCheck Graphics Setup" : ""));
    columns = rows = -1;
    return false;
  }
  header.clear();
  columns = rows = 0;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    std::string t = l;
    for (char& c : t)
      if (c == ';' || c == '\t' || c == ',') c = ' ';
    double x = 0.0;
    if (ListReal(t, x)) {
      ++rows;
      int n = 0;
      std::string rest = LeftAdjust(t);
      while (!rest.empty()) {
        auto e = rest.find(' ');
        if (ListReal(rest.substr(0, e), x)) ++n;
        rest = e == std::string::npos ? std::string() : LeftAdjust(rest.substr(e));
      }
      columns = std::max(columns, n);
    } else if (rows == 0 && header.size() < 200) {
      header = Left(header.empty() ? l : header + " " + l, 200);
    }
  }
  return true;
}

// "PLOT (X; Y1, Y2: OPTIONS) ! comment" taken apart; nothing is changed
// but the capitals of the command part.
[[gnu::weak]] void PLOT2XY_LIST(std::string& line, PlotCommandParts& parts) {
  parts = PlotCommandParts();
  const auto bang = line.find('!');
  std::string cmd = bang == std::string::npos ? line : line.substr(0, bang);
  CAPS(cmd);
  line = cmd + (bang == std::string::npos ? std::string() : line.substr(bang));
  if (bang != std::string::npos) parts.Comment = Trimmed(Left(LeftAdjust(line.substr(bang + 1)), 80));
  const auto open = cmd.find('('), close = cmd.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  std::string body = cmd.substr(open + 1, close - open - 1);
  std::string options;
  if (auto c = body.find(':'); c != std::string::npos) {
    options = body.substr(c + 1);
    body = body.substr(0, c);
  }
  std::string ys = body;
  if (auto s = body.find(';'); s != std::string::npos) {
    parts.Names[0] = Left(COMPRESS(body.substr(0, s)), 14);
    ys = body.substr(s + 1);
  }
  int k = 1;
  std::size_t from = 0;
  while (k <= 8 && from <= ys.size()) {
    auto e = ys.find(',', from);
    std::string n = COMPRESS(ys.substr(from, e == std::string::npos ? std::string::npos : e - from));
    if (!n.empty()) parts.Names[static_cast<std::size_t>(k++)] = Left(n, 14);
    if (e == std::string::npos) break;
    from = e + 1;
  }
  const std::string o = COMPRESS(options);
  parts.XLOG = o.find("XLOG") != std::string::npos;
  parts.YLOG = o.find("YLOG") != std::string::npos;
  parts.MARK = o.find("MARK") != std::string::npos;
  parts.GRID = o.find("GRID") != std::string::npos;
  parts.UNISCALE = o.find("UNISCALE") != std::string::npos;
}

[[gnu::weak]] void XY_LIST2PLOT(const PlotCommandParts& parts, std::string& line) {
  line = "PLOT (" + Trimmed(parts.Names[0]);
  std::string sep = ";   ";
  for (int k = 1; k <= 8; ++k) {
    if (IsBlank(parts.Names[static_cast<std::size_t>(k)])) continue;
    line += sep + Trimmed(parts.Names[static_cast<std::size_t>(k)]);
    sep = ",   ";
  }
  sep = ":   ";
  const std::pair<bool, const char*> opts[] = {
      {parts.XLOG, "XLOG"}, {parts.YLOG, "YLOG"}, {parts.MARK, "MARK"}, {parts.GRID, "GRID"}, {parts.UNISCALE, "UNISCALE"}};
  for (const auto& [on, name] : opts) {
    if (!on) continue;
    line += sep + name;
    sep = ",   ";
  }
  line += ")";
  if (!IsBlank(parts.Comment)) line += " ! " + Trimmed(parts.Comment);
}

[[gnu::weak]] void DEFRAG_TABLES() {
  Array1<std::string> lines;
  int total = 0;
  for (int k = 1; k <= TableCount; ++k) total += TableStore.TableLineCount(k) + 1;
  lines.allocate(total);
  int at = 0;
  for (int k = 1; k <= TableCount; ++k) {
    const int first = TableStore.TableFirstLine(k);
    TableStore.TableFirstLine(k) = at + 1;
    for (int i = 0; i <= TableStore.TableLineCount(k); ++i) lines(++at) = TableLines(first + i);
  }
  TableLines = std::move(lines);
  RunParameters.TableLineCount = total;
}

}  // namespace solvarion
