// List groups of the window's reader: COLLECTLIST gathers a group of
// consecutive item lines, PARSE_LIST stores it in the list of its key.
#include <algorithm>
#include <functional>

#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Blanks and tabs before the comment mark go (the simulation squeezes them
// out), except the run directly in front of it, which stays as blanks. Made
// in one string, no copy between.
std::string Prepare(std::string_view line) {
  const auto bang = line.find('!');
  const std::size_t end = bang == std::string::npos ? line.size() : bang;
  std::size_t keepFrom = end;
  if (bang != std::string::npos)
    while (keepFrom > 0 && IsSpace(line[keepFrom - 1])) --keepFrom;
  std::string out(line.size(), ' ');
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keepFrom; ++i)
    if (!IsSpace(line[i])) out[kept++] = line[i];
  kept += end - keepFrom;  // the blanks in front of the comment (OUT is blank there)
  line.substr(end).copy(out.data() + kept, line.size() - end);
  kept += line.size() - end;
  out.resize(kept);
  out.resize(out.find_last_not_of(' ') + 1);  // npos + 1 = 0: all blank
  return out;
}

// A data file line: its key squeezed as the simulation squeezes it; the
// file name stays as written (tabs before it are blanks).
std::string PrepareDataFile(std::string line) {
  const auto colon = line.find(':');
  if (colon == std::string::npos) return line;
  for (std::size_t i = colon + 1; i < line.size() && IsSpace(line[i]); ++i) line[i] = ' ';
  return COMPRESS(std::string_view(line).substr(0, colon)) + line.substr(colon);
}

// The next record, its leading blanks and tabs gone.
bool ReadLeftAdjusted(CaseLine& line, const std::function<bool(CaseLine&)>& read) {
  if (!(read ? read(line) : ReadCaseRecord(line))) return false;
  line.text.erase(0, line.text.find_first_not_of(" \t"));
  return true;
}

}  // namespace

std::string ItemLineAsRead(std::string_view line) { return Prepare(Shown(line)); }

void COLLECTLIST(const std::string& key, int& count, CaseLine& line, bool& endOfFile,
                 const DroppedCommentSink& dropped, const std::function<bool(CaseLine&)>& read) {
  endOfFile = false;
  count = 0;
  std::vector<std::string> items;
  const bool keepBlanks = key == "DF" || key == "SSD(";
  while (true) {
    // 2-4. The line in the buffer is the next item.
    std::string_view shown = line.text;
    shown = shown.substr(0, shown.find_last_not_of(' ') + 1);  // npos + 1 = 0: all blank
    std::string item = !keepBlanks && !(!shown.empty() && shown[0] == '!') ? Prepare(shown) : std::string(shown);
    if (key == "DF") item = PrepareDataFile(std::move(item));
    if (item.size() > static_cast<std::size_t>(ReaderLineLimit)) item.resize(ReaderLineLimit);
    items.push_back(std::move(item));
    // 5. Next record.
    if (!ReadLeftAdjusted(line, read)) {
      endOfFile = true;
      break;
    }
    // 6. A comment line right after the item.
    if (!line.text.empty() && line.text[0] == '!') {
      // A disabled reaction is an item of a reaction group. After an item
      // of another kind it ends the group and stays a comment: taken in, it
      // would be saved as that kind's line (a refreshable parameter
      // "<RE3: ..." that the run then reads).
      if (Upper(Sub(line.text, 2, 3)) == "RE") {
        if (key == "RE") continue;
        break;
      }
      // A disabled plot expression likewise: one more item of a plot
      // expression group, the end of a group of another kind; joined as a
      // comment it would take the item's own comment with it.
      if (IsDisabledPlotExpression(line.text)) {
        if (key == "PE") continue;
        break;
      }
      // Joined only while the item and its comment fit in one case line;
      // otherwise the comment stays a line of its own (never cut).
      std::string joined = Trimmed(items.back()) + " !" + Trimmed(line.text.substr(1));
      if (joined.size() <= static_cast<std::size_t>(ReaderLineLimit)) items.back() = std::move(joined);
      else if (dropped) dropped(Trimmed(line.text));
      if (!ReadLeftAdjusted(line, read)) {
        endOfFile = true;
        break;
      }
    }
    // 7. Further blank and comment lines are not part of the group, but a
    // disabled reaction after them is one more reaction of a reaction group.
    bool ended = false;
    while (IsBlank(line.text) || line.text[0] == '!' || line.text[0] == '*') {
      if (key == "RE" && IsDisabledReaction(line.text)) break;
      if (IsDisabledPlotExpression(line.text)) break;
      if (dropped && !IsBlank(line.text)) dropped(Trimmed(line.text));
      if (!ReadLeftAdjusted(line, read)) {
        ended = true;
        break;
      }
    }
    if (ended) {
      endOfFile = true;
      break;
    }
    // 8. The group goes on while the key begins the line.
    // (Blanks are not looked at, as in the key itself.)
    if (key == "RE" && IsDisabledReaction(line.text)) continue;
    if (key == "PE" && IsDisabledPlotExpression(line.text)) continue;
    if (!SQUEEZED_KEY(line.text, key)) break;
  }
  count = static_cast<int>(items.size());
  ListScratch.allocate(count + 10 - count % 10);
  for (int i = 1; i <= count; ++i) ListScratch(i) = std::move(items[static_cast<std::size_t>(i - 1)]);
}

