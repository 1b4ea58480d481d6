// The isotope block: nuclear reactions (mother decays into daughter with a
// partial decay constant and dose rates per radiation type), start
// activities, isotope primary yields of species, the decay print and the
// dose-rate selections for the report. Radiation types are 1..4 = A, B, G, N
// in every table with a type dimension.
#pragma once
#include <string>
#include <string_view>

#include "engine/base/arrays.h"
#include "engine/input/block_readers.h"

namespace solvarion {

// Letters of the radiation types 1..4.
constexpr char RadiationTypeLetters[] = "ABGN";

// ---- Isotope lists and tables (released by ReleaseIsotopeData) ----
// Counts: RunParameters.NuclearReactionCount (NR lines), IsotopeCount,
// ActivityLineCount / ActivityCount, IsotopeGCount (numeric yield lines).
// The reader sets the pre-scan counts to the numbers of lines it stored, so
// every count below is the number of filled entries.
extern Array1<std::string> IsotopeNames;          // 1..IsotopeCount, first appearance
extern Array1<std::string> NuclearReactionLines;  // 1..NuclearReactionCount, prepared NR lines
extern Array2<int> NuclearReactionIsotopes;       // (1 mother / 2 daughter, reaction)
extern Array1<double> PartialDecayConstants;      // K per reaction
extern Array2<double> NuclearReactionDoseRates;   // (type 1..4, reaction): DA DB DG DN
extern Array2<double> IsotopeDoseRates;           // (type 1..4, isotope): sum over its decays
extern Array1<std::string> ActivityLines;         // 1..ActivityCount used
extern Array1<double> InitialActivities;          // per isotope, 0 = none
// (type 1..4, species 1..SpeciesCount at read time). Index -1 = no yield,
// 0 = G holds the yield, k > 0 = refreshable parameter k.
extern Array2<GValueRecord> IsotopeGTable;
extern Array1<std::string> IsotopeGNames;         // 1..IsotopeGCount, e.g. "GA(OH)"
extern Array1<GValueRecord> IsotopeGValues;       // 1..IsotopeGCount
// (type 1..4, isotope): non-zero = that dose rate is selected for the report.
extern Array2<char> DoseRateSelection;

// Reads the isotope block (INPUT channel) and, when it has nuclear
// reactions, completes the decay data (STOREACT, ISOSETUP, ISOGRAPH).
void DATAISOT();
// Counts NR, ACTIVITY( and numeric yield lines (adds to the counts) and
// rewinds the INPUT channel.
void PRESCANN();
// Those counts of one file.
struct IsotopeLineCounts {
  int activities = 0, yields = 0, nuclearReactions = 0;
};
// Counts RAW (a line as read: cut, no CR) into COUNTS as PRESCANN does: a
// line outside the identification block that is no title.
void CountIsotopeLine(std::string_view raw, IsotopeLineCounts& counts);
// The counts of the whole file open on INPUT, its opening SERIAL, found by
// another pass over it (the pre-scan's): PRESCANN takes them instead of a
// pass of its own.
void NoteIsotopeLineCounts(unsigned long serial, const IsotopeLineCounts& counts);
// Resizes IsotopeNames to N entries keeping the first min(old, N).
void R_INA(int N);
// ActivityLines -> InitialActivities, with their checks.
void STOREACT();

// Releases every list above (part of CLEANUP).
void ReleaseIsotopeData();

}  // namespace solvarion
