// Second pass: the reaction, plot-expression and data-file working lists,
// and the plot and SSD commands.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/pending_graphics.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

namespace {

// The number of a numbered line: characters FROM..colon-1 read free-format.
// Only numbers of 1 and more have a place in a list.
bool LineNumberOf(const std::string& line, int from, int& n) {
  const int p = Index(line, ":");
  if (p < 4) return false;
  return ReadLineInt(Sub(line, from, p - 1), SIGN_POSITIVE, n);
}

// A line without a place in its list is kept. A disabled reaction that a
// plot-expression or data-file group took in as an item is a comment to
// the reader everywhere else: it stays with the section's comments.
void KeepUnplaced(const std::string& line) {
  if (IsBlank(line)) return;
  if (line[0] == '!' && Upper(Left(line, 3)) != "!PE") {
    BC_EXTEND(BlockCommentCount[SEC_GRAPHIC]);
    ++BlockCommentCount[SEC_GRAPHIC];
    BlockComments(BlockCommentCount[SEC_GRAPHIC], SEC_GRAPHIC) = Trimmed(line.substr(1));
    return;
  }
  UnplacedGraphicsLines.push_back(Trimmed(line));
}

}  // namespace

std::string ReactionListLine(const std::string& l) {
  // Made in one piece: the label, then the rest up to its last non-blank.
  const bool disabled = l.rfind('!', 0) == 0;
  const std::string_view label = disabled ? "!Re" : "Re";
  const std::string_view rest = std::string_view(l).substr(label.size());
  const std::size_t end = rest.find_last_not_of(' ');
  std::string line;
  line.reserve(label.size() + (end == std::string_view::npos ? 0 : end + 1));
  line.append(label);
  if (end != std::string_view::npos) line.append(rest.substr(0, end + 1));
  return line;
}

std::string ReactionAsRead(const std::string& listLine) {
  for (int i = 1; i <= RunParameters.ReactionLineCount && i <= ReactionLines.size(); ++i)
    if (!IsBlank(ReactionLines(i)) && ReactionListLine(ReactionLines(i)) == listLine) return ReactionLines(i);
  return listLine;
}

void BuildReactionAndPlotLists() {
  auto& p = RunParameters;
  auto reactionNumber = [](const std::string& l, int& n) { return LineNumberOf(l, l.rfind('!', 0) == 0 ? 4 : 3, n); };
  ReactionCount = 0;
  int n = 0;
  // Each line's place in the list (-1: none), read once.
  std::vector<int> places(static_cast<std::size_t>(std::max(p.ReactionLineCount, 0)), -1);
  for (int i = 1; i <= p.ReactionLineCount; ++i) {
    if (!reactionNumber(ReactionLines(i), n)) continue;
    // The window's list has a line per number: a huge number is an error of
    // the case, not a list of a billion lines.
    if (n > MaxReactionNumber) {
      LogError("Reaction number above " + std::to_string(MaxReactionNumber) + ": " + Trimmed(ReactionLines(i)));
      continue;
    }
    places[static_cast<std::size_t>(i - 1)] = n;
    ReactionCount = std::max(ReactionCount, n);
  }
  ReactionList.release();
  ReactionList.allocate(ReactionCount);
  for (int i = 1; i <= p.ReactionLineCount; ++i)
    if (const int place = places[static_cast<std::size_t>(i - 1)]; place >= 0)
      ReactionList(place) = ReactionListLine(ReactionLines(i));

  UnplacedGraphicsLines.clear();
  PlotExpressionCount = 0;
  for (int i = 1; i <= p.PELineCount; ++i)
    if (LineNumberOf(PELinesRead(i), 3, n)) PlotExpressionCount = std::max(PlotExpressionCount, n);
  PlotExpressionList.release();
  PlotExpressionList.allocate(PlotExpressionCount);
  for (int i = 1; i <= p.PELineCount; ++i) {
    const std::string& l = PELinesRead(i);
    if (LineNumberOf(l, 3, n))
      PlotExpressionList(n) = "PE" + Trimmed(l.substr(2));
    else
      KeepUnplaced(l);
  }
}

