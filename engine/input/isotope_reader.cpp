// Reader of the isotope block ("NR", "ACTIVITY(", "G<t>(", "DECAYPRINT",
// "DOSERATE<t>(") and the start activities.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"

#include <cmath>
#include "engine/input/isotopes.h"
#include "engine/input/species_names.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

// The amounts of atoms the activities give (activity / decay constant) must
// be numbers: an activity such as 1E308 of a long-lived isotope overflows,
// and every table and dose rate after it would read NaN.
void CheckDecayTermsFinite() {
  if (!IsotopeDecayTerms.allocated()) return;
  for (int i = IsotopeDecayTerms.lbound(); i <= IsotopeDecayTerms.ubound(); ++i) {
    const DecayTermList& L = IsotopeDecayTerms(i);
    // The first coefficient that is infinite or NaN sets the error and ends the check, so one
    // isotope is named even if several overflow.
    for (int k = 1; k <= L.termCount; ++k)
      for (int p = 1; p <= L.topPower(k); ++p) {
        if (std::isfinite(L.coef(k, p))) continue;
        const std::string name = IsotopeNames.allocated() && i <= IsotopeNames.ubound() ? Trim(IsotopeNames(i)) : "";
        SetError("ISOTOPE ERROR: THE ACTIVITIES GIVE NO FINITE AMOUNT OF " + name);
        return;
      }
  }
}

}  // namespace


Array1<std::string> IsotopeNames;
Array1<std::string> NuclearReactionLines;
Array2<int> NuclearReactionIsotopes;
Array1<double> PartialDecayConstants;
Array2<double> NuclearReactionDoseRates;
Array2<double> IsotopeDoseRates;
Array1<std::string> ActivityLines;
Array1<double> InitialActivities;
Array2<GValueRecord> IsotopeGTable;
Array1<std::string> IsotopeGNames;
Array1<GValueRecord> IsotopeGValues;
Array2<char> DoseRateSelection;

namespace {

// Radiation type 1..4 of a letter (either case), 0 for any other character.
int RadiationType(char c) {
  // The result is the first index of the tables by radiation type; callers must refuse 0 before
  // they use it, as those tables start at 1.
  switch (c) {
    case 'A': case 'a': return 1;
    case 'B': case 'b': return 2;
    case 'G': case 'g': return 3;
    case 'N': case 'n': return 4;
    default: return 0;
  }
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The empty name is refused too, and ReadNuclearReactions relies on it: it passes an empty name
// when the delimiter after the isotope is missing.
bool ValidIsotopeName(const std::string& name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return IsLetter(c) || IsDigit(c); });
}

// The comparison is exact, case included. The search is bounded by IsotopeCount and not by the
// size of the list, which may have spare entries while the reactions are being read.
int FindIsotope(const std::string& name) {
  for (int i = 1; i <= RunParameters.IsotopeCount; ++i)
    if (IsotopeNames(i) == name) return i;
  return 0;
}

// The table's names are trimmed for the comparison but the name sought is not. The smaller of the
// count and the table's upper bound keeps the search inside the table.
int FindRP(const std::string& name) {
  if (name.empty() || !RPNames.allocated()) return 0;
  const int n = std::min(RunParameters.RPCount, RPNames.ubound());
  for (int k = 1; k <= n; ++k)
    if (Trim(RPNames(k)) == name) return k;
  return 0;
}

int SpeciesDimension() { return std::max(RunParameters.SpeciesCount, 0); }

// The ident number between "NR" and ":"; ierr as INTVALUE.
int NRIdent(const std::string& line, int& ierr) {
  // Called for lines already stored, which have passed the check for a colon. For "NR12:" the
  // colon is at 4, so the two characters from position 2 on, "12", are converted.
  const std::size_t colon = line.find(':');
  return INTVALUE(line.substr(2, colon - 2), 1, ierr);
}

