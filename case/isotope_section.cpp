// Editing of the isotope section: nuclear reactions with the names, flags and
// activities that follow them, the yields table, and the library block.
#include "case/isotope_section.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/line_rewrite.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"
#include "engine/input/line_checks.h"
#include "engine/input/species_names.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using casetext::IsBlank;
using casetext::LeftAdjust;
using casetext::Trimmed;

// A letter's place here, counted from 1, is the radiation type used throughout: A is 1, B 2, G 3,
// N 4. The same letters write the decay keys (DA, DB) and the yield lines (GA, GB).
constexpr const char* Letters = "ABGN";

std::string Field(const std::string& s) { return Trimmed(LeftAdjust(s)); }

// Takes either case: "g" becomes "G", stands third and gives 3. A character outside the four gives
// 0, which callers treat as no type.
int TypeOfLetter(char c) {
  const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (int t = 0; t < 4; ++t)
    if (Letters[t] == u) return t + 1;
  return 0;
}

// The positions of the first ":", "=" and ";" when they stand in this order.
bool Parts(const std::string& line, std::size_t& p1, std::size_t& p2, std::size_t& p3) {
  // For "NR12:A=B;K=1" the places are 4, 6 and 8. Each is the first of its kind in the line, so a
  // "=" standing before the ":" makes the line fail. After a false return the places may be npos
  // and must not be used.
  p1 = line.find(':');
  p2 = line.find('=');
  p3 = line.find(';');
  return p1 != std::string::npos && p2 != std::string::npos && p3 != std::string::npos && p1 > 0 && p1 <= p2 &&
         p2 <= p3;
}

// Replaces the whole stored list. At least one slot is allocated even for no rows, so the count,
// not the array's size, tells how many reactions there are.
void StoreRows(const std::vector<std::string>& rows) {
  const int n = static_cast<int>(rows.size());
  NuclearReactionLines.release();
  NuclearReactionLines.allocate(std::max(n, 1));
  for (int i = 1; i <= n; ++i) NuclearReactionLines(i) = rows[static_cast<std::size_t>(i - 1)];
  RunParameters.NuclearReactionCount = n;
  NuclearReactionSlots = NuclearReactionLines.size();
}

// ---- Activities ----
struct ActivityParts {
  // Stays false for a line that is no activity; such lines are passed over in searches but kept in
  // the list.
  bool ok = false;
  std::string name, value;
};
// "ACTIVITY(" has 9 characters, so the name starts at 9. In "ACTIVITY(CO60)=1.5" the ")=" stands
// at 13: the name is the 4 characters from 9, the value what follows from 15.
ActivityParts SplitActivity(const std::string& line) {
  ActivityParts a;
  const std::string s = COMPRESS(HEAD(line, 0, "!"));
  const std::size_t close = s.find(")=");
  if (!CEQUAL(s, "ACTIVITY(") || close == std::string::npos || close < 9) return a;
  a.ok = true;
  a.name = s.substr(9, close - 9);
  a.value = s.substr(close + 2);
  return a;
}

std::vector<std::string> Activities() {
  std::vector<std::string> out;
  // The smaller of count and array size bounds the loop, so a count ahead of the array reads
  // nothing outside it.
  const int n = ActivityLines.allocated() ? std::min(RunParameters.ActivityLineCount, ActivityLines.size()) : 0;
  for (int i = 1; i <= n; ++i) out.push_back(ActivityLines(i));
  return out;
}

// Sets both activity counts to the number of lines, comments or unreadable lines among them
// included.
void StoreActivities(const std::vector<std::string>& lines) {
  const int n = static_cast<int>(lines.size());
  ActivityLines.release();
  ActivityLines.allocate(std::max(n, 1));
  for (int i = 1; i <= n; ++i) ActivityLines(i) = lines[static_cast<std::size_t>(i - 1)];
  RunParameters.ActivityLineCount = RunParameters.ActivityCount = n;
}

// ---- Isotope names and their dose-rate flags ----
std::vector<std::string> Names() {
  std::vector<std::string> out;
  const int n = IsotopeNames.allocated() ? std::min(RunParameters.IsotopeCount, IsotopeNames.size()) : 0;
  for (int i = 1; i <= n; ++i) out.push_back(Trimmed(IsotopeNames(i)));
  return out;
}

// Counts from 1, with 0 for an unknown name. The comparison is exact, so callers squeeze the name
// with COMPRESS first. A position holds only until FollowReactions rebuilds the list.
int IsotopePosition(const std::string& name) {
  const auto names = Names();
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin()) + 1;
}