// An excluded data file leaves the window's list, but its line is kept as
// read so that a save does not drop it (the file may come back).
void BuildDataFileList() {
  auto& p = RunParameters;
  DataFileCount = 0;
  int n = 0;
  for (int i = 1; i <= p.DFLineCount; ++i)
    if (LineNumberOf(DFLines(i), 3, n)) DataFileCount = std::max(DataFileCount, n);
  DataFileList.release();
  DataFileList.allocate(DataFileCount);
  DataFilesAsRead.clear();
  ForgetLoadedDataFile();  // the entries are new: no drawing may use the old rows
  for (int i = 1; i <= p.DFLineCount; ++i) {
    const std::string& l = DFLines(i);
    // A line the run refuses (no quotes around the name, the closing one
    // missing, text after it that is no "!" comment) is refused here too and
    // kept as written: the window neither runs nor saves a mended copy.
    std::string named;
    if (!LineNumberOf(l, 3, n) || !DataFileName(l, named)) {
      KeepUnplaced(l);
      continue;
    }
    DataFileList.EntryLine(n) = "DF" + Trimmed(l.substr(2));
    const std::string nameText = Left(LeftAdjust(l.substr(l.find(':') + 1)), 260);
    std::string fileName, comment;
    const auto close = nameText.size() > 1 ? nameText.find('"', 1) : std::string::npos;
    if (!nameText.empty() && nameText[0] == '"' && close != std::string::npos) {
      fileName = nameText.substr(1, close - 1);
      const auto bang = nameText.find('!', close + 1);
      if (bang != std::string::npos) comment = Trimmed(LeftAdjust(nameText.substr(bang + 1)));
    } else {
      fileName = named;  // the name between the quotes, as the run reads it
    }
    DataFileList.Comment(n) = comment;
    std::string header;
    int columns = 0, rows = 0;
    // The analysis may turn the name into ".\name" (the case's own folder).
    if (ANALYZE_DF(fileName, header, columns, rows, true)) {
      DataFileList.FileName(n) = fileName;
      if (rows > 0) {
        DataFileList.EntryLine(n) = "DF" + std::to_string(n) + ":" + Trimmed(fileName);
        DataFileList.Header(n) = Left(header, 200);
        DataFileList.RowCount(n) = rows;
        DataFileList.ColumnCount(n) = columns;
      } else {
        WARN("The datafile " + Trimmed(DataFileList.EntryLine(n)) + "\rcontains no useful data - it is excluded");
        DataFileList.EntryLine(n).clear();
        UnplacedGraphicsLines.push_back(Trimmed(l));
        CaseChanged = true;
      }
    } else {
      // A file that cannot be opened (moved, a drive not mounted) was named
      // by the message; the entry and the commands that use it are kept, and
      // nothing reads it until it can be found again.
      DataFileList.FileName(n) = fileName;
      DataFileList.EntryLine(n) = "DF" + std::to_string(n) + ":" + Trimmed(fileName);
      DataFileList.RowCount(n) = 0;
      DataFileList.ColumnCount(n) = 0;
    }
    if (!IsBlank(DataFileList.EntryLine(n)))
      DataFilesAsRead.push_back({n, DataFileList.EntryLine(n), DataFileList.FileName(n), DataFileList.Comment(n), Trimmed(l)});
  }
}

