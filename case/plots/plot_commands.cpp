// The PLOT command parser and the canonical writer.
#include "case/plots/plot_commands.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/line_rewrite.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion {

using namespace casetext;

namespace {

constexpr std::size_t NameLength = 14;
constexpr const char* Keywords[] = {"XLOG", "YLOG", "MARK", "GRID", "UNISCALE"};

bool& OptionFlag(PlotCommandRecord& cmd, int k) {
  switch (k) {
    case 0: return cmd.LogX;
    case 1: return cmd.LogY;
    case 2: return cmd.Markers;
    case 3: return cmd.Grid;
    default: return cmd.Uniscale;
  }
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

// Entry ENTRY begins with KEY (a name with its ":" appended).
bool PlotExpressionFound(const std::string& key) {
  const int count = PlotExpressionList.allocated() ? std::min(PlotExpressionCount, PlotExpressionList.ubound()) : 0;
  for (int k = 1; k <= count; ++k) {
    std::string& entry = PlotExpressionList(k);
    if (IsBlank(entry)) continue;
    // The head of the entry is read in capitals: "pe1:" is PE1.
    for (std::size_t i = 0; i < 2 && i < entry.size(); ++i) {
      std::string c(1, entry[i]);
      CAPS(c);
      entry[i] = c[0];
    }
    if (StartsWith(entry, key)) return true;
  }
  return false;
}

bool DataFileFound(const std::string& key) {
  const int count = DataFileList.EntryLine.allocated() ? std::min(DataFileCount, DataFileList.EntryLine.ubound()) : 0;
  for (int k = 1; k <= count; ++k)
    if (StartsWith(DataFileList.EntryLine(k), key)) return true;
  return false;
}

// The name without a column part: DF2(3) -> DF2.
std::string WithoutColumn(const std::string& name) { return name.substr(0, name.find('(')); }

std::string UnknownMessage(const std::string& name, const std::string& line, const char* tail) {
  return "Unknown plotparameter \"" + Trimmed(WithoutColumn(name)) + "\" in " + Trimmed(line) + "\r" + tail;
}

// 0-based position of the first C in TEXT[from, to), npos when none.
std::size_t FindIn(const std::string& text, char c, std::size_t from, std::size_t to) {
  const auto p = text.find(c, from);
  return p < to ? p : std::string::npos;
}

}  // namespace

bool PlotNameDefined(const std::string& name) {
  const std::string item = Trimmed(name);
  if (item.empty()) return false;
  if (PlotExpressionFound(item + ":")) return true;
  return DataFileFound(WithoutColumn(item) + ":");
}

// True the first time MESSAGE is asked about (a warning about a line that
// is read at every drawing is told once).
bool TellOnce(const std::string& message) {
  static std::set<std::string> told;
  return told.insert(message).second;
}

void PLOT2XY_LIST(std::string& line, PlotCommandRecord& cmd, bool& undefined) {
  cmd = PlotCommandRecord();
  undefined = false;
  int ny = 0;

  // Comment and capitals; END is one past the last non-blank before the "!".
  const std::size_t bang = line.find('!');
  std::size_t commandEnd = line.size();
  if (bang != std::string::npos) {
    cmd.PlotComment = Trimmed(LeftAdjust(std::string_view(line).substr(bang + 1)));
    std::string head = line.substr(0, bang + 1);
    CAPS(head);
    line.replace(0, bang + 1, head);
    commandEnd = bang;
  } else {
    CAPS(line);
  }
  const std::size_t end = Trimmed(std::string_view(line).substr(0, commandEnd)).size();
  const bool xyLine = Upper(Left(line, 2)) == "XY";
  // Plot expressions as the reader counted them, or as the editors keep them.
  const bool havePE = RunParameters.PELineCount > 0 || PlotExpressionCount > 0;

  // Separators are looked for in the command part only: a comment may hold any.
  const std::size_t p1 = FindIn(line, '(', 0, commandEnd);
  const std::size_t p2 = FindIn(line, ';', 0, commandEnd);
  const std::size_t p3 = FindIn(line, ':', 0, commandEnd);
  const bool optionList = p3 != std::string::npos && p3 + 1 < end;
  const std::size_t namesEnd = optionList ? p3 : end;

  // The X name and where the Y list starts.
  std::size_t yStart = p1 == std::string::npos ? namesEnd : p1 + 1;
  if (p1 != std::string::npos && p2 != std::string::npos && p2 > p1) {
    const std::string x = line.substr(p1 + 1, p2 - p1 - 1);
    if (!havePE && Trimmed(x) == "TIME") {
      undefined = true;
    } else {
      cmd.PlotNames[0] = Left((xyLine ? "PE" : "") + x, NameLength);
    }
    yStart = p2 + 1;
  } else if (!havePE) {
    undefined = true;
  } else if (xyLine) {
    const std::size_t comma = FindIn(line, ',', yStart, namesEnd);
    if (comma != std::string::npos) {
      line[comma] = ';';
      cmd.PlotNames[0] = Left("PE" + line.substr(p1 + 1, comma - p1 - 1), NameLength);
      yStart = comma + 1;
    } else {
      // XYPLOT(1): an X name and nothing to draw against it.
      const std::size_t close = line.rfind(')', namesEnd);
      const std::size_t stop = close != std::string::npos && close >= yStart ? close : namesEnd;
      cmd.PlotNames[0] = Left("PE" + LeftAdjust(line.substr(yStart, stop - yStart)), NameLength);
      yStart = namesEnd;
    }
  } else {
    cmd.PlotNames[0] = "TIME";
  }

  // The Y items: the last ends at the option list's ":" or at the last ")".
  if (yStart < namesEnd || (yStart == namesEnd && optionList)) {
    std::size_t listEnd = namesEnd;
    if (!optionList) {
      const std::size_t close = line.rfind(')', namesEnd == 0 ? 0 : namesEnd - 1);
      listEnd = close != std::string::npos && close >= yStart ? close : yStart;
    }
    bool warnedUnknown = false, warnedSurplus = false;
    std::size_t from = yStart;
    for (;;) {
      const std::size_t comma = FindIn(line, ',', from, namesEnd);
      const bool last = comma == std::string::npos;
      const std::size_t stop = last ? listEnd : comma;
      std::string item = Trimmed(LeftAdjust(stop > from ? line.substr(from, stop - from) : std::string()));
      if (!item.empty() && xyLine) item = "PE" + item;
      if (PlotNameDefined(item)) {
        if (ny == 8) {
          // Told once for the line: it is read again at every drawing.
          if (!warnedSurplus && TellOnce("Too many parameters in " + Trimmed(line)))
            WARN("Too many parameters in " + Trimmed(line));
          warnedSurplus = true;
        } else {
          cmd.PlotNames[static_cast<std::size_t>(++ny)] = Left(item, NameLength);
        }
      } else if (!item.empty()) {
        undefined = true;
        if (!warnedUnknown) WARN(UnknownMessage(item, line, "This and other unknown will be dropped"));
        warnedUnknown = true;
      }
      if (last) break;
      from = comma + 1;
    }
  }

  // The options: from the ":" up to the comment; the last one ends at a ")".
  if (optionList) {
    const std::size_t optionsEnd = commandEnd;
    std::size_t from = p3 + 1;
    for (;;) {
      const std::size_t comma = FindIn(line, ',', from, optionsEnd);
      std::size_t stop = comma;
      if (comma == std::string::npos) {
        const std::size_t close = FindIn(line, ')', from, optionsEnd);
        stop = close == std::string::npos ? from : close;  // no ")": the option reads empty
      }
      const std::string option = Trimmed(LeftAdjust(line.substr(from, stop - from)));
      bool known = false;
      for (int k = 0; k < 5; ++k) {
        if (option == Keywords[k]) {
          OptionFlag(cmd, k) = true;
          known = true;
        }
      }
      if (!known) WARN("Illegal plotparameter \"" + option + "\" in " + Trimmed(line));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
}

void XY_LIST2PLOT(PlotCommandRecord& cmd, const std::string& comment, std::string& line) {
  line = "PLOT (" + Trimmed(Left(cmd.PlotNames[0], NameLength));
  const auto append = [&line](const std::string& piece) { line = Trimmed(line) + piece; };
  int written = 0;
  bool warned = false;
  std::size_t k = 1;
  while (k <= 8 && !IsBlank(cmd.PlotNames[k])) {
    const std::string name = Trimmed(cmd.PlotNames[k]);
    if (PlotNameDefined(name)) {
      append((written++ == 0 ? ";   " : ",   ") + name);
      ++k;
      continue;
    }
    if (!warned) WARN(UnknownMessage(name, line, "This and other unknown will be removed"));
    warned = true;
    for (std::size_t m = k; m < 8; ++m) cmd.PlotNames[m] = cmd.PlotNames[m + 1];
    cmd.PlotNames[8].clear();
  }
  if (written == 0) {
    line.clear();
    return;
  }
  bool first = true;
  for (int o = 0; o < 5; ++o) {
    if (!OptionFlag(cmd, o)) continue;
    append(std::string(first ? (o == 0 ? ":  " : ":   ") : ",   ") + Keywords[o]);
    first = false;
  }
  append(IsBlank(comment) ? std::string(")") : ") ! " + Trimmed(LeftAdjust(comment)));
}

std::string KeptPlotCommand(const std::string& written, PlotCommandRecord asRead, const std::string& now) {
  if (now.empty()) return now;
  std::string shown;
  XY_LIST2PLOT(asRead, asRead.PlotComment, shown);
  return KeptRewrite(written, shown, now);
}

namespace {

// A plot expression entry as the results know it: name and expression
// without blanks or comment, so that a new comment changes nothing.
std::string ExpressionKey(const std::string& entry) {
  std::string key;
  for (char c : entry.substr(0, std::min(entry.find('!'), entry.size())))
    if (c != ' ' && c != '\t') key += c;
  return key;
}

}  // namespace

void KeepPlotExpressionsOfRun() {
  PlotExpressionsOfRun.clear();
  const int n = PlotExpressionList.allocated() ? std::min(PlotExpressionCount, PlotExpressionList.ubound()) : 0;
  for (int k = 1; k <= n; ++k)
    if (!IsBlank(PlotExpressionList(k))) PlotExpressionsOfRun.push_back(ExpressionKey(PlotExpressionList(k)));
}

void ForgetPlotExpressionsOfRun() { PlotExpressionsOfRun.clear(); }

bool PlotExpressionChangedSinceRun(const std::string& name) {
  if (PlotExpressionsOfRun.empty()) return false;
  const std::string key = Trimmed(name) + ":";
  std::string now, then;
  const int n = PlotExpressionList.allocated() ? std::min(PlotExpressionCount, PlotExpressionList.ubound()) : 0;
  for (int k = 1; k <= n && now.empty(); ++k) {
    const std::string e = ExpressionKey(PlotExpressionList(k));
    if (e.rfind(key, 0) == 0) now = e;
  }
  for (const std::string& e : PlotExpressionsOfRun)
    if (e.rfind(key, 0) == 0) then = e;
  return now != then;
}

}  // namespace solvarion
