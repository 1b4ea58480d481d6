// Readers of $CONCENT and $INTEGRA, and the converters of the concentration
// and primary-yield lines.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/base/time_overrides.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"
#include "engine/input/name_positions.h"
#include "engine/input/translation.h"

namespace solvarion {

Array1<double> StartConcentrations;
Array1<GValueRecord> GValues;
Array1<int> GValueSpecies;
Array1<std::string> GValueNames;

using namespace blocks;

void DATACONC() {
  const int room = std::max(RunParameters.ConcentrationLineCount, 0);
  ConcentrationLines.allocate(room);
  int n = 0;
  // The line stored for each key (the text between "CON(" and "="), found
  // by the key's bytes in the stored line itself.
  const auto keyOf = [](std::string_view line) { return line.substr(4, line.find('=') - 4); };
  const auto keyAt = [&](int k) { return keyOf(ConcentrationLines(k)); };
  NamePositions stored;
  stored.reserve(static_cast<std::size_t>(room));
  if (FindBlock()) {
    // The raw line's buffer kept from line to line.
    std::string line, raw;
    while (NextBlockLine(line, raw)) {
      if (!Key(line, "CON(")) {
        SetError(kUndefined, line);
        break;
      }
      if (line.find(")=") == std::string::npos) {
        SetError(kAssignExpected, line);
        break;
      }
      // The same key replaces the stored line in its place: the later value
      // wins. One look-up finds the key or places it at the next line.
      bool isNew = false;
      const int at = stored.findOrInsert(keyOf(line), n + 1, keyAt, isNew);
      if (!isNew) {
        ConcentrationLines(at) = std::move(line);
      } else if (n < room) {
        ConcentrationLines(++n) = std::move(line);
      } else {
        SetError(kUndefined, line);  // more lines than counted: never stored past the list
        break;
      }
    }
  }
  RunParameters.ConcentrationLineCount = n;
}

void DATAINTE() {
  RunParametersRecord& rp = RunParameters;
  if (FindBlock()) {
    std::string line;
    while (NextBlockLine(line)) {
      double* real = nullptr;
      bool present = false;
      std::string value;
      if (Key(line, "EPS=")) {
        real = &rp.EPS;
        present = std::abs(rp.EPS - 1.0e-5) / 1.0e-5 > 9.999999747378752e-6;
        value = After(line, "EPS=");
      } else if (Key(line, "FSTSTP=")) {
        real = &rp.FSTSTP;
        present = rp.FSTSTP > 0;
        value = After(line, "FSTSTP=");
      } else if (Key(line, "HMAX=")) {
        real = &rp.HMAX;
        present = rp.HMAX > 0;
        value = After(line, "HMAX=");
      } else if (Key(line, "JT=")) {
        if (rp.JT >= 2) {
          SetError(kDuplicate, line);
          return;
        }
        // A type beyond the last is stored all the same (the report names it).
        const std::string jt = After(line, "JT=");
        const LineVerdict refused = CheckSettingValue("JT", jt);
        int type = 0;
        if (ReadInt(jt, SettingSignMode("JT"), type)) rp.JT = type;
        if (refused) {
          SetError(refused.text, line, 4);
          return;
        }
        continue;
      } else if (Key(line, "TEND=")) {
        real = &rp.TEND;
        present = rp.TEND > 0;
        value = After(line, "TEND=");
      } else if (Key(line, "TSTART=")) {
        real = &rp.TSTART;
        present = rp.TSTART > 0;
        value = After(line, "TSTART=");
      } else {
        SetError(kUndefined, line);
        return;
      }
      if (present) {
        SetError(kDuplicate, line);
        return;
      }
      // The check the window's reader makes of the same line.
      const std::string key = CAPS_COPY(line.substr(0, line.find('=')));
      if (const LineVerdict refused = CheckSettingValue(key, value)) {
        SetSettingError(refused.text, line);
        return;
      }
      ReadReal(value, SettingSignMode(key), *real);
    }
  }
  // A run request's times stand in for the case's.
  if (TimeOverrides.TStart) rp.TSTART = *TimeOverrides.TStart;
  if (TimeOverrides.TEnd) rp.TEND = *TimeOverrides.TEnd;
  if (const std::string refusal = IntegrationEndCheck(rp); !refusal.empty()) ErrorText = refusal;
}

std::string IntegrationEndCheck(const RunParametersRecord& rp) {
  return rp.TEND < rp.TSTART ? "TEND < TSTART: INTEGRATION MUST BE FORWARD" : std::string();
}


namespace {

// The run's verdict on start concentration K and on primary yield K, the
// species looked up in SPECIES: one check for the converters and for the
// refusals after a first (LaterConverterRefusals).
LineVerdict ConcentrationVerdictAt(int k, const NameIndex& species, AssignmentLineParts& parts) {
  return CheckConcentrationLine(
      TrimmedName(ConcentrationLines(k)), [&](const std::string& x) { return species.find(x); },
      [](const std::string& name) { return FindName(SymbolNames, 1, RunParameters.SymbolCount, name); }, parts);
}

LineVerdict GValueVerdictAt(int k, const NameIndex& species, AssignmentLineParts& parts) {
  return CheckGValueLine(
      TrimmedName(GValueLines(k)), [&](const std::string& x) { return species.find(x); },
      [](const std::string& name) { return FindName(RPNames, 1, RunParameters.RPCount, name); }, parts);
}

int ConcentrationLinesStored() {
  // The count never reaches past the lines that exist.
  return ConcentrationLines.allocated() ? std::min(RunParameters.ConcentrationLineCount, ConcentrationLines.ubound())
                                        : 0;
}

int GValueLinesStored() {
  // Lines exist only when the irradiation block was read.
  return GValueLines.allocated() ? std::clamp(RunParameters.GValueLineCount, 0, GValueLines.ubound()) : 0;
}

}  // namespace

void STORECON() {
  const int species = std::max(RunParameters.SpeciesCount, 0);
  StartConcentrations.allocate(species);
  const int lines = ConcentrationLinesStored();
  const NameIndex speciesIndex(SpeciesNames, 1, species);
  for (int k = 1; k <= lines; ++k) {
    AssignmentLineParts parts;
    if (const LineVerdict refused = ConcentrationVerdictAt(k, speciesIndex, parts)) {
      SetError(refused.text, Trim(ConcentrationLines(k)));
      return;
    }
    const int s = parts.nameAt;
    StartConcentrations(parts.speciesAt) = s == 0 ? parts.value : s <= SymbolValues.ubound() ? SymbolValues(s) : 0.0;
  }
}

void STOREGVA() {
  const int species = std::max(RunParameters.SpeciesCount, 0);
  GValues.allocate(species);
  const int lines = GValueLinesStored();
  GValueSpecies.allocate(lines);
  GValueNames.allocate(lines);
  if (lines == 0) return;  // no index of all species for nothing
  const NameIndex speciesIndex(SpeciesNames, 1, species);
  for (int k = 1; k <= lines; ++k) {
    AssignmentLineParts parts;
    if (const LineVerdict refused = GValueVerdictAt(k, speciesIndex, parts)) {
      SetError(refused.text, Trim(GValueLines(k)));
      return;
    }
    const int j = parts.speciesAt;
    GValues(j).Index = parts.nameAt;
    if (parts.nameAt == 0) GValues(j).G = parts.value;
    const std::string x = parts.species;
    GValueSpecies(k) = j;
    GValueNames(k) = x;
  }
}

std::vector<ConverterRefusal> LaterConverterRefusals(const std::string& text, const std::string& line) {
  // Which converter refused it, by its own words.
  const bool yields = text.rfind("G-VALUE ERROR:", 0) == 0;
  const bool concentrations = text.rfind("CON-VALUE ERROR:", 0) == 0;
  if (!yields && !concentrations) return {};
  const int lines = yields ? GValueLinesStored() : ConcentrationLinesStored();
  const Array1<std::string>& stored = yields ? GValueLines : ConcentrationLines;
  // A line of a key given twice stands where the first stood; taken out, the
  // earlier line comes back there and is checked before the later ones. The
  // lists hold room for every line read: fewer stored, some key was twice.
  if (!stored.allocated() || stored.ubound() != lines) return {};
  // The refused line is the first that reads so: the same text, the same verdict.
  int first = 0;
  for (int k = 1; k <= lines && first == 0; ++k)
    if (Trim(stored(k)) == line) first = k;
  if (first == 0) return {};
  const NameIndex speciesIndex(SpeciesNames, 1, std::max(RunParameters.SpeciesCount, 0));
  std::vector<ConverterRefusal> later;
  for (int k = first + 1; k <= lines; ++k) {
    AssignmentLineParts parts;
    const LineVerdict refused = yields ? GValueVerdictAt(k, speciesIndex, parts) : ConcentrationVerdictAt(k, speciesIndex, parts);
    if (refused) later.push_back({refused.text, Trim(stored(k))});
  }
  return later;
}

}  // namespace solvarion