// First pass: the nuclear reactions. False on an error (already set).
bool ReadNuclearReactions(int& stored, int& capacity) {
  std::string line;
  while (blocks::NextBlockLine(line)) {
    if (!CEQUAL(line, "NR")) continue;
    const std::size_t colon = line.find(':', 2);
    if (colon == std::string::npos) { SetError("MISSING : IN NR....:", line, 0); return false; }
    int ierr = 0;
    const int ident = INTVALUE(line.substr(2, colon - 2), 1, ierr);
    if (ierr != 0) { SetError("BAD OR MISSING IDENT-NO. IN NR....:", line, 0); return false; }
    // Idents are compared as numbers, not as text. The current line is stored only after this
    // loop, so it can't be taken for its own duplicate.
    for (int k = 1; k <= stored; ++k) {
      int e = 0;
      if (NRIdent(NuclearReactionLines(k), e) == ident && e == 0) {
        SetError("DUPLICATE IDENT-NO. IN NR....:", line, 0);
        return false;
      }
    }
    if (stored >= NuclearReactionLines.size()) {
      // More reactions than the lists were made for: never written past.
      SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 0);
      return false;
    }
    const int j = ++stored;
    NuclearReactionLines(j) = line;
    std::string work = line.substr(colon + 1);

    // Row 1 is the mother, row 2 the daughter, and WORK is cut down from the left. From
    // "A1=B2;rest", the first turn takes "A1" and leaves "B2;rest", the second takes "B2" and
    // leaves "rest" for ISOPAR.
    for (int row = 1; row <= 2; ++row) {
      const char delimiter = row == 1 ? '=' : ';';
      const std::size_t at = work.find(delimiter);
      const std::string name = at == std::string::npos ? std::string() : work.substr(0, at);
      if (!ValidIsotopeName(name)) { SetError("INVALID ISOTOPE NAME:", work, 0); return false; }
      int index = FindIsotope(name);
      // A name seen for the first time gets the next number, whether mother or daughter, so an
      // isotope in the middle of a chain keeps one number in all its reactions.
      if (index == 0) {
        index = ++RunParameters.IsotopeCount;
        // Room grows by doubling, 0 to 1, 2, 4, 8 and so on, so the list is not resized for each
        // new isotope. DATAISOT cuts off the spare entries afterwards.
        if (index > capacity) {
          capacity = std::max(2 * capacity, 1);
          R_INA(capacity);
        }
        IsotopeNames(index) = name;
      }
      NuclearReactionIsotopes(row, j) = index;
      work = work.substr(at + 1);
    }

    double k = 0.0;
    std::array<double, 4> w{};
    // What is left after the ";" holds the decay constant and the dose rates. ISOPAR reports a
    // fault through the error state, so that is tested before anything is stored. W counts from 0,
    // the table's types from 1.
    ISOPAR(work, k, w);
    if (ErrorSet()) return false;
    PartialDecayConstants(j) = k;
    for (int t = 1; t <= 4; ++t) NuclearReactionDoseRates(t, j) = w[static_cast<std::size_t>(t - 1)];
  }
  return true;
}

