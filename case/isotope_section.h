// The isotope section of the case edited as a whole: nuclear reaction lines
// with the activities, isotope names and dose-rate selection that follow
// them, the isotope primary yields table, and what the isotope librarians
// take from a library file. Every change marks the case changed and
// refreshes the pages; nothing here knows a widget.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/block_readers.h"  // GValueRecord

namespace solvarion {

// ---- Nuclear reactions ----
// The fields of the Isotopes Editor, as typed.
struct NuclearReactionFields {
  std::string number, mother, daughter, k, activity, comment;
  std::array<std::string, 4> decay;  // DA DB DG DN
  std::array<bool, 4> motherDose{}, daughterDose{};
  // A decay key written without a value ("DA=", read as 0): the line keeps
  // it while its field stays blank.
  std::array<bool, 4> decayKeyOnly{};
};
// "NR" + n + ":" + mother + "=" + daughter + ";K=" + k (";k=" when EDIT),
// then "," + "D" + letter + "=" + value for every decay field given (or
// a key kept without its value) and "!"
// + comment; every part trimmed. The line is never cut: a line longer than
// a case line is refused by the store.
std::string NuclearReactionLine(const NuclearReactionFields& f, bool edit);
// Loads stored LINE into F (number, names, k, decay values, comment), the
// specifier read as the run reads it (its keys in any order). Returns false
// where the line lacks its parts ("NR..:", "=", ";") or the run refuses its
// specifier; the fields found before stay filled.
bool LoadNuclearReaction(const std::string& line, NuclearReactionFields& f);
// The mother and daughter of a stored line (blanks squeezed out; blank when
// the line does not have ":" before "=" before ";").
std::string MotherOf(const std::string& line);
std::string DaughterOf(const std::string& line);
// The page rows: the non-blank nuclear reaction lines in list order.
std::vector<std::string> NuclearReactionRows();
// Numbers no nuclear reaction carries yet, ascending: every free number up
// to ten beyond the highest in use.
std::vector<int> FreeNuclearReactionNumbers();
// The value of ISOTOPE's ACTIVITY line (blanks squeezed, without comment);
// FOUND tells whether there is one.
std::string ActivityText(const std::string& isotope, bool* found = nullptr);
// The dose-rate selection of ISOTOPE (A, B, G, N).
std::array<bool, 4> DoseRateFlags(const std::string& isotope);

struct NuclearReactionNotes {
  bool newMother = false, newDaughter = false;
};
// Stores F as page row ROW (0: a new last row): the line, the mother's
// activity ("0.0" when blank; its line keeps what did not change, its
// comment too, and follows a renamed mother), the isotope names and the dose-rate flags of
// mother and daughter. The isotope names, their dose-rate flags and the
// activities then follow the reactions: a name no reaction uses any more
// goes, with its flags and activity, since the simulation refuses them.
// False (nothing changed) during a run or for a line too long for the case.
bool StoreNuclearReaction(int row, const NuclearReactionFields& f, bool edit, NuclearReactionNotes* notes = nullptr);
// Removes page rows ROWS and every activity whose isotope is no longer the
// mother of a reaction; names and flags follow as above.
bool RemoveNuclearReactions(const std::vector<int>& rows);
bool SetDecayPrint(bool on);

// ---- Isotope primary yields ----
// A yield value as text that reads back to the same number: "(F13.6)" when
// that is exact (2.7 -> "2.700000"), else the shortest exact form ("1E-07").
std::string YieldValueText(double g);
// A cell of the page's yield list: "    -", the value, or "<" + the
// parameter's whole name.
std::string YieldCell(const GValueRecord& rec);
// The case line of the yield of radiation type T (1..4) and chemical
// species S (a record that holds one): "G" + letter + "(" + species + ")="
// + the value (YieldValueText) or "<" + the parameter's name, then the
// comment of the line read for that yield, when it had one, with the
// blanks before it as written.
std::string IsotopeYieldLine(int t, int s);
// The chemical species' position in SpeciesNames (0 when none) and the
// refreshable parameter's position in RPNames (0 when none).
int ChemicalSpecies(const std::string& name);
int RefreshableParameter(const std::string& name);
// The position of NAME for a yield: ChemicalSpecies, or, for a species an
// enabled reaction names that was put in since the last read, its new place
// among the chemical species (0: no reaction names it).
int YieldSpecies(const std::string& name);
// The species a yield may be given for, numbered from 1: the reactions'
// and then the exchange equations' (the run gives both their yields).
int YieldSpeciesCount();
// The record of radiation type T (1..4) and chemical species S; the table is
// grown to the species of the case first.
GValueRecord IsotopeYield(int t, int s);
// Sets one record; true when its kind or value changed. Marks nothing: the
// caller marks the case changed once after its changes.
bool SetIsotopeYield(int t, int s, const GValueRecord& rec);
// Every yield of the species named NAMES removed.
bool RemoveIsotopeYields(const std::vector<std::string>& names);

// ---- Isotope library files ----
// The items of the isotope block of a library file, from the line after the
// first title that begins with "$ISOTOPE" (any case) to the next "$" line or
// the end: each line as the reader takes it from a case, its comment kept
// (ItemLineAsRead; a DOSERATE command as written).
struct IsotopeLibraryBlock {
  bool found = false;
  std::vector<std::string> reactions;  // "NR..."
  std::vector<std::string> doseRates;  // "DOSERATE..."
  std::vector<std::string> yields;     // "G..."
};
IsotopeLibraryBlock ScanIsotopeLibrary(const std::vector<std::string>& lines);
// Replace all: the nuclear reactions become REACTIONS and the dose-rate
// selection DOSERATES. A malformed reaction line is kept and logged, a
// DOSERATE item of no radiation type A, B, G or N and an isotope no reaction
// names are logged and skipped; each finding counts in InputErrorCount.
// The activities of isotopes no reaction names any more go.
bool ReplaceNuclearReactions(const std::vector<std::string>& reactions, const std::vector<std::string>& doseRates);
// The reader of yield lines ("G" letter "(" species ")=" value): each item
// sets its record; a bad item is logged (message and " - in line: " + item),
// counted in InputErrorCount and leaves the record as it was. Returns
// whether a record changed.
bool TakeIsotopeYieldItems(const std::vector<std::string>& items);

}  // namespace solvarion
