// Symbolic constants and refreshable parameters as entries, the references
// to refreshable parameters by position, and the exchange equations' lines.
#include "case/named_lists.h"

#include <algorithm>
#include <map>

#include "case/case_document.h"
#include "case/case_text.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using casetext::Trimmed;

std::string LeftTrimmed(const std::string& s) { return casetext::LeftAdjust(s); }

}  // namespace

// The three core lists are filled in step and read from 1 up. The count is held to the shortest of
// the counter, the names and the values, so an unallocated names or values array gives an empty
// list and not a read past its end.
std::vector<SymbolEntry> SymbolEntries() {
  std::vector<SymbolEntry> out;
  const int n = std::min({RunParameters.SymbolCount, SymbolNames.allocated() ? SymbolNames.ubound() : 0,
                          SymbolValues.allocated() ? SymbolValues.ubound() : 0});
  for (int i = 1; i <= n; ++i) {
    SymbolEntry e;
    e.name = Trimmed(SymbolNames(i));
    e.value = SymbolValues(i);
    // Comments, unread lines and lines as read are each checked against their own bound: a
    // constant beyond one of these arrays is still returned, with that field left empty.
    if (SymbolComments.allocated() && i <= SymbolComments.ubound()) e.comment = Trimmed(SymbolComments(i));
    if (SymbolUnreadLines.allocated() && i <= SymbolUnreadLines.ubound()) e.unread = SymbolUnreadLines(i);
    if (SymbolLinesRead.allocated() && i <= SymbolLinesRead.ubound()) e.read = SymbolLinesRead(i);
    out.push_back(std::move(e));
  }
  return out;
}

// The run check comes before anything is touched, so a refusal leaves the stored constants as they
// were.
bool StoreSymbolEntries(const std::vector<SymbolEntry>& entries) {
  if (RunActive) return false;
  const int n = static_cast<int>(entries.size());
  // All five arrays take the same size, as one index stands for one constant in each; leaving one
  // out would pair a constant with another's comment or line as read.
  SymbolNames.allocate(n);
  SymbolValues.allocate(n);
  SymbolComments.allocate(n);
  SymbolUnreadLines.allocate(n);
  SymbolLinesRead.allocate(n);
  for (int i = 1; i <= n; ++i) {
    const SymbolEntry& e = entries[static_cast<std::size_t>(i - 1)];
    SymbolNames(i) = Trimmed(e.name);
    SymbolValues(i) = e.value;
    SymbolComments(i) = Trimmed(e.comment);
    SymbolUnreadLines(i) = e.unread;
    SymbolLinesRead(i) = e.read;
  }
  RunParameters.SymbolCount = n;
  CaseChanged = true;
  CaseWindow().showParameters();
  return true;
}

std::vector<RefreshableEntry> RefreshableEntries() {
  std::vector<RefreshableEntry> out;
  const int n = std::min(RunParameters.RPCount, RPNames.allocated() ? RPNames.ubound() : 0);
  for (int i = 1; i <= n; ++i) {
    RefreshableEntry e;
    e.name = Trimmed(RPNames(i));
    if (RPLines.allocated() && i <= RPLines.ubound()) e.expression = Trimmed(RPLines(i));
    // The origin is what StoreRefreshableEntries later matches on; an editor that reorders or
    // renames entries must carry it along unchanged.
    e.origin = i;
    out.push_back(std::move(e));
  }
  return out;
}

