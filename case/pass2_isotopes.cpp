// Second pass: isotope primary yields, pulse defaults, nuclear reactions and
// the isotope names.
#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/isotope_section.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/name_positions.h"
#include "engine/input/translation.h"

namespace solvarion {

using namespace casetext;

void CheckIsotopeYields() {
  auto& p = RunParameters;
  // Every species of the case, those of the exchange equations too: the
  // run gives them their yields as well.
  const int ns = std::min(YieldSpeciesCount(), SpeciesNames.allocated() ? SpeciesNames.ubound() : 0);
  YieldLinesNotPlaced.clear();
  // Every entry "no yield given" (its room kept from the last reading).
  IsotopeGTable.allocate(1, 4, 1, std::max(ns, 0), GValueRecord{-1, 0.0});
  if (RadiationGCount > 0) {
    p.IsotopeGCount = RadiationGCount;
    IsotopeGValues.release();
    IsotopeGNames.release();
    IsotopeGValues.allocate(RadiationGCount);
    IsotopeGNames.allocate(RadiationGCount);
  }
  int ng = 0;
  for (int i = 1; i <= RadiationGCount; ++i) {
    const std::string& l = RadiationGLines(i);
    auto finding = [&](const char* text) {
      YieldLinesNotPlaced.push_back(l);
      ErrorText = text;
      LogLine(ErrorText);
      LogLine(" - in line: " + Trimmed(l));
      ++InputErrorCount;
    };
    const auto type = l.size() > 1 ? std::string("ABGN").find(Upper(l.substr(1, 1))[0]) : std::string::npos;
    if (type == std::string::npos) { finding("ISOTOPE ERROR: IMPROPER COMMAND:"); continue; }
    const int at = Index(l, ")=");
    if (at == 0) { finding("ISOTOPE ERROR: )= EXPECTED IN:"); continue; }
    const std::string species = Sub(l, 4, at - 1);
    int s = 0;
    for (int k = 1; k <= ns && s == 0; ++k)
      if (TrimmedName(SpeciesNames(k)) == species) s = k;
    if (s == 0) { finding("ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:"); continue; }
    GValueRecord& rec = IsotopeGTable(static_cast<int>(type) + 1, s);
    if (rec.Index >= 0) { finding("ISOTOPE ERROR: REPEATED INPUT:"); continue; }
    // The value stops at a trailing comment.
    std::string value = l.substr(static_cast<std::size_t>(at + 1));
    value = Trimmed(LeftAdjust(value.substr(0, value.find('!'))));
    if (!value.empty() && value[0] == '<') {
      int r = 0;
      for (int k = 1; k <= p.RPCount && r == 0; ++k)
        if (Trimmed(RPNames(k)) == value.substr(1)) r = k;
      if (r == 0) { finding("ISOTOPE ERROR: G-VALUE SET EQUAL TO UNKNOWN RP:"); continue; }
      rec.Index = r;
      continue;
    }
    int ierr = 0;
    const double g = DECIMAL(value, SIGN_ANY, ierr);
    if (ierr != 0 || value.empty()) { finding("ISOTOPE ERROR: INVALID NUMBER:"); continue; }
    rec.Index = 0;
    rec.G = g;
    ++ng;
    IsotopeGNames(ng) = Sub(l, 2, at);
    IsotopeGValues(ng) = rec;
  }
  // The lists were sized by the number of lines; only the first NG entries
  // hold yields, and the count says so.
  if (RadiationGCount > 0) p.IsotopeGCount = ng;
}

void ADD_INA(int& capacity, const std::string& name) {
  auto& p = RunParameters;
  const std::string n = Trimmed(LeftAdjust(name));
  for (int k = 1; k <= p.IsotopeCount; ++k)
    if (Trimmed(IsotopeNames(k)) == n) return;
  if (p.IsotopeCount >= capacity || !IsotopeNames.allocated() || p.IsotopeCount >= IsotopeNames.size()) {
    capacity = p.IsotopeCount + 10;
    Array1<std::string> grown(1, capacity);
    for (int k = 1; k <= p.IsotopeCount; ++k) grown(k) = IsotopeNames(k);
    IsotopeNames = std::move(grown);
  }
  IsotopeNames(++p.IsotopeCount) = n;
}

void CheckPulsesAndNuclearReactions() {
  auto& p = RunParameters;
  if (p.RADTIME > 0.0) {
    // Only a count not given: "NRR = 0" stays no pulses, which the run
    // refuses beside a pulse length.
    if (p.NRR < 0) p.NRR = 1;
    if (p.NRR == 1 && p.TTRAIN == 0.0) p.TTRAIN = p.RADTIME;
  }
  PulsesAsRead = {p.TTRAIN, p.RADTIME};
  int capacity = -1;
  for (int i = 1; i <= p.NuclearReactionCount && i <= NuclearReactionLines.size(); ++i) {
    const std::string& l = NuclearReactionLines(i);
    if (IsBlank(l)) continue;
    const int P = Index(l, ":"), Q = Index(l, "="), R = Index(l, ";");
    if (!(P > 0 && P <= Q && Q <= R)) {
      LogError("Syntax error in Nuclear reaction: ");
      LogLine(Trimmed(l));
      continue;
    }
    ADD_INA(capacity, Sub(l, P + 1, Q - 1));
    ADD_INA(capacity, Sub(l, Q + 1, R - 1));
  }
}

}  // namespace solvarion