namespace {

struct ListKind {
  const char* key;
  const char* misplaced;
};

// LIST made room for TOTAL entries, its first KEPT entries (those of an
// earlier group of the same kind) kept.
template <class T>
void Grow(Array1<T>& list, int kept, int total) {
  std::vector<T> old;
  if (list.allocated())
    for (int i = 1; i <= kept && i <= list.ubound(); ++i) old.push_back(std::move(list(i)));
  list.allocate(total);
  for (std::size_t i = 0; i < old.size(); ++i) list(static_cast<int>(i) + 1) = std::move(old[i]);
}

// The group's N lines after the COUNT lines an earlier group of the kind
// left in LIST: a group that stands apart (a line of another kind between,
// a line moved into another section) loses nothing. The lines are moved out
// of ListScratch; the group's first entry in LIST is returned.
int Store(Array1<std::string>& list, int& count, int n) {
  const int first = std::max(count, 0);
  Grow(list, first, first + n);
  for (int i = 1; i <= n; ++i) list(first + i) = std::move(ListScratch(i));
  count = first + n;
  return first + 1;
}

void LogSyntaxError(const std::string& line) { LogError("Syntax-error in line: \"" + Trimmed(line) + "\""); }

// Position of the '=' of a "name = value" list line; npos, with the error
// logged, when the line holds no name before one.
std::size_t AssignmentSign(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos || eq < 2) {
    LogSyntaxError(line);
    return std::string::npos;
  }
  return eq;
}

std::string AssignedName(const std::string& line, std::size_t eq) { return Trimmed(LeftAdjust(line.substr(1, eq - 1))); }

void StoreSymbols(int n) {
  auto& p = RunParameters;
  const int first = std::max(p.SymbolCount, 0);
  Grow(SymbolNames, first, first + n);
  Grow(SymbolValues, first, first + n);
  Grow(SymbolComments, first, first + n);
  Grow(SymbolUnreadLines, first, first + n);
  Grow(SymbolLinesRead, first, first + n);
  p.SymbolCount = first + n;
  for (int i = 1; i <= n; ++i) {
    const std::string& l = ListScratch(i);
    const auto eq = AssignmentSign(l);
    if (eq == std::string::npos) {
      KeepRefusedLine(l);
      continue;
    }
    SymbolNames(first + i) = AssignedName(l, eq);
    SymbolLinesRead(first + i) = l;
    const auto bang = l.find('!', 1);
    SymbolComments(first + i) =
        bang == std::string::npos ? std::string() : Trimmed(LeftAdjust(l.substr(bang + 1)));
    const std::string value = bang != std::string::npos && bang > eq ? l.substr(eq + 1, bang - eq - 1) : l.substr(eq + 1);
    double x = 0.0;
    if (!ReadLineReal(value, SIGN_ANY, x)) {
      LogSyntaxError(l);
      SymbolUnreadLines(first + i) = l;
    } else
      SymbolValues(first + i) = x;
  }
}

void StoreRefreshables(int n) {
  const int first = std::max(RunParameters.RPCount, 0);
  Grow(RPNames, first, first + n);
  Grow(RPLines, first, first + n);
  RunParameters.RPCount = first + n;
  for (int i = 1; i <= n; ++i) {
    const std::string& l = ListScratch(i);
    const auto eq = AssignmentSign(l);
    if (eq == std::string::npos) {
      KeepRefusedLine(l);
      continue;
    }
    RPNames(first + i) = AssignedName(l, eq);
    RPLines(first + i) = Trimmed(LeftAdjust(l.substr(eq + 1)));
  }
}

void StoreNuclearReactions(int n) {
  auto& p = RunParameters;
  std::vector<int> numbers(static_cast<std::size_t>(n), 0);
  int highest = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string& l = ListScratch(i);
    const auto colon = l.find(':');
    int k = 0;
    // A number below 1 or unreadable has no place in the list: the line is
    // reported and left out.
    if (colon != std::string::npos && colon >= 2 && ReadLineInt(l.substr(2, colon - 2), SIGN_POSITIVE, k)) {
      numbers[static_cast<std::size_t>(i - 1)] = k;
      highest = std::max(highest, k);
    } else {
      LogError("Syntax error in Nuclear reaction: ");
      LogLine(Trimmed(l));
      KeepRefusedLine(l);
    }
  }
  // The entries of an earlier group stay (a later line with the same
  // number takes its place).
  const int kept = std::max(p.NuclearReactionCount, 0);
  highest = std::max(highest, kept);
  Grow(NuclearReactionLines, kept, highest);
  p.NuclearReactionCount = highest;
  NuclearReactionSlots = highest;
  for (int i = 1; i <= n; ++i) {
    const int k = numbers[static_cast<std::size_t>(i - 1)];
    if (k >= 1) NuclearReactionLines(k) = "NR" + ListScratch(i).substr(2);
  }
}