// The isotope names become those ROWS use (first appearance, mother before
// daughter, as the readers list them); flags follow their name when KEEP.
// Activities of isotopes outside the new list go; with MOTHERSONLY also
// those of isotopes that are no reaction's mother.
void FollowReactions(const std::vector<std::string>& rows, bool keep, bool mothersOnly) {
  std::map<std::string, std::array<bool, 4>> flags;
  // The flags are gathered by name before the arrays are released: DoseRateFlags reads both the
  // old names and the old selection, and an isotope's column may change in the new list.
  if (keep)
    for (const std::string& name : Names()) flags[name] = DoseRateFlags(name);
  std::vector<std::string> names, mothers;
  // Rows A=B and then B=C give the list A, B, C: a name already listed keeps its first place.
  auto add = [&names](const std::string& n) {
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  for (const std::string& row : rows) {
    const std::string m = MotherOf(row), d = DaughterOf(row);
    // A row whose separators are missing or out of order gives two empty names and adds no
    // isotope.
    if (m.empty() && d.empty()) continue;
    add(m);
    add(d);
    mothers.push_back(m);
  }
  const int n = static_cast<int>(names.size());
  IsotopeNames.release();
  IsotopeNames.allocate(n);
  for (int i = 1; i <= n; ++i) IsotopeNames(i) = names[static_cast<std::size_t>(i - 1)];
  RunParameters.IsotopeCount = n;
  DoseRateSelection.release();
  DoseRateSelection.allocate(1, 4, 1, n);
  for (int i = 1; i <= n; ++i) {
    const auto it = flags.find(names[static_cast<std::size_t>(i - 1)]);
    if (it != flags.end())
      for (int t = 1; t <= 4; ++t) DoseRateSelection(t, i) = it->second[static_cast<std::size_t>(t - 1)] ? 1 : 0;
  }
  // With the single row A=B, an activity line of B stays when MOTHERSONLY is false and goes when
  // it is true.
  const auto& keepFrom = mothersOnly ? mothers : names;
  const std::vector<std::string> activities = Activities();
  std::vector<std::string> kept;
  for (const std::string& line : activities) {
    const ActivityParts a = SplitActivity(line);
    // A line that does not split as an activity is kept, since there is no isotope to judge it by.
    if (a.ok && std::find(keepFrom.begin(), keepFrom.end(), a.name) == keepFrom.end()) continue;
    kept.push_back(line);
  }
  if (kept.size() != activities.size()) StoreActivities(kept);
}

// Reports without stopping: the caller goes on to its next item. ErrorText holds the last message
// only, while the log and the error count gather them all.
void Finding(const std::string& message, const std::string& line) {
  ErrorText = message;
  LogLine(message);
  LogLine(" - in line: " + Trimmed(line));
  ++InputErrorCount;
}

// Widens the table to the present species count and does not shrink it. In a record, Index -1
// means no yield, 0 a number held in G, and a positive Index the place of a refreshable parameter
// in RPNames.
void EnsureYieldTable() {
  const int ns = YieldSpeciesCount();
  if (IsotopeGTable.allocated() && IsotopeGTable.ubound2() >= ns) return;
  Array2<GValueRecord> grown;
  grown.allocate(1, 4, 1, ns);
  for (int t = 1; t <= 4; ++t)
    for (int s = 1; s <= ns; ++s) {
      // Cells the old table did not have start with no yield; the others are carried over at the
      // same type and species.
      const bool old = IsotopeGTable.allocated() && s >= IsotopeGTable.lbound2() && s <= IsotopeGTable.ubound2();
      grown(t, s) = old ? IsotopeGTable(t, s) : GValueRecord{-1, 0.0};
    }
  IsotopeGTable = std::move(grown);
}

}  // namespace

// ---- Nuclear reactions ----

std::string NuclearReactionLine(const NuclearReactionFields& f, bool edit) {
  // Number 3, mother A, daughter B, k 0.1 and a second decay value 0.5 give
  // "NR3:A=B;K=0.1,DB=0.5". A decay without a value is left out, unless its key stood alone in the
  // line read: then "DB=" is written again. EDIT changes only the case of the "k".
  std::string line = "NR" + Field(f.number) + ":" + Field(f.mother) + "=" + Field(f.daughter) +
                     (edit ? ";k=" : ";K=") + Field(f.k);
  for (int t = 0; t < 4; ++t)
    if (const std::size_t i = static_cast<std::size_t>(t); !IsBlank(f.decay[i]) || f.decayKeyOnly[i])
      line += std::string(",D") + Letters[t] + "=" + Field(f.decay[i]);
  if (!IsBlank(f.comment)) line += "!" + Field(f.comment);
  return line;
}

