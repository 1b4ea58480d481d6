// The case's named lists, held as parallel arrays rather than case lines: the
// symbolic constants (SymbolNames, SymbolValues, SymbolComments) and the
// refreshable parameters (RPNames, RPLines), and the exchange equations'
// line form. Editors read the entries, change them and store them back here,
// which keeps the counts, the references to refreshable parameters by
// position, the changed mark and the page refresh in one place.
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// ---- Symbolic constants ----
struct SymbolEntry {
  std::string name;     // without "#", trailing blanks dropped
  double value = 0.0;
  std::string comment = {};  // without "!", at most 80 characters
  // The line as read when its value could not be read: saved in its place
  // until a value is given (see SymbolUnreadLines).
  std::string unread = {};
  // The line as read (see SymbolLinesRead).
  std::string read = {};
};
std::vector<SymbolEntry> SymbolEntries();
// Replaces the constants. Refused (false) while a run is active; otherwise
// marks the case changed and refreshes the pages.
bool StoreSymbolEntries(const std::vector<SymbolEntry>& entries);

// ---- Refreshable parameters ----
struct RefreshableEntry {
  std::string name;        // without "<", trailing blanks dropped
  std::string expression;  // the text after "="
  int origin = 0;          // position before the change (0: a new entry)
};
// The parameters, each with its present position as origin.
std::vector<RefreshableEntry> RefreshableEntries();
// Replaces the parameters (refused while a run is active). Every reference
// to a parameter by position - the isotope primary yields given as "<name" -
// follows its entry by ORIGIN, so a rename or a new order keeps it; a yield
// whose parameter is gone is removed with it, and its line is returned in
// DROPPED ("GA(OH)=<k1"). Marks the case changed, refreshes the pages.
bool StoreRefreshableEntries(const std::vector<RefreshableEntry>& entries,
                             std::vector<std::string>* dropped = nullptr);

// The case line of a refreshable parameter: "<" + name + " = " + expression.
std::string RefreshableLine(const std::string& name, const std::string& expression);

// Orders entries by name (character codes, letter case significant),
// exchanging entries i < j whenever name i is greater than name j.
template <class Entry>
void SortByName(std::vector<Entry>& entries) {
  for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    for (std::size_t j = i + 1; j < entries.size(); ++j)
      if (entries[j].name < entries[i].name) std::swap(entries[i], entries[j]);
}

// ---- Exchange equations ----
// "d(" + species + ")/dt=" + expression, and "   !   " + the comment when
// there is one (never cut: a line longer than a case line is refused where
// it is made).
std::string ExchangeLine(const std::string& species, const std::string& expression, const std::string& comment);
struct ExchangeFields {
  bool ok = false;  // "d(", a species and ")/dt=" were found
  std::string species, expression, comment;
};
// Splits a stored line into the item dialog's fields. The equation part is
// read with its blanks squeezed out and in either letter case ("D(OH)/DT =
// ..." splits as "d(OH)/dt=..."); the comment keeps its blanks.
ExchangeFields SplitExchangeLine(const std::string& line);
// The equation key: "(SPECIES)/dt" for an equation the run reads, its
// species' letters counting; else the text from the second character up to
// the first "=" (trailing blanks dropped), for a library line after
// squeezing out every blank and cutting the comment (LIBRARY true).
std::string ExchangeKey(const std::string& line, bool library = false);

// What the Exchange Equation Librarian takes: the chosen library lines in
// list order, each with its mark (its key equals an existing line's key).
struct ExchangeItem {
  std::string line;
  bool marked = false;
};
// The exchange lines after taking ITEMS. Append: every item becomes a new
// last line. Replace: the existing lines with the key of a marked item are
// freed first, and each marked item takes the first freed line; unmarked
// items are appended; freed lines left over are closed up by moving the last
// line into them. Items without "=" are never taken. LAST: the last line taken.
std::vector<std::string> TakeExchangeItems(std::vector<std::string> lines, const std::vector<ExchangeItem>& items,
                                           bool replace, std::string* last = nullptr);

}  // namespace solvarion