// Works in a fixed order: the old names and positions are copied, each old position is mapped to
// its new one, the arrays are overwritten, and then the yield records and yield lines are
// rewritten through that map.
bool StoreRefreshableEntries(const std::vector<RefreshableEntry>& entries, std::vector<std::string>* dropped) {
  if (RunActive) return false;
  // Where each old position went (0: removed), and the old names.
  const int oldCount = std::min(RunParameters.RPCount, RPNames.allocated() ? RPNames.ubound() : 0);
  // Of two old parameters with the same name, emplace keeps the first position, which is also the
  // one CheckIsotopeYields finds.
  std::map<std::string, int> oldPosition;
  std::vector<std::string> oldName(static_cast<std::size_t>(oldCount) + 1);
  for (int k = 1; k <= oldCount; ++k) {
    oldName[static_cast<std::size_t>(k)] = Trimmed(RPNames(k));
    oldPosition.emplace(oldName[static_cast<std::size_t>(k)], k);
  }
  // Slot 0 is unused, so an old position indexes directly. With three old parameters and new
  // entries of origin 3 and 1, moved[3] is 1, moved[1] is 2 and moved[2] stays 0, meaning removed.
  std::vector<int> moved(static_cast<std::size_t>(oldCount) + 1, 0);
  const int n = static_cast<int>(entries.size());
  for (int i = 1; i <= n; ++i) {
    const int from = entries[static_cast<std::size_t>(i - 1)].origin;
    // An origin of 0 or out of range marks a new entry. If two entries claim the same origin, the
    // first keeps the references.
    if (from >= 1 && from <= oldCount && moved[static_cast<std::size_t>(from)] == 0)
      moved[static_cast<std::size_t>(from)] = i;
  }
  // An old parameter no entry came from is found by its name, should a new
  // entry carry it (a parameter taken out and given again).
  for (int k = 1; k <= oldCount; ++k) {
    if (moved[static_cast<std::size_t>(k)] != 0) continue;
    for (int i = 1; i <= n && moved[static_cast<std::size_t>(k)] == 0; ++i)
      if (Trimmed(entries[static_cast<std::size_t>(i - 1)].name) == oldName[static_cast<std::size_t>(k)])
        moved[static_cast<std::size_t>(k)] = i;
  }

  RPNames.allocate(n);
  RPLines.allocate(n);
  for (int i = 1; i <= n; ++i) {
    RPNames(i) = Trimmed(entries[static_cast<std::size_t>(i - 1)].name);
    RPLines(i) = entries[static_cast<std::size_t>(i - 1)].expression;
  }
  RunParameters.RPCount = n;

  // The isotope primary yields refer to their parameter by position.
  if (IsotopeGTable.allocated()) {
    for (int t = IsotopeGTable.lbound1(); t <= IsotopeGTable.ubound1(); ++t)
      for (int s = IsotopeGTable.lbound2(); s <= IsotopeGTable.ubound2(); ++s) {
        auto& rec = IsotopeGTable(t, s);
        // Only a positive Index is a parameter's position: 0 marks a yield given as a number and
        // -1 no yield at all.
        if (rec.Index <= 0) continue;
        const int from = rec.Index;
        rec.Index = from <= oldCount ? moved[static_cast<std::size_t>(from)] : 0;
        if (rec.Index != 0) continue;
        // Its parameter is gone: so is the yield, and the caller is told.
        rec.Index = -1;
        // The checks guard only the report, which needs a species name and one of the four
        // radiation letters; the yield is removed whether or not it can be named.
        if (dropped && SpeciesNames.allocated() && s <= SpeciesNames.ubound() && t >= 1 && t <= 4)
          dropped->push_back(std::string("G") + RadiationTypeLetters[t - 1] + "(" + Trimmed(SpeciesNames(s)) + ")=<" +
                             (from <= oldCount ? oldName[static_cast<std::size_t>(from)] : std::string()));
      }
  }
  // Their lines as read name the parameter: they follow it too.
  std::vector<std::string> kept;
  for (int i = 1; i <= RadiationGCount && RadiationGLines.allocated() && i <= RadiationGLines.ubound(); ++i) {
    std::string line = RadiationGLines(i);
    const std::size_t at = line.find(")=");
    if (at != std::string::npos) {
      std::string value = Trimmed(LeftTrimmed(line.substr(at + 2)));
      value = Trimmed(value.substr(0, value.find('!')));
      if (!value.empty() && value[0] == '<') {
        // A name that was no parameter before the change is not found here, and its line is kept
        // as it stands.
        auto it = oldPosition.find(value.substr(1));
        if (it != oldPosition.end()) {
          const int to = moved[static_cast<std::size_t>(it->second)];
          if (to == 0) continue;  // reported with its record above
          // RPNames already holds the new names at this point: with k1 renamed to k9, "GA(OH)=<k1"
          // becomes "GA(OH)=<k9".
          line = line.substr(0, at + 2) + "<" + Trimmed(RPNames(to));
        }
      }
    }
    kept.push_back(line);
  }
  if (RadiationGLines.allocated()) {
    RadiationGCount = static_cast<int>(kept.size());
    // At least one element is allocated even when no line is kept; the count, not the array's
    // size, tells how many lines there are.
    RadiationGLines.allocate(std::max(RadiationGCount, 1));
    for (int i = 1; i <= RadiationGCount; ++i) RadiationGLines(i) = kept[static_cast<std::size_t>(i - 1)];
  }
  CaseChanged = true;
  CaseWindow().showParameters();
  return true;
}

std::string ExchangeLine(const std::string& species, const std::string& expression, const std::string& comment) {
  // The species is cut to 80 characters. "OH", "2*k" and "fast" give "d(OH)/dt=2*k   !   fast".
  std::string line = "d(" + Trimmed(species.substr(0, std::min<std::size_t>(species.size(), 80))) + ")/dt=" + expression;
  if (!casetext::IsBlank(comment)) line = Trimmed(line) + "   !   " + Trimmed(LeftTrimmed(comment));
  return line;
}