// Takes a stored line apart for the fields of NuclearReactionLine. F is cleared first and may be
// partly filled when the result is false.
bool LoadNuclearReaction(const std::string& stored, NuclearReactionFields& f) {
  f = NuclearReactionFields{};
  std::string line = stored;
  // The comment is cut off before the separators are looked for, so a ":", "=" or ";" inside it is
  // not taken for one of the reaction's.
  if (const std::size_t bang = line.find('!'); bang != std::string::npos) {
    f.comment = Field(line.substr(bang + 1));
    line.erase(bang);
  }
  const std::size_t p1 = line.find(':'), p2 = line.find('='), p3 = line.find(';');
  // These limits ask for at least one character each for number, mother and daughter.
  // "NR1:A=B;K=2", with its separators at 3, 5 and 7, just meets them.
  if (p1 == std::string::npos || p2 == std::string::npos || p3 == std::string::npos || p1 < 3 || p2 < p1 + 2 ||
      p3 < p2 + 2)
    return false;
  f.number = COMPRESS(line.substr(2, p1 - 2));
  f.mother = COMPRESS(line.substr(p1 + 1, p2 - p1 - 1));
  f.daughter = COMPRESS(line.substr(p2 + 1, p3 - p2 - 1));
  // The specifier as the run reads it: its keys in any order.
  std::array<std::string, 5> values;
  std::array<bool, 5> given;
  if (!NuclearReactionSpecifier(COMPRESS(line.substr(p3 + 1)), values, given)) return false;
  // Value 0 is K; values 1 to 4 are the decays in the order of Letters, hence the shift by one
  // below.
  f.k = values[0];
  for (std::size_t t = 0; t < 4; ++t) {
    f.decay[t] = values[t + 1];
    // A key given without a value is remembered apart, since its empty text alone would look like
    // a key not given.
    f.decayKeyOnly[t] = given[t + 1] && values[t + 1].empty();
  }
  return true;
}

std::string MotherOf(const std::string& line) {
  std::size_t p1, p2, p3;
  return Parts(line, p1, p2, p3) ? COMPRESS(line.substr(p1 + 1, p2 - p1 - 1)) : std::string();
}

std::string DaughterOf(const std::string& line) {
  std::size_t p1, p2, p3;
  return Parts(line, p1, p2, p3) ? COMPRESS(line.substr(p2 + 1, p3 - p2 - 1)) : std::string();
}

// Blank slots are left out, so a row's position here can differ from its index in
// NuclearReactionLines. StoreNuclearReaction and RemoveNuclearReactions count rows by this list,
// and StoreRows then closes the gaps.
std::vector<std::string> NuclearReactionRows() {
  std::vector<std::string> out;
  const int n = NuclearReactionLines.allocated() ? std::min(RunParameters.NuclearReactionCount, NuclearReactionLines.size()) : 0;
  for (int i = 1; i <= n; ++i)
    if (!IsBlank(NuclearReactionLines(i))) out.push_back(Trimmed(NuclearReactionLines(i)));
  return out;
}

// Gives the gaps and ten numbers past the highest: with 1, 2 and 5 in use it offers 3, 4 and 6 to
// 15, with none in use 1 to 10. Rows whose number cannot be read are not counted as used.
std::vector<int> FreeNuclearReactionNumbers() {
  std::vector<int> used;
  for (const std::string& row : NuclearReactionRows()) {
    const std::size_t colon = row.find(':');
    if (colon == std::string::npos || colon < 2) continue;
    int ierr = 0;
    const int n = INTVALUE(COMPRESS(row.substr(2, colon - 2)), SIGN_POSITIVE, ierr);
    if (ierr == 0) used.push_back(n);
  }
  const int highest = used.empty() ? 0 : *std::max_element(used.begin(), used.end());
  std::vector<int> out;
  for (int k = 1; k <= highest + 10; ++k)
    if (std::find(used.begin(), used.end(), k) == used.end()) out.push_back(k);
  return out;
}

// The first matching line counts. FOUND, which may be null, tells a line with an empty value from
// no line at all, as both return an empty text.
std::string ActivityText(const std::string& isotope, bool* found) {
  const std::string name = COMPRESS(isotope);
  for (const std::string& line : Activities()) {
    const ActivityParts a = SplitActivity(line);
    if (a.ok && a.name == name) {
      if (found) *found = true;
      return a.value;
    }
  }
  if (found) *found = false;
  return std::string();
}