// The yield, concentration or heat-capacity lines of the group whose value
// the run cannot read (no digit, a comma, a word after the number) listed
// by the run's own check of the line, every name taken as known (the names
// are judged when the case is checked); the lines stay as written.
// The N lines of LIST from FIRST on whose value CHECK cannot read.
void ListUnreadValues(const Array1<std::string>& list, int first, int n,
                      const std::function<LineVerdict(const std::string&, AssignmentLineParts&)>& check) {
  for (int i = first; i < first + n; ++i) {
    AssignmentLineParts parts;
    if (check(list(i), parts)) LogSyntaxError(list(i));
  }
}

int AnyName(const std::string&) { return 1; }

}  // namespace

void PARSE_LIST(const std::string& key, CaseLine& line, int& status) {
  status = 0;
  int n = 0;
  bool endOfFile = false;
  COLLECTLIST(key, n, line, endOfFile, ReaderCommentSink);
  auto& p = RunParameters;
  auto misplaced = [&](const char* what, int count) {
    if (count > 0) WARN(std::string(what) + "\r" + Trimmed(ListScratch(1)));
  };
  if (key == "RE") {
    misplaced("Misplaced Reaction at", p.ReactionLineCount);
    Store(ReactionLines, p.ReactionLineCount, n);
  } else if (key == "PE") {
    misplaced("Misplaced Plot expression at", p.PELineCount);
    Store(PELinesRead, p.PELineCount, n);
  } else if (key == "DF") {
    misplaced("Misplaced Datafile at", p.DFLineCount);
    Store(DFLines, p.DFLineCount, n);
  } else if (key == "NR") {
    misplaced("Misplaced Nuclear reaction at", p.NuclearReactionCount);
    StoreNuclearReactions(n);
  } else if (key == "G(") {
    misplaced("Misplaced G-value at", p.GValueLineCount);
    const int first = Store(GValueLines, p.GValueLineCount, n);
    ListUnreadValues(GValueLines, first, n, [](const std::string& l, AssignmentLineParts& a) { return CheckGValueLine(l, AnyName, AnyName, a); });
  } else if (key == "CON(") {
    misplaced("Misplaced Initial concentration at", p.ConcentrationLineCount);
    const int first = Store(ConcentrationLines, p.ConcentrationLineCount, n);
    ListUnreadValues(ConcentrationLines, first, n, [](const std::string& l, AssignmentLineParts& a) {
      return CheckConcentrationLine(l, AnyName, AnyName, a);
    });
  } else if (key == "GA(" || key == "GB(" || key == "GG(" || key == "GN(") {
    Array1<std::string> grown(1, RadiationGCount + n);
    for (int i = 1; i <= RadiationGCount; ++i) grown(i) = RadiationGLines(i);
    for (int i = 1; i <= n; ++i) grown(RadiationGCount + i) = ListScratch(i);
    RadiationGLines = std::move(grown);
    RadiationGCount += n;
  } else if (key == "HCV(") {
    misplaced("Misplaced HCV(...) at", p.HCVLineCount);
    const int first = Store(HCVLines, p.HCVLineCount, n);
    ListUnreadValues(HCVLines, first, n, [](const std::string& l, AssignmentLineParts& a) { return CheckHeatCapacityLine(l, AnyName, a); });
  } else if (key == "ACTIVITY(") {
    misplaced("Misplaced ACTIVITY(...) at", p.ActivityLineCount);
    Store(ActivityLines, p.ActivityLineCount, n);
    p.ActivityCount = p.ActivityLineCount;
  } else if (key == "#") {
    misplaced("Misplaced Symbolic Constant at", p.SymbolCount);
    StoreSymbols(n);
  } else if (key == "<") {
    misplaced("Misplaced Refreshable Value at", p.RPCount);
    StoreRefreshables(n);
  } else if (key == "D(") {
    misplaced("Misplaced Exchange Equation at", p.ExchangeLineCount);
    Store(ExchangeLines, p.ExchangeLineCount, n);
  } else if (key == "PLOT(" || key == "XYPLOT(") {
    misplaced(key == "PLOT(" ? "Misplaced PLOT-command(s) at" : "Misplaced XYPLOT-command(s) at", p.PlotCommandCount);
    Store(PlotCommandList, p.PlotCommandCount, n);
  } else if (key == "SSD(") {
    misplaced("Misplaced SSD-command(s) at", p.SSDCommandCount);
    Store(SSDCommands, p.SSDCommandCount, n);
  } else {
    WARN("Unknown list " + key + " at\r" + Trimmed(ListScratch(1)));
    status = -1;
    return;
  }
  if (endOfFile) status = -2;
}

}  // namespace solvarion