std::string RefreshableLine(const std::string& name, const std::string& expression) {
  return "<" + Trimmed(name) + " = " + Trimmed(expression);
}

ExchangeFields SplitExchangeLine(const std::string& line) {
  ExchangeFields f;
  std::string t = line;
  // The comment is cut off first, so that an "=" or a ")/dt=" inside it cannot be taken for part
  // of the equation.
  if (const std::size_t x = t.find('!'); x != std::string::npos) {
    f.comment = t.substr(x + 1);
    t.erase(x);
  }
  const std::string squeezed = COMPRESS(t);
  const std::string upper = CAPS_COPY(squeezed);
  const std::size_t a = upper.find("D(");
  const std::size_t b = upper.find(")/DT=");
  // The left side must open the line and hold at least one character: "D()/DT=" has b at 2, below
  // a + 3, and fails. The whole text before the comment is then returned as the expression, with
  // ok left false.
  if (a != 0 || b == std::string::npos || b < a + 3) {
    f.expression = Trimmed(LeftTrimmed(t));
    return f;
  }
  f.ok = true;
  // Positions found in the upper-case copy are used on the squeezed text, which keeps the species'
  // own letter case. In "d(OH)/dt=k" b is 4, so two characters are taken from index 2.
  f.species = squeezed.substr(a + 2, b - a - 2);
  // The expression keeps its own blanks: it is what follows the first "=".
  f.expression = t.substr(t.find('=') + 1);
  return f;
}

std::string ExchangeKey(const std::string& line, bool library) {
  // An equation is keyed by its species as the run reads it: "D(" and
  // ")/DT" in any letter case and with any blanks, as written by hand.
  if (const ExchangeFields f = SplitExchangeLine(line); f.ok) return "(" + f.species + ")/dt";
  const std::string text = library ? HEAD(COMPRESS(line), 0, "!") : line;
  const std::size_t eq = text.find('=');
  if (text.size() < 2) return std::string();
  // Dropping the first character gives the same form as the key above: "d(OH)/dt" without an "="
  // is keyed "(OH)/dt".
  return Trimmed(text.substr(1, eq == std::string::npos ? std::string::npos : eq - 1));
}

std::vector<std::string> TakeExchangeItems(std::vector<std::string> lines, const std::vector<ExchangeItem>& items,
                                           bool replace, std::string* last) {
  // Runs parallel to lines, so every line appended below needs its own element here too.
  std::vector<bool> freed(lines.size(), false);
  if (replace) {
    // Every replaced line is freed before any item is placed; otherwise an item just placed could
    // be matched by a later item's key and cleared again.
    for (const ExchangeItem& item : items) {
      if (!item.marked || item.line.find('=') == std::string::npos) continue;
      const std::string key = ExchangeKey(item.line, true);
      for (std::size_t k = 0; k < lines.size(); ++k)
        if (!freed[k] && ExchangeKey(lines[k]) == key) {
          lines[k].clear();
          freed[k] = true;
        }
    }
  }
  for (const ExchangeItem& item : items) {
    if (item.line.find('=') == std::string::npos) continue;
    const std::string text = LeftTrimmed(item.line).substr(0, 1023);
    if (replace && item.marked) {
      auto slot = std::find(freed.begin(), freed.end(), true);
      // Two marked items with one key may free just a single line; the second then finds no slot
      // and is not taken, nor reported in last.
      if (slot == freed.end()) continue;
      const std::size_t k = static_cast<std::size_t>(slot - freed.begin());
      lines[k] = text;
      freed[k] = false;
    } else {
      lines.push_back(text);
      freed.push_back(false);
    }
    if (last) *last = text;
  }
  // Closing up: the last line moves into a freed place, as long as one is left.
  std::size_t n = lines.size();
  // Each pass shortens n by one, so the loop ends. Blank lines at the end are dropped before
  // anything moves, so the line moved up always has text: A, blank, C, D becomes A, D, C. Lines
  // that were blank on arrival are closed up as well.
  for (;;) {
    std::size_t first = 0;
    while (first < n && !casetext::IsBlank(lines[first])) ++first;
    if (first >= n) break;
    if (casetext::IsBlank(lines[n - 1])) {
      --n;
    } else {
      lines[first] = lines[n - 1];
      lines[n - 1].clear();
      --n;
    }
  }
  lines.resize(n);
  return lines;
}

}  // namespace solvarion