// An unknown isotope, or one without a column in the selection yet, has all four flags false. Type
// T stands at T - 1 in the result.
std::array<bool, 4> DoseRateFlags(const std::string& isotope) {
  std::array<bool, 4> out{};
  const int i = IsotopePosition(COMPRESS(isotope));
  if (i == 0 || !DoseRateSelection.allocated() || i > DoseRateSelection.ubound2()) return out;
  for (int t = 1; t <= 4; ++t) out[static_cast<std::size_t>(t - 1)] = DoseRateSelection(t, i) != 0;
  return out;
}

// ROW 0 adds a reaction, 1 and up replaces that row of NuclearReactionRows. Every refusal comes
// before the first store, so false means the case is as it was.
bool StoreNuclearReaction(int row, const NuclearReactionFields& f, bool edit, NuclearReactionNotes* notes) {
  if (RunActive) return false;
  std::vector<std::string> rows = NuclearReactionRows();
  if (row < 0 || row > static_cast<int>(rows.size())) return false;
  // An edited line keeps what the fields did not change, as written.
  NuclearReactionFields was;
  // A new row, or an old one that cannot be taken apart, has no earlier fields to compare with;
  // its line is then written whole.
  const bool loaded = row > 0 && LoadNuclearReaction(rows[static_cast<std::size_t>(row - 1)], was);
  NuclearReactionFields now = f;
  // Taken from the line itself, so that a bare decay key such as "DB=" is not lost when another
  // field is edited.
  if (loaded) now.decayKeyOnly = was.decayKeyOnly;
  std::string line = NuclearReactionLine(now, edit);
  if (loaded) line = KeptRewrite(rows[static_cast<std::size_t>(row - 1)], NuclearReactionLine(was, edit), line);
  if (line.size() > CaseLineLength) return false;
  const std::string mother = COMPRESS(f.mother), daughter = COMPRESS(f.daughter);
  // Asked before FollowReactions puts the new names in the list; afterwards both would count as
  // known. A daughter equal to the mother is not noted as a second new isotope.
  if (notes) {
    notes->newMother = IsotopePosition(mother) == 0;
    notes->newDaughter = IsotopePosition(daughter) == 0 && daughter != mother;
  }
  if (row == 0)
    rows.push_back(line);
  else
    rows[static_cast<std::size_t>(row - 1)] = line;
  StoreRows(rows);

  // The mother's activity: its line rewritten, the line of a renamed mother
  // no reaction names any more carried to the new name, or a new line.
  const std::string value = IsBlank(f.activity) ? std::string("0.0") : Field(f.activity);
  // The changes are made in this copy. The places lineOf finds point into it, so a line is
  // appended only once they are no longer needed.
  std::vector<std::string> activities = Activities();
  const auto lineOf = [&](const std::string& name) {
    return std::find_if(activities.begin(), activities.end(), [&](const std::string& l) {
      const ActivityParts a = SplitActivity(l);
      return a.ok && a.name == name;
    });
  };
  auto own = lineOf(mother);
  std::string ownName = mother;
  // When the only row naming A changes from A=B to C=B, the line of A becomes the line of C and
  // keeps its writing. ROWS already holds the edited line here, so A counts as named only if a
  // reaction still uses it; then A keeps its line and C gets a new one.
  if (own == activities.end() && loaded) {
    const std::string before = COMPRESS(was.mother);
    const bool named = std::any_of(rows.begin(), rows.end(),
                                   [&](const std::string& r) { return MotherOf(r) == before || DaughterOf(r) == before; });
    if (!named) {
      own = lineOf(before);
      ownName = before;
    }
  }
  const std::string activity = "ACTIVITY(" + mother + ")=" + value;
  if (own != activities.end())
    *own = KeptRewrite(*own, "ACTIVITY(" + ownName + ")=" + SplitActivity(*own).value, activity);
  else
    activities.push_back(activity);
  // Stored before FollowReactions, which reads the stored activities and drops those of isotopes
  // no longer used. Storing this copy afterwards would bring the dropped lines back.
  StoreActivities(activities);

  FollowReactions(rows, true, false);
  // Looked up only now, because FollowReactions has just rebuilt the names and the selection. If
  // mother and daughter are the same isotope, the daughter's flags are written last and stand.
  const int m = IsotopePosition(mother), d = IsotopePosition(daughter);
  for (int t = 1; t <= 4; ++t) {
    if (m > 0) DoseRateSelection(t, m) = f.motherDose[static_cast<std::size_t>(t - 1)] ? 1 : 0;
    if (d > 0) DoseRateSelection(t, d) = f.daughterDose[static_cast<std::size_t>(t - 1)] ? 1 : 0;
  }
  MarkCaseChanged();
  return true;
}