// Second pass: activities, yields, decay print, dose-rate selections.
bool ReadOtherLines(int& yields) {
  std::string line;
  while (blocks::NextBlockLine(line)) {
    // The first pass has dealt with these. It had to come first because a DOSERATE line may name
    // an isotope whose reaction stands further down in the block.
    if (CEQUAL(line, "NR")) continue;
    const std::size_t closeEq = line.find(")=");

    if (CEQUAL(line, "ACTIVITY(")) {
      if (closeEq == std::string::npos) { SetError("ISOTOPE ERROR: )= EXPECTED IN:", line, 0); return false; }
      // The key is the text before the "=", so "ACTIVITY(A1)=5" and "ACTIVITY(A1)=7" count as a
      // repeat although their values differ.
      const std::string key = line.substr(0, line.find('='));
      for (int k = 1; k <= RunParameters.ActivityCount; ++k) {
        if (ActivityLines(k).substr(0, ActivityLines(k).find('=')) == key) {
          SetError("ISOTOPE ERROR: REPEATED INPUT:", line, 0);
          return false;
        }
      }
      if (RunParameters.ActivityCount >= ActivityLines.size()) {
        SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 0);
        return false;
      }
      // Only the text is kept here. The isotope name and the number are checked in STOREACT, once
      // the dose rates per isotope have been summed.
      ActivityLines(++RunParameters.ActivityCount) = line;
      continue;
    }

    if (CEQUAL(line, "G")) {
      const int type = line.size() > 1 ? RadiationType(line[1]) : 0;
      if (type == 0) { SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 2); return false; }
      // The species name must be in parentheses right after the type letter.
      if (line.size() < 3 || line[2] != '(') { SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 3); return false; }
      if (closeEq == std::string::npos || closeEq < 3) {
        SetError("ISOTOPE ERROR: )= EXPECTED IN:", line, 4);
        return false;
      }
      // In "GA(OH)=2.5" the ")" is at position 5, so the species is the 2 characters from position
      // 3 on, "OH". The value starts at position 7, which is column 8 in the error messages, as
      // they count from 1.
      const std::string species = line.substr(3, closeEq - 3);
      int s = 0;
      if (SpeciesNames.allocated())
        for (int i = 1; i <= std::min(SpeciesDimension(), SpeciesNames.ubound()); ++i)
          if (SpeciesNames(i) == species) { s = i; break; }
      // The second test keeps the index inside the yield table, which was sized by the species
      // count when DATAISOT began.
      if (s == 0 || s > IsotopeGTable.ubound2()) {
        SetError("ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:", line, 4);
        return false;
      }
      const int column = static_cast<int>(closeEq) + 3;
      GValueRecord& record = IsotopeGTable(type, s);
      // DATAISOT fills the table with -1, so an index of 0 or more means this type and species
      // already have a yield, be it a number or a parameter.
      if (record.Index >= 0) { SetError("ISOTOPE ERROR: REPEATED INPUT:", line, column); return false; }
      const std::string value = line.substr(closeEq + 2);
      if (!value.empty() && value[0] == '<') {
        const int rp = FindRP(value.substr(1));
        if (rp == 0) { SetError("ISOTOPE ERROR: G-VALUE EQUAL TO UNKNOWN RP:", line, column); return false; }
        // A yield tied to a parameter stores only the parameter's number, which is above 0. It
        // takes no entry in IsotopeGNames and IsotopeGValues, and CountIsotopeLine accordingly
        // leaves out lines with "<".
        record.Index = rp;
        continue;
      }
      int ierr = 0;
      const double g = DECIMAL(value, 3, ierr);
      if (ierr != 0) { SetError("ISOTOPE ERROR: INVALID NUMBER:", line, column); return false; }
      if (yields >= IsotopeGNames.size() || yields >= IsotopeGValues.size()) {
        SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 0);
        return false;
      }
      // Index 0 marks a plain number. The record goes into the table by type and species and, as a
      // copy, into the list of numeric yields under its name, such as "GA(OH)".
      record.Index = 0;
      record.G = g;
      ++yields;
      IsotopeGNames(yields) = line.substr(0, closeEq + 1);
      IsotopeGValues(yields) = record;
      continue;
    }

    if (CEQUAL(line, "DECAYPRINT")) {
      // DATAISOT clears the flag before reading, so finding it set means a second DECAYPRINT line
      // in the same block.
      if (RunParameters.DECAYPRINT) { SetError("ISOTOPE ERROR: REPEATED INPUT:", line, 0); return false; }
      RunParameters.DECAYPRINT = true;
      continue;
    }

    if (CEQUAL(line, "DOSERATE")) {
      // "DOSERATE" fills positions 0 to 7, so the type letter is at position 8.
      const int type = line.size() > 8 ? RadiationType(line[8]) : 0;
      if (type == 0) {
        SetError("ISOTOPE ERROR: DOSERATE RADIATION TYPE:", line, 9);
        return false;
      }
      const int items = NCHAR(line, ',') + 1;
      // A list longer than the number of isotopes must hold an unknown or a repeated name, so it
      // is refused before the work arrays are made. With no isotopes every DOSERATE line ends
      // here.
      if (items > RunParameters.IsotopeCount) { SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 9); return false; }
      Array1<std::string> names(1, items);
      Array1<int> positions(1, items);
      SPECLIST(line, names, positions);
      if (ErrorSet()) { SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 9); return false; }
      for (int k = 1; k <= items; ++k) {
        const int column = 10 + positions(k);
        const int iso = FindIsotope(Trim(names(k)));
        if (iso == 0) { SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, column); return false; }
        // This catches an isotope named twice in one line as well as one selected by an earlier
        // line of the same type.
        if (DoseRateSelection(type, iso)) { SetError("DUPLICATE SELECTED DOSE RATE:", line, column); return false; }
        DoseRateSelection(type, iso) = 1;
      }
      continue;
    }

    SetError("ISOTOPE ERROR: IMPROPER COMMAND:", line, 0);
    return false;
  }
  return true;
}

}  // namespace