namespace {

void DefaultPlotCommands() {
  auto& p = RunParameters;
  const int npe = p.PELineCount;
  PlonpaValue = std::min({PlonpaValue, 8, npe});
  int nplot = 0;
  if (PlonpaValue > 0) {
    nplot = (npe + PlonpaValue - 1) / PlonpaValue;
    CaseChanged = true;
    OuttypeValue = std::max(OuttypeValue, 1);
  } else if (OuttypeValue > 0) {
    PlonpaValue = 8;
    nplot = (npe + 7) / 8;
  }
  PlotCommandList.release();
  PlotCommandList.allocate(nplot);
  p.PlotCommandCount = nplot;
  for (int k = 1; k <= nplot; ++k) {
    std::string line = "PLOT (TIME";
    std::string sep = ";   ";
    for (int j = 1; j <= PlonpaValue && (k - 1) * PlonpaValue + j <= npe; ++j) {
      const std::string& pe = PELinesRead((k - 1) * PlonpaValue + j);
      line = Trimmed(line) + sep + pe.substr(0, pe.find(':'));
      sep = ",   ";
    }
    if (OuttypeValue > 1) sep = ":   ";
    const int m = OuttypeValue - 1;
    if (m > 0 && (m & 2)) {
      line = Trimmed(line) + sep + "XLOG";
      sep = ",   ";
    }
    if (m > 0 && (m & 1)) line = Trimmed(line) + sep + "YLOG";
    line = Trimmed(line) + ")";
    PlotCommandList(k) = line;
    CaseChanged = true;
  }
}

void NormalisePlotCommands() {
  auto& p = RunParameters;
  if (OuttypeValue != 0) CaseChanged = true;
  for (int i = 1; i <= p.PlotCommandCount; ++i) {
    std::string& line = PlotCommandList(i);
    PlotCommandRecord parts;
    bool undefined = false;
    PLOT2XY_LIST(line, parts, undefined);
    auto& names = parts.PlotNames;
    if (undefined) {
      // An X the parse could not keep (blank) on a data-file command becomes
      // the file's first column.
      if ((IsBlank(names[0]) || Trimmed(names[0]) == "????") && names[1].rfind("DF", 0) == 0) {
        const auto paren = names[1].find('(');
        names[0] = (paren == std::string::npos ? names[1] : names[1].substr(0, paren)) + "(1)";
      } else if (IsBlank(names[0])) {
        // Only an X the parse dropped is replaced: a command that merely
        // named an unknown curve keeps its X axis (and its other curves).
        names[0] = names[1];
      }
      for (std::size_t at = 1; at <= 8; ++at) {
        for (std::size_t j = 0; j < at; ++j) {
          if (Trimmed(names[j]) != Trimmed(names[at])) continue;
          for (std::size_t m = at; m < 8; ++m) names[m] = names[m + 1];
          names[8].clear();
        }
      }
      XY_LIST2PLOT(parts, parts.PlotComment, line);
      CaseChanged = true;
    } else if (Upper(Left(line, 2)) == "XY") {
      XY_LIST2PLOT(parts, parts.PlotComment, line);
      CaseChanged = true;
    }
  }
  // A command left without anything to draw is dropped, as the page does.
  int kept = 0;
  for (int i = 1; i <= p.PlotCommandCount; ++i)
    if (!IsBlank(PlotCommandList(i))) PlotCommandList(++kept) = PlotCommandList(i);
  p.PlotCommandCount = kept;
}

bool BeginsSomeEntry(const std::string& arg, const Array1<std::string>& entries, int count) {
  const std::string a = Trimmed(arg);
  if (a.empty()) return false;
  for (int k = 1; k <= count; ++k)
    if (Left(entries(k), a.size()) == a) return true;
  return false;
}

void CheckSSDCommands() {
  auto& p = RunParameters;
  for (int i = 1; i <= p.SSDCommandCount; ++i) {
    std::string s = SSDCommands(i);
    // The command up to its ")" as the simulation reads it: blanks and tabs
    // squeezed out ("S SD (DF1,\tPE1)" is SSD(DF1,PE1)).
    if (const auto close = s.find(')'); close != std::string::npos) s = COMPRESS(s.substr(0, close)) + s.substr(close);
    const int P = Index(s, "("), Q = Index(s, ","), R = Index(s, ")");
    if (R > 0) s = Upper(s.substr(0, static_cast<std::size_t>(R))) + s.substr(static_cast<std::size_t>(R));
    bool valid = P > 3 && Q > P + 3 && R > Q + 3 && Trimmed(Sub(s, 1, P - 1)) == "SSD";
    std::string a1, a2;
    if (valid) {
      // Blanks around an argument are allowed, as the simulation allows them.
      a1 = Trimmed(Left(LeftAdjust(Sub(s, P + 1, Q - 1)), 10));
      a2 = Trimmed(Left(LeftAdjust(Sub(s, Q + 1, R - 1)), 10));
      valid = BeginsSomeEntry(a1, DataFileList.EntryLine, DataFileCount) &&
              BeginsSomeEntry(a2, PlotExpressionList, PlotExpressionCount);
    }
    if (valid) {
      const std::string rest = LeftAdjust(s.substr(static_cast<std::size_t>(R)));
      SSDCommands(i) = "SSD(" + a1 + "," + a2 + (IsBlank(rest) ? ")" : ") " + Trimmed(rest));
    } else {
      WARN("Bad SSD command: " + Trimmed(SSDCommands(i)));
      SSDCommands(i).clear();
      CaseChanged = true;
    }
  }
  int k = 0;
  for (int i = 1; i <= p.SSDCommandCount; ++i)
    if (!IsBlank(SSDCommands(i))) SSDCommands(++k) = SSDCommands(i);
  p.SSDCommandCount = k;
}

}  // namespace

void CheckPlotAndSSDCommands() {
  auto& p = RunParameters;
  if (p.PlotCommandCount == 0 && p.PELineCount >= 1)
    DefaultPlotCommands();
  else if (p.PlotCommandCount >= 1)
    NormalisePlotCommands();
  CheckSSDCommands();
  DFLines.release();
  PELinesRead.release();
}

}  // namespace solvarion