// POSITIONS count from 1 in NuclearReactionRows as it stands before the removal, so several rows
// can go in one call. Repeated or unknown positions change nothing. An isotope left only as a
// daughter loses its activity line but keeps its dose-rate flags.
bool RemoveNuclearReactions(const std::vector<int>& positions) {
  if (RunActive) return false;
  const std::vector<std::string> rows = NuclearReactionRows();
  std::vector<std::string> kept;
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i)
    if (std::find(positions.begin(), positions.end(), i) == positions.end())
      kept.push_back(rows[static_cast<std::size_t>(i - 1)]);
  StoreRows(kept);
  FollowReactions(kept, true, true);
  MarkCaseChanged();
  return true;
}

bool SetDecayPrint(bool on) {
  if (RunActive) return false;
  RunParameters.DECAYPRINT = on;
  MarkCaseChanged();
  return true;
}

// ---- Isotope primary yields ----

std::string YieldValueText(double g) {
  // Six decimals are used only when they read back to the same number. 0.1 gives "0.100000"; 1e-9
  // would give "0.000000", so it is written as "1E-09".
  const std::string fixed = Trimmed(LeftAdjust(Fmt("(F13.6)", {g})));
  double back = 0.0;
  if (ReadFortranReal(fixed, back) && back == g) return fixed;
  char buffer[64];
  // to_chars gives the shortest text that reads back exactly, which fits well within 64
  // characters. It writes no closing zero, so the text ends at r.ptr.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, g);
  std::string shortest(buffer, r.ptr);
  for (char& c : shortest)
    if (c == 'e') c = 'E';
  return shortest;
}

std::string YieldCell(const GValueRecord& rec) {
  // No yield shows as a dash, a number as its text, and a refreshable parameter as "<" and its
  // name. A place past the known parameters leaves the "<" alone.
  if (rec.Index < 0) return "    -";
  if (rec.Index == 0) return YieldValueText(rec.G);
  const bool known = RPNames.allocated() && rec.Index <= RPNames.ubound() && rec.Index <= RunParameters.RPCount;
  return "<" + (known ? Trimmed(RPNames(rec.Index)) : std::string());
}

namespace {

// The place in RadiationGLines of the line read for the yield of radiation
// type T and species SPECIES (the first: a second one was refused); 0 when
// none was read.
int ReadYieldLine(int t, const std::string& species) {
  // In "GA(H2O)=2.7" the letter stands at 1, the "(" at 2 and the name from 3 up to the ")=" at 6.
  // Asking that ")=" stand at 3 or later also makes sure that characters 1 and 2 exist.
  const int n = RadiationGLines.allocated() ? std::min(RadiationGCount, RadiationGLines.ubound()) : 0;
  for (int i = 1; i <= n; ++i) {
    const std::string body = COMPRESS(HEAD(RadiationGLines(i), 0, "!"));
    const std::size_t close = body.find(")=");
    if (close != std::string::npos && close >= 3 && body[2] == '(' && TypeOfLetter(body[1]) == t &&
        body.substr(3, close - 3) == species)
      return i;
  }
  return 0;
}

// LINE (a yield taken from a library) becomes the line read for the yield
// of type T and species S: it is written as it was taken, comment and all,
// while its value stays.
void KeepYieldLine(int t, int s, const std::string& line) {
  // A line already read for this yield is replaced in its place, so there stays one line for each
  // type and species.
  if (const int i = ReadYieldLine(t, Trimmed(SpeciesNames(s)))) {
    RadiationGLines(i) = line;
    return;
  }
  // Otherwise the array grows by one. The count goes up last, as the copying and the new line's
  // place both use the old one.
  Array1<std::string> grown(1, RadiationGCount + 1);
  for (int i = 1; i <= RadiationGCount && RadiationGLines.allocated() && i <= RadiationGLines.ubound(); ++i)
    grown(i) = RadiationGLines(i);
  grown(RadiationGCount + 1) = line;
  RadiationGLines = std::move(grown);
  ++RadiationGCount;
}

}  // namespace