void R_INA(int N) {
  // The first call makes an empty list that starts at index 1; the resize below then changes only
  // its length, and a negative N counts as 0.
  if (!IsotopeNames.allocated()) IsotopeNames.allocate(1, 0);
  IsotopeNames.vec().resize(static_cast<std::size_t>(std::max(N, 0)));
}

namespace {
// The counts a pass over the file of one opening of INPUT found.
struct NotedCounts {
  // 0 means that nothing has been noted, and PRESCANN then makes its own pass.
  unsigned long serial = 0;
  IsotopeLineCounts counts;
};
NotedCounts Noted;
}  // namespace

void CountIsotopeLine(std::string_view raw, IsotopeLineCounts& counts) {
  // Only a line of "ACTIVITY(", "G?(" or "NR" counts: a line that starts
  // otherwise (a reaction, say) is passed without squeezing.
  if (const char c = blocks::FirstShown(raw); std::string_view("AaGgNn").find(c) == std::string_view::npos) return;
  // The keys are at most 9 characters long: the squeezed line's first 9
  // decide (the whole line only for a yield line, which must hold no "<").
  std::string line = COMPRESS_HEAD(raw, 9);
  if (CEQUAL(line, "ACTIVITY(")) ++counts.activities;
  line = HEAD(line, 0, "!");
  // The short tests on the squeezed head come first, so the whole line is squeezed only for one
  // that starts like a yield.
  if (line.size() >= 3 && (line[0] == 'G' || line[0] == 'g') && RadiationType(line[1]) != 0 && line[2] == '(' &&
      HEAD(COMPRESS(raw), 0, "!").find('<') == std::string::npos)
    ++counts.yields;
  if (CEQUAL(line, "NR") && !CEQUAL(line, "NRR")) ++counts.nuclearReactions;
}

void NoteIsotopeLineCounts(unsigned long serial, const IsotopeLineCounts& counts) { Noted = {serial, counts}; }

void PRESCANN() {
  IsotopeLineCounts counts;
  // Noted counts hold only for the opening of INPUT they were found in. After the channel is
  // opened anew the serial differs, and the file is counted again.
  if (Noted.serial != 0 && CH(INPUT).isOpen() && Noted.serial == CH(INPUT).openSerial()) {
    counts = Noted.counts;
  } else {
    std::string raw;
    bool skipping = false;
    while (blocks::ReadInputLine(raw)) {
      if (blocks::FirstShown(raw) != '$') {
        if (!skipping) CountIsotopeLine(raw, counts);
        continue;
      }
      const std::string line = COMPRESS_HEAD(raw, 9);
      if (CEQUAL(line, "$ENDDATA")) break;
      // Each "$" title decides afresh: the identification title starts the skipping and the next
      // other title ends it, so free text there is not counted as input.
      skipping = CEQUAL(line, "$IDENTIF");
    }
  }
  // The counts are added to what is there, so a caller that wants those of one file must set the
  // three to 0 first, as DATAISOT does.
  RunParameters.ActivityLineCount += counts.activities;
  RunParameters.IsotopeGCount += counts.yields;
  RunParameters.NuclearReactionCount += counts.nuclearReactions;
  CH(INPUT).rewind();
}

