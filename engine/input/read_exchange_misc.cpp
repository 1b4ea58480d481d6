// Readers of $EXCHANG and $MISCELL, the ionic-strength parameters and the
// converter of the heat-capacity lines.
#include <algorithm>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/run_warnings.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"
#include "engine/input/species_names.h"
#include "engine/input/token_records.h"
#include "engine/input/translation.h"

namespace solvarion {

Array1<double> HeatCapacities;

using namespace blocks;

void DATAEXCH() {
  RunParametersRecord& rp = RunParameters;
  const int room = std::max(rp.ExchangeLineCount, 0);
  ExchangeSpecies.allocate(room);
  ExchangeCode.allocate(room);
  if (!SpeciesNames.allocated()) {
    SpeciesNames.allocate(0, room + 2);
    SpeciesNames(0) = "TIME";
  }
  int s = std::clamp(rp.ChemicalSpeciesCount, 0, SpeciesNames.ubound());
  NameIndex speciesIndex(SpeciesNames, 1, s);
  int k = 0;
  if (FindBlock()) {
    std::string line;
    while (NextBlockLine(line)) {
      if (!Key(line, "D(") || k >= room) {
        SetError(kUndefined, line);
        break;
      }
      ++k;
      STOE(line, ExchangeCode(k));
      std::string x;
      if (const LineVerdict refused = CheckExchangeLine(line, x)) {
        SetError(refused.text, line, refused.column);
        break;
      }
      int j = speciesIndex.find(x);
      if (j == 0) {
        // The translation left room for one new species per equation (and
        // TEMP, TEMP2); refuse rather than write past the list.
        if (s + 1 > SpeciesNames.ubound() - 2) {
          SetError(kUndefined, line);
          break;
        }
        j = ++s;
        SpeciesNames(j) = x;
        speciesIndex.add(x, j);
      }
      ExchangeSpecies(k) = j;
    }
  }
  // Only the equations stored are compiled and evaluated.
  rp.ExchangeLineCount = k;
  rp.SpeciesCount = s;
  for (int i = s + 1; i <= SpeciesNames.ubound(); ++i) SpeciesNames(i).clear();
}

namespace {

// Number of refreshable parameters stored so far: the filled entries at the
// front of RPNames (a stored name is never blank); after IONICAUX the three
// ionic-strength parameters are among them.
int DefinedParameters() {
  if (!RPNames.allocated()) return 0;
  int k = 0;
  while (k < RPNames.ubound() && !Trim(RPNames(k + 1)).empty()) ++k;
  return k;
}

bool ActivationEnergyGiven() {
  if (!ActivationEnergies.allocated()) return false;
  return std::any_of(ActivationEnergies.begin(), ActivationEnergies.end(), [](double ea) { return ea != 0.0; });
}

// True when NAME is a symbolic constant or one of the case's own
// refreshable parameters (the names an expression can use).
bool MolarMassGiven(const std::string& name) {
  const int symbols = SymbolNames.allocated() ? std::min(RunParameters.SymbolCount, SymbolNames.ubound()) : 0;
  for (int k = 1; k <= symbols; ++k)
    if (Trim(SymbolNames(k)) == name) return true;
  for (int k = 1; k <= DefinedParameters(); ++k)
    if (Trim(RPNames(k)) == name) return true;
  return false;
}

}  // namespace

void IONICAUX() {
  // The three parameters follow the ones defined in $REFRESH; the pre-scan
  // reserved their entries (3 per IONIC line).
  const int first = DefinedParameters() + 1;
  if (!RPNames.allocated() || !RPCode.allocated() || first + 2 > std::min(RPNames.ubound(), RPCode.ubound())) {
    ErrorText = "NO ROOM FOR IONIC STRENGTH PARAMETERS";
    return;
  }
  std::string ti, ts, tm, missing;
  const int chemical = std::min(RunParameters.ChemicalSpeciesCount,
                                SpeciesNames.allocated() ? SpeciesNames.ubound() : 0);
  for (int i = 1; i <= chemical; ++i) {
    const std::string name = Trim(SpeciesNames(i));
    if (name == "H2O") continue;
    int z = NCHAR(name, '+');
    if (z == 0) z = NCHAR(name, '-');
    if (z <= 0) continue;
    if (!ti.empty()) ti += '+';
    if (z * z > 1) ti += std::to_string(z * z) + "*";
    ti += name;
    if (!ts.empty()) ts += '+';
    ts += name;
    if (!tm.empty()) tm += '+';
    tm += "MM" + name + "*" + name;
    if (!MolarMassGiven("MM" + name)) missing += (missing.empty() ? "#MM" : ", #MM") + name;
  }
  if (ti.empty()) {
    ErrorText = "NO CHARGED SPECIES FOUND";
    return;
  }
  // SIGMAMiCi weighs every ion with its molar mass, a constant the case
  // gives: each one missing is named, not the sum the user never wrote.
  if (!missing.empty()) {
    SetError("IONIC STRENGTH NEEDS THE MOLAR MASS OF EVERY ION AS A SYMBOLIC CONSTANT, MISSING:", missing);
    return;
  }
  ti = "(" + ti + ")/2";
  RPNames(first) = "ION";
  RPNames(first + 1) = "SIGMACi";
  RPNames(first + 2) = "SIGMAMiCi";
  STOE(ti, RPCode(first));
  STOE(ts, RPCode(first + 1));
  STOE(tm, RPCode(first + 2));
}

namespace {

// The line loop of $MISCELL; returns at the first message except a name
// list's, which stands unless a later line replaces it. N: HCV lines stored;
// DOSE_UNIT: the letter of a DOSEUNIT= line, blank without one.
void ReadMiscellaneousLines(int& n, char& doseUnit) {
  RunParametersRecord& rp = RunParameters;
  auto fail = [](const std::string& text, const std::string& line) { SetErrorKeepColumn(text, line); };
  // A value the check the window's reader makes too refuses: its message.
  auto refused = [](std::string_view key, const std::string& value) { return CheckSettingValue(key, value).text; };
  const int room = std::max(rp.HCVLineCount, 0);
  HCVLines.allocate(room);
  std::string line;
  while (NextBlockLine(line)) {
    if (Key(line, "CONVERT=")) {
      const std::string value = After(line, "CONVERT=");
      if (!value.empty() && value[0] == '<') {
        ConvertUnitText = value.substr(1);
        if (const std::string text = refused("CONVERT", value); !text.empty()) return fail(text, line);
      } else {
        if (rp.CONVERT > 0) return fail(kDuplicate, line);
        if (const std::string text = refused("CONVERT", value); !text.empty()) return fail(text, line);
        ReadReal(value, SIGN_ANY, rp.CONVERT);
      }
    } else if (Key(line, "DOSEUNIT=")) {
      if (doseUnit != ' ') return fail(kDuplicate, line);
      const std::string letter = CAPS_COPY(After(line, "DOSEUNIT=").substr(0, 1));
      doseUnit = letter.empty() ? '?' : letter[0];
      if (const std::string text = refused("DOSEUNIT", After(line, "DOSEUNIT=")); !text.empty()) return fail(text, line);
      if (doseUnit == 'K') rp.DOSEUNIT = false;
    } else if (Key(line, "HCV(")) {
      if (line.find(")=") == std::string::npos) return fail(kAssignExpected, line);
      const std::string key = AssignmentKeyOf(line);
      for (int i = 1; i <= n; ++i)
        if (AssignmentKeyOf(HCVLines(i)) == key) return fail(DuplicateSpeciesText, line);
      if (n >= room) return fail(kUndefined, line);  // never stored past the list
      HCVLines(++n) = line;
    } else if (Key(line, "IONIC")) {
      if (rp.IONIC) return fail(kDuplicate, line);
      rp.IONIC = true;
      const int chemical =
          std::min(rp.ChemicalSpeciesCount, SpeciesNames.allocated() ? SpeciesNames.ubound() : 0);
      for (int i = 1; i <= chemical; ++i) {
        const std::string name = Trim(SpeciesNames(i));
        if (name != "H2O") rp.IonicTextLength += 2 * static_cast<int>(name.size()) + 4;
      }
      IONICAUX();
      if (ErrorSet()) return;
    } else if (Key(line, "MAXCON(")) {
      if (rp.MaxconCount > 0) return fail(kDuplicate, line);
      rp.MaxconCount = Key(line, "MAXCON()") ? 0 : ListItemCount(line);
      MaxconList.allocate(rp.MaxconCount);
      SPECLIST(line, MaxconList);
    } else if (Key(line, "NEGTEST")) {
      if (rp.NEGTEST) return fail(kDuplicate, line);
      rp.NEGTEST = true;
    } else if (Key(line, "R=")) {
      if (rp.R > 0) return fail(kDuplicate, line);
      if (const std::string text = refused("R", After(line, "R=")); !text.empty()) return fail(text, line);
      ReadReal(After(line, "R="), SIGN_ANY, rp.R);
    } else if (Key(line, "TABLETIMETEMP")) {
      if (rp.TABLETIMETEMP) return fail(kDuplicate, line);
      if (rp.TEMP > 0) return fail("TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", line);
      rp.TABLETIMETEMP = true;
    } else if (Key(line, "TEMP=")) {
      if (rp.TEMP > 0) return fail(kDuplicate, line);
      if (rp.TABLETIMETEMP) return fail("TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", line);
      if (const std::string text = refused("TEMP", After(line, "TEMP=")); !text.empty()) return fail(text, line);
      ReadReal(After(line, "TEMP="), SIGN_ANY, rp.TEMP);
    } else if (Key(line, "UNBAL")) {
      if (rp.UNBAL) return fail(kDuplicate, line);
      rp.UNBAL = true;
    } else {
      return fail(kUndefined, line);
    }
  }
}

}  // namespace

void DATAMISC() {
  RunParametersRecord& rp = RunParameters;
  rp.UNBAL = false;
  int n = 0;
  char doseUnit = ' ';
  if (FindBlock()) ReadMiscellaneousLines(n, doseUnit);
  // Only what was stored counts: the HCV lines of this block, and the
  // parameters of $REFRESH followed by the ionic-strength ones.
  rp.HCVLineCount = n;
  if (RPNames.allocated()) rp.RPCount = DefinedParameters();
  if (ErrorSet()) return;

  // A factor given by CONVERT= stands whatever the dose unit: the report and
  // the log say so when a DOSEUNIT= line might make one think otherwise.
  const bool convertGiven = rp.CONVERT != 0.0 || !Trim(ConvertUnitText).empty();
  if (rp.CONVERT == 0.0) rp.CONVERT = rp.DOSEUNIT ? 1.0364268652044064e-7 : 1.0364268652044063e-6;
  if (ActivationEnergyGiven() && rp.R == 0.0) rp.R = 8.314472;
  CH(OUTPUT).write("(/,1X,A)", {rp.UNBAL ? "UNBALANCED REACTION SYSTEM ALLOWED" : "UNBALANCED REACTION SYSTEM NOT ALLOWED"});
  CH(OUTPUT).write("(1X,A)", {rp.SystemBalanced ? "STATUS OF REACTION SYSTEM: BALANCED" : "STATUS OF REACTION SYSTEM: UNBALANCED"});
  if (convertGiven && doseUnit != ' ')
    RUNWARNING("WARNING: CONVERT= AND DOSEUNIT= ARE BOTH GIVEN: THE CONVERSION FACTOR&"
               "C IS THE ONE OF CONVERT=; DOSEUNIT= DOES NOT CHANGE IT");
  if (!rp.SystemBalanced && !rp.UNBAL) {
    ErrorText = "STOICHIOMETRIC BALANCE FAILURE";
    ErrorLine = " - CONTINUATION IS NOT ALLOWED";
  }
}

void STOREHCV() {
  const int chemical = std::max(RunParameters.ChemicalSpeciesCount, 0);
  HeatCapacities.allocate(chemical);
  // Lines exist only when the miscellaneous block was read.
  const int lines = HCVLines.allocated() ? std::clamp(RunParameters.HCVLineCount, 0, HCVLines.ubound()) : 0;
  const NameIndex speciesIndex(SpeciesNames, 1, chemical);
  // The species only exchange equations name follow those of the reactions.
  const int all = std::min(RunParameters.SpeciesCount, SpeciesNames.allocated() ? SpeciesNames.ubound() : 0);
  const NameIndex exchangeIndex(SpeciesNames, chemical + 1, all);
  for (int k = 1; k <= lines; ++k) {
    const std::string line = Trim(HCVLines(k));
    AssignmentLineParts parts;
    const LineVerdict refused =
        CheckHeatCapacityLine(line, [&](const std::string& x) { return speciesIndex.find(x); }, parts,
                              [&](const std::string& x) { return exchangeIndex.find(x); });
    if (refused) {
      SetErrorKeepColumn(refused.text, line);
      return;
    }
    HeatCapacities(parts.speciesAt) = parts.value;
  }
}

}  // namespace solvarion