// Builds the line from the table first, then prefers the line read if it still says the same. It
// expects T and S inside the table and a yield that is set.
std::string IsotopeYieldLine(int t, int s) {
  const GValueRecord& rec = IsotopeGTable(t, s);
  const std::string species = Trimmed(SpeciesNames(s));
  std::string line = std::string("G") + Letters[t - 1] + "(" + species + ")=";
  // A value is written so that it reads back exactly.
  if (rec.Index == 0) line += YieldValueText(rec.G);
  else if (RPNames.allocated() && rec.Index <= RPNames.ubound()) line += "<" + Trimmed(RPNames(rec.Index));
  // The line read for this yield.
  if (const int i = ReadYieldLine(t, species)) {
    const std::string& read = RadiationGLines(i);
    const std::string body = COMPRESS(HEAD(read, 0, "!"));
    // The value read still held: the line as the case holds it.
    const std::string value = body.substr(body.find(")=") + 2);
    if (rec.Index == 0 && !value.empty() && value[0] != '<') {
      int ierr = 0;
      const double g = DECIMAL(value, SIGN_ANY, ierr);
      // Compared as numbers, not as text: a line read with "2.70" is given back as written while
      // the table holds 2.7.
      if (ierr == 0 && g == rec.G) return Trimmed(read);
    } else if (rec.Index > 0 && line.substr(line.find(")=") + 2) == value) {
      // A parameter is compared by the name it has now, so the line read stays only while it names
      // the same one.
      return Trimmed(read);
    }
    // The value has changed, but the comment goes along: "GA(X)=1.0  !note" with the new value 2
    // becomes "GA(X)=2.000000  !note".
    const std::size_t bang = read.find('!');
    if (bang == std::string::npos) return line;
    // The blanks before the comment as written.
    const std::size_t end = read.find_last_not_of(" \t", bang == 0 ? 0 : bang - 1);
    return line + read.substr(end == std::string::npos ? bang : end + 1);
  }
  return line;
}

// Searches only the chemical species, which come first in SpeciesNames; a name found solely among
// the exchange equations' species behind them gives 0.
int ChemicalSpecies(const std::string& name) {
  const std::string n = Field(name);
  if (n.empty() || !SpeciesNames.allocated()) return 0;
  const int ns = std::min(RunParameters.ChemicalSpeciesCount, SpeciesNames.ubound());
  for (int s = 1; s <= ns; ++s)
    if (Trimmed(SpeciesNames(s)) == n) return s;
  return 0;
}

// More than a lookup: a name used by an enabled reaction but not yet listed is inserted, which
// moves up the species behind it. Species numbers past the chemical ones, taken before such a
// call, may then be off by one. An unknown name gives 0 and changes nothing.
int YieldSpecies(const std::string& name) {
  if (const int s = ChemicalSpecies(name)) return s;
  const std::string n = Field(name);
  if (n.empty() || RunActive) return 0;
  // A species of a reaction put in since the last read: the enabled
  // reactions as they stand name it.
  bool named = false;
  std::vector<std::string> left, right;
  for (int r = 1; r <= ReactionCount && r <= ReactionList.size() && !named; ++r) {
    const std::string& line = ReactionList(r);
    // A reaction line starting with "!" is switched off, and its species do not count as named.
    if (line.empty() || line[0] == '!' || !ReactionSides(line, left, right)) continue;
    for (const auto* side : {&left, &right})
      named = named || std::find(side->begin(), side->end(), n) != side->end();
  }
  if (!named) return 0;
  // It joins the chemical species, before the species of the exchange
  // equations, as the next read places it.
  auto& p = RunParameters;
  EnsureYieldTable();
  const int at = std::max(p.ChemicalSpeciesCount, 0) + 1;
  const int count = std::max(p.SpeciesCount, at - 1);
  if (!SpeciesNames.allocated() || count + 1 > SpeciesNames.ubound()) R_RNA(count + 1);
  // With 3 chemical species of 5 in all, the new one takes place 4: name 5 goes to 6, then 4 to 5.
  // Going upward instead would copy the name at 4 over all those behind it.
  for (int s = count; s >= at; --s) SpeciesNames(s + 1) = SpeciesNames(s);
  SpeciesNames(at) = n;
  p.ChemicalSpeciesCount = at;
  p.SpeciesCount = count + 1;
  p.UnknownCount = p.SpeciesCount + (p.ReactionHeatsGiven ? 1 : 0);
  // The table needs its extra column before the yields can move up into it.
  EnsureYieldTable();
  // The yields of the exchange equations' species move up with them.
  for (int t = 1; t <= 4; ++t) {
    for (int s = std::min(count, IsotopeGTable.ubound2() - 1); s >= at; --s) IsotopeGTable(t, s + 1) = IsotopeGTable(t, s);
    // Cleared because the place still holds the yield of the species that has just moved up.
    IsotopeGTable(t, at) = GValueRecord{-1, 0.0};
  }
  return at;
}