namespace {
// True when isotope ISO is the daughter of some nuclear reaction.
bool IsDaughter(int iso) {
  for (int j = 1; j <= RunParameters.NuclearReactionCount; ++j)
    if (NuclearReactionIsotopes(2, j) == iso) return true;
  return false;
}
}  // namespace

// Needs the activity lines, the isotope names and the summed IsotopeDoseRates, so DATAISOT calls
// it after both passes and the summing. It stops at the first error, leaving the activities stored
// up to then.
void STOREACT() {
  const int ni = std::max(RunParameters.IsotopeCount, 0);
  InitialActivities.allocate(1, ni);
  for (int k = 1; k <= RunParameters.ActivityCount; ++k) {
    const std::string& line = ActivityLines(k);
    const std::size_t closeEq = line.find(")=");
    // "ACTIVITY(" is 9 characters long. In "ACTIVITY(A1)=5" the ")" is at 11, so the name is the 2
    // characters from 9 on and the number starts at 13. A line without ")=" gives an empty name,
    // which no isotope has, so it ends in the error below.
    const std::string name = closeEq == std::string::npos || closeEq < 9 ? std::string() : line.substr(9, closeEq - 9);
    const int iso = FindIsotope(name);
    if (iso == 0) {
      ErrorText = "INITIAL ACTIVITY, UNKNOWN ISOTOPE:";
      ErrorLine = line;
      return;
    }
    // An isotope that a reaction feeds (the middle of a chain) may start at
    // nothing; the top of a chain needs a start amount.
    int ierr = 0;
    const double a = DECIMAL(line.substr(closeEq + 2), SIGN_NONNEGATIVE, ierr);
    if (ierr != 0 || (a == 0.0 && !IsDaughter(iso))) {
      ErrorText = "INVALID ACTIVITY DATA IN:";
      ErrorLine = line;
      return;
    }
    InitialActivities(iso) = a;
  }
  // Runs after all activity lines are in, as their order is free. It also covers isotopes fed by a
  // reaction: they may start at 0 only when they have no dose rate of their own.
  for (int i = 1; i <= ni; ++i) {
    if (InitialActivities(i) != 0.0) continue;
    for (int t = 1; t <= 4; ++t) {
      if (IsotopeDoseRates(t, i) > 0.0) {
        // A dose rate follows the amount from time zero: an activity of 0
        // written for the isotope is named as such, a missing one as missing.
        ErrorText = "ACTIVITY MUST BE GIVEN FOR ISOTOPE:";
        ErrorLine = IsotopeNames(i);
        for (int k = 1; k <= RunParameters.ActivityCount; ++k) {
          const std::string& line = ActivityLines(k);
          const std::size_t closeEq = line.find(")=");
          if (closeEq != std::string::npos && closeEq >= 9 && FindIsotope(line.substr(9, closeEq - 9)) == i) {
            ErrorText = "ACTIVITY OF 0 GIVES NO DOSE RATE: ACTIVITY > 0 REQUIRED FOR AN ISOTOPE WITH DOSE RATES IN:";
            ErrorLine = line;
          }
        }
        return;
      }
    }
  }
}