// The place found, counted from 1, is what a yield record keeps as its Index; 0 cannot serve as
// one, as there it means a plain number.
int RefreshableParameter(const std::string& name) {
  const std::string n = Field(name);
  if (n.empty() || !RPNames.allocated()) return 0;
  const int nr = std::min(RunParameters.RPCount, RPNames.ubound());
  for (int k = 1; k <= nr; ++k)
    if (Trimmed(RPNames(k)) == n) return k;
  return 0;
}

int YieldSpeciesCount() {
  return std::max({RunParameters.ChemicalSpeciesCount, RunParameters.SpeciesCount, 0});
}

// Answers a type or species outside the table with the record for no yield, so callers need no
// range check of their own.
GValueRecord IsotopeYield(int t, int s) {
  EnsureYieldTable();
  if (t < 1 || t > 4 || s < 1 || s > IsotopeGTable.ubound2()) return GValueRecord{-1, 0.0};
  return IsotopeGTable(t, s);
}

// False means either refused or nothing different, so it cannot serve as an error sign. The case
// is not marked as changed here; that is left to the caller.
bool SetIsotopeYield(int t, int s, const GValueRecord& rec) {
  if (RunActive) return false;
  EnsureYieldTable();
  if (t < 1 || t > 4 || s < 1 || s > IsotopeGTable.ubound2()) return false;
  GValueRecord& old = IsotopeGTable(t, s);
  const bool changed = old.Index != rec.Index || (rec.Index == 0 && old.G != rec.G);
  old.Index = rec.Index;
  // The number is replaced only by another number. A yield set to a parameter or to none keeps its
  // last G beside the Index.
  if (rec.Index == 0) old.G = rec.G;
  return changed;
}

// Takes away the yields of all four radiation types for each named species. Only the Index is
// reset, and names not found are passed over.
bool RemoveIsotopeYields(const std::vector<std::string>& names) {
  if (RunActive) return false;
  EnsureYieldTable();
  const int ns = std::min(YieldSpeciesCount(), SpeciesNames.allocated() ? SpeciesNames.ubound() : 0);
  for (const std::string& name : names)
    for (int s = 1; s <= ns && s <= IsotopeGTable.ubound2(); ++s)
      if (Trimmed(SpeciesNames(s)) == Field(name))
        for (int t = 1; t <= 4; ++t) IsotopeGTable(t, s).Index = -1;
  MarkCaseChanged();
  return true;
}

// ---- Isotope library files ----

IsotopeLibraryBlock ScanIsotopeLibrary(const std::vector<std::string>& lines) {
  IsotopeLibraryBlock block;
  std::size_t i = 0;
  for (; i < lines.size(); ++i)
    if (CEQUAL(COMPRESS(lines[i]), "$ISOTOPE")) break;
  // Without a "$ISOTOPE" line FOUND stays false. With one it is true even if the block holds no
  // items.
  if (i == lines.size()) return block;
  block.found = true;
  for (++i; i < lines.size(); ++i) {
    const std::string key = HEAD(COMPRESS(lines[i]), 0, "!");
    // The next line starting with "$" opens another block and ends this one; so does the end of
    // the file.
    if (CEQUAL(key, "$")) break;
    // Each line as the reader takes it from a case, its comment kept: an
    // item squeezed before its comment, a set command as written.
    if (CEQUAL(key, "NR")) block.reactions.push_back(ItemLineAsRead(lines[i]));
    else if (CEQUAL(key, "DOSERATE")) block.doseRates.push_back(casetext::Shown(lines[i]));
    else if (CEQUAL(key, "G")) block.yields.push_back(ItemLineAsRead(lines[i]));
  }
  return block;
}