// Sizes the lists from a count over the input, then reads the block twice: reactions first, which
// fixes the isotope numbers, then all other lines. The counts are lowered to what was stored, and
// with reactions present the dose rates are summed and the decay data completed. Each stage relies
// on the one before, so an error ends the routine at once.
void DATAISOT() {
  // Yields table: every case has one, all "no yield given".
  IsotopeGTable.allocate(1, 4, 1, SpeciesDimension(), GValueRecord{-1, 0.0});

  // Counts of this case only; they are lowered below to what was stored.
  RunParameters.NuclearReactionCount = 0;
  RunParameters.ActivityLineCount = 0;
  RunParameters.IsotopeGCount = 0;
  RunParameters.IsotopeCount = 0;
  // PRESCANN reads on from where the channel stands, so it must start at the top to see every
  // line.
  CH(INPUT).rewind();
  PRESCANN();
  RunParameters.DECAYPRINT = false;
  RunParameters.ActivityCount = 0;
  int capacity = 0;
  int reactions = 0;
  int yields = 0;

  // Works on references, so each call takes over the numbers reached at that moment.
  auto storedCounts = [&] {
    RunParameters.NuclearReactionCount = reactions;
    RunParameters.IsotopeGCount = yields;
    RunParameters.ActivityLineCount = RunParameters.ActivityCount;
  };

  if (!blocks::FindBlock()) {
    // No block: lines of its kinds elsewhere in the file are not read.
    storedCounts();
    return;
  }
  // These counts come from the whole input and not just from this block, so they may be larger
  // than needed. They set the room in the lists, and the readers refuse a line that would go
  // beyond it.
  const int nr = RunParameters.NuclearReactionCount;
  ActivityLines.allocate(1, RunParameters.ActivityLineCount);
  NuclearReactionLines.allocate(1, nr);
  NuclearReactionIsotopes.allocate(1, 2, 1, nr);
  PartialDecayConstants.allocate(1, nr);
  NuclearReactionDoseRates.allocate(1, 4, 1, nr);
  IsotopeGNames.allocate(1, RunParameters.IsotopeGCount);
  IsotopeGValues.allocate(1, RunParameters.IsotopeGCount);
  // Names of an earlier case must go, since R_INA keeps the entries it finds. The empty list also
  // matches the capacity of 0 that the first pass starts from.
  IsotopeNames.release();
  R_INA(0);

  const bool firstPassOK = ReadNuclearReactions(reactions, capacity);
  RunParameters.NuclearReactionCount = reactions;
  if (!firstPassOK) return;

  // The number of isotopes is final only after the first pass, so the tables by isotope can't be
  // made earlier.
  IsotopeDoseRates.allocate(1, 4, 1, RunParameters.IsotopeCount);
  DoseRateSelection.allocate(1, 4, 1, RunParameters.IsotopeCount);
  // The first pass has read to the end of the block; this finds its start again for the second.
  blocks::FindBlock();
  const bool secondPassOK = ReadOtherLines(yields);
  storedCounts();
  if (!secondPassOK) return;

  if (reactions == 0) return;
  RunParameters.IsotopesPresent = true;
  // A mother with several decays gets the sum: two reactions with 0.5 and 0.25 for one type give
  // 0.75. STOREACT reads these sums, so they must be complete before it runs.
  for (int j = 1; j <= reactions; ++j)
    for (int t = 1; t <= 4; ++t)
      IsotopeDoseRates(t, NuclearReactionIsotopes(1, j)) += NuclearReactionDoseRates(t, j);
  // Drops the spare entries left by the doubling, for example 3 when 5 isotopes are held in room
  // for 8.
  R_INA(RunParameters.IsotopeCount);
  STOREACT();
  if (ErrorSet()) return;
  ISOSETUP();
  if (ErrorSet()) return;
  ISOGRAPH();
  if (ErrorSet()) return;
  CheckDecayTermsFinite();
}

// Releases the lists whether or not the last case filled them all. The counts in RunParameters are
// not reset at this point; DATAISOT sets them to 0 when it reads the next case.
void ReleaseIsotopeData() {
  IsotopeNames.release();
  NuclearReactionLines.release();
  NuclearReactionIsotopes.release();
  PartialDecayConstants.release();
  NuclearReactionDoseRates.release();
  IsotopeDoseRates.release();
  ActivityLines.release();
  InitialActivities.release();
  IsotopeGTable.release();
  IsotopeGNames.release();
  IsotopeGValues.release();
  DoseRateSelection.release();
  ReleaseDecayData();
}

}  // namespace solvarion