// Puts a library's reactions in place of all those of the case. Lines with wrong separators are
// logged and counted as errors but stored with the rest, so they stay visible in the case.
bool ReplaceNuclearReactions(const std::vector<std::string>& reactions, const std::vector<std::string>& doseRates) {
  if (RunActive) return false;
  for (const std::string& line : reactions) {
    std::size_t p1, p2, p3;
    if (Parts(line, p1, p2, p3)) continue;
    LogLine("Syntax error in Nuclear reaction: ");
    LogLine(Trimmed(line));
    ++InputErrorCount;
  }
  StoreRows(reactions);
  // No flags are carried over: the dose rates come from DOSERATES alone. The isotope list must
  // stand before those names are looked up below.
  FollowReactions(reactions, false, false);

  // Places 4 to 7 hold the dose-rate lines of types 1 to 4, hence the 3 + t below.
  for (int t = 4; t <= 7; ++t) DoseRateTexts[static_cast<std::size_t>(t)].clear();
  for (const std::string& item : doseRates) {
    const std::string command = COMPRESS(item.substr(0, item.find('!')));
    // "DOSERATE" has 8 characters, so the type's letter is at 8. Of two lines for one type the
    // later stands.
    const int t = command.size() > 8 ? TypeOfLetter(command[8]) : 0;
    if (t == 0) {
      Finding("ISOTOPE ERROR: DOSERATE RADIATION TYPE:", item);
      continue;
    }
    DoseRateTexts[static_cast<std::size_t>(3 + t)] = item;
  }
  const int ni = RunParameters.IsotopeCount;
  for (int t = 1; t <= 4; ++t) {
    const std::string& entry = DoseRateTexts[static_cast<std::size_t>(3 + t)];
    if (IsBlank(entry)) continue;
    const std::string command = COMPRESS(entry.substr(0, entry.find('!')));
    // One place more than there are commas: two commas part three names.
    Array1<std::string> names(1, NCHAR(command, ',') + 1);
    // ErrorText is put back after SPECLIST, so a message it may leave there does not replace an
    // earlier one.
    const std::string before = ErrorText;
    SPECLIST(command, names);
    ErrorText = before;
    bool undefined = false;
    for (int k = 1; k <= names.size(); ++k) {
      const std::string name = Trimmed(names(k));
      if (name.empty()) continue;
      const int i = IsotopePosition(name);
      if (i > 0 && i <= ni)
        DoseRateSelection(t, i) = 1;
      else
        undefined = true;
    }
    // Counted once for a line, however many of its names are unknown; its known isotopes have been
    // selected all the same.
    if (undefined) {
      LogLine("Undefined Isotope in line: " + Trimmed(entry));
      ++InputErrorCount;
    }
  }
  MarkCaseChanged();
  return true;
}

// Each item stands for itself: a faulty one is reported and skipped, and the others are still
// taken. The result tells whether a yield in the table changed, not whether all items were good.
bool TakeIsotopeYieldItems(const std::vector<std::string>& items) {
  if (RunActive) return false;
  bool changed = false;
  for (const std::string& item : items) {
    const int t = item.size() > 1 ? TypeOfLetter(item[1]) : 0;
    if (t == 0) {
      Finding("ISOTOPE ERROR: IMPROPER COMMAND:", item);
      continue;
    }
    const std::size_t q = item.find(")=");
    if (q == std::string::npos) {
      Finding("ISOTOPE ERROR: )= EXPECTED IN:", item);
      continue;
    }
    // The name runs from 3 to the ")=", so a place of 3 would mean an empty name. YieldSpecies may
    // add the species to the list here.
    const int s = q > 3 ? YieldSpecies(item.substr(3, q - 3)) : 0;
    if (s == 0) {
      Finding("ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:", item);
      continue;
    }
    // The value stops at a comment; the line taken keeps it.
    const std::string value = Field(HEAD(item.substr(q + 2), 0, "!"));
    if (!value.empty() && value[0] == '<') {
      const int j = RefreshableParameter(value.substr(1));
      if (j == 0) {
        Finding("ISOTOPE ERROR: G-VALUE SET EQUAL TO UNKNOWN RP:", item);
        continue;
      }
      // The call stands before the "||" so that it runs for each item; behind it, it would be
      // skipped once CHANGED is true. The old G is passed along in the record.
      changed = SetIsotopeYield(t, s, GValueRecord{j, IsotopeYield(t, s).G}) || changed;
      KeepYieldLine(t, s, item);
      continue;
    }
    int ierr = 0;
    const double g = DECIMAL(value, SIGN_ANY, ierr);
    // An empty value is refused by its own test, whatever DECIMAL makes of it.
    if (ierr != 0 || value.empty()) {
      Finding("ISOTOPE ERROR: INVALID NUMBER:", item);
      continue;
    }
    changed = SetIsotopeYield(t, s, GValueRecord{0, g}) || changed;
    // Kept even when the number is the same, so the case takes over the library's writing and
    // comment.
    KeepYieldLine(t, s, item);
  }
  return changed;
}

}  // namespace solvarion
