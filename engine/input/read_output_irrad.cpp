// Readers of $OUTPUTC and $IRRADIA; the end checks of the irradiation
// schedule against the integration interval and the print counts.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"
#include "engine/input/species_names.h"

namespace solvarion {

using namespace blocks;

namespace {

// V in ES11.4 without its leading blanks.
std::string Number(double v) {
  const std::string text = FmtKeepingLetter("(ES11.4)", {v});
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// Creates LIST for the name list of LINE and fills it; COUNT receives the
// number of entries (0 for an empty list "()").
void ReadNameList(const std::string& line, Array1<std::string>& list, int& count) {
  count = line.find("()") != std::string::npos ? 0 : ListItemCount(line);
  list.allocate(count);
  SPECLIST(line, list);
}

// Default save file: the case path up to its first "." and ".sav".
std::string DefaultSaveFileName() {
  const std::string& path = InputFileName;
  std::size_t base = 0;
  if (RunParameters.CaseBaseLength > 0) {
    base = std::min(static_cast<std::size_t>(RunParameters.CaseBaseLength), path.size());
  } else {
    const auto dot = path.find('.');
    base = dot == std::string::npos ? Trim(path).size() : dot;
  }
  return path.substr(0, base) + ".sav";
}

// The count of the squeezed setting LINE ("KEY=value") into VALUE when the
// check the window's reader makes too takes it; else its refusal.
bool ReadSetting(const std::string& line, std::string_view key, int& value) {
  const std::string text = Rest(line, key.size() + 1);
  if (const LineVerdict refused = CheckSettingValue(key, text)) {
    SetSettingError(refused.text, line);
    return false;
  }
  return ReadInt(text, SIGN_ANY, value);
}

}  // namespace

void DATAOUTP() {
  RunParametersRecord& rp = RunParameters;
  if (!FindBlock()) return;
  std::string line;
  while (NextBlockLine(line)) {
    if (Key(line, "DERIVATIVE(")) {
      if (rp.DerivativeCount > 0) {
        SetError(kDuplicate, line);
        return;
      }
      ReadNameList(line, DerivativeList, rp.DerivativeCount);
      if (ErrorSet()) return;
    } else if (Key(line, "DIFFEQ")) {
      if (rp.DIFFEQ) {
        SetError(kDuplicate, line);
        return;
      }
      rp.DIFFEQ = true;
    } else if (Key(line, "DIG=")) {
      int dig = 0;
      if (!ReadSetting(line, "DIG", dig)) return;
      rp.DIG = std::clamp(dig, 2, 12);
    } else if (Key(line, "LINELE=")) {
      int linele = 0;
      if (!ReadSetting(line, "LINELE", linele)) return;
      rp.LINELE = std::max(rp.LINELE, linele);
    } else if (Key(line, "MATHINFO")) {
      if (rp.MATHINFO) {
        SetError(kDuplicate, line);
        return;
      }
      rp.MATHINFO = true;
    } else if (Key(line, "PRINTONLY(")) {
      if (rp.PrintOnlyCount >= 0) {
        SetError(kDuplicate, line);
        return;
      }
      // A list message stands unless a later line of the block replaces it.
      ReadNameList(line, PrintOnlyList, rp.PrintOnlyCount);
    } else if (Key(line, "PRINTONLY_RP(")) {
      if (rp.PrintOnlyRPCount >= 0) {
        SetError(kDuplicate, line);
        return;
      }
      ReadNameList(line, PrintOnlyRPList, rp.PrintOnlyRPCount);
    } else if (Key(line, "PRINTS=")) {
      if (rp.PRINTS > 0) {
        SetError(kDuplicate, line);
        return;
      }
      if (!ReadSetting(line, "PRINTS", rp.PRINTS)) return;
    } else if (Key(line, "RADPRS=")) {
      if (rp.RADPRS > 0) {
        SetError(kDuplicate, line);
        return;
      }
      if (!ReadSetting(line, "RADPRS", rp.RADPRS)) return;
    } else if (Key(line, "SAVE")) {
      if (rp.SAVE) {
        SetError(kDuplicate, line);
        return;
      }
      rp.SAVE = true;
      // A name given is kept as written: it is opened beside the case, like
      // the data files (OPENCH); the default is the case's own base.
      SaveFileName = After(line, "SAVE");
      rp.SaveNamed = !SaveFileName.empty();
      if (SaveFileName.empty()) SaveFileName = DefaultSaveFileName();
      // A save file named like one of the run's own outputs would be
      // renamed over it (or it over the save file): refused before any
      // file is written.
      if (rp.SaveNamed) {
        const std::string output =
            RunOutputNamed(CaseRelativePath(Trim(SaveFileName), Trim(InputFileName)), Trim(InputFileName));
        if (!output.empty()) {
          SetError("SAVE FILE WOULD REPLACE THE " + output + " FILE", line);
          return;
        }
      }
    } else {
      SetError(kUndefined, line);
      return;
    }
  }
}

void DATAIRRA() {
  RunParametersRecord& rp = RunParameters;
  int n = 0;
  std::string radtimeLine;  // the pulse width as read, named when the pulses overlap
  if (FindBlock()) {
    const int room = std::max(rp.GValueLineCount, 0);
    GValueLines.allocate(room);
    std::string line;
    while (NextBlockLine(line)) {
      double* real = nullptr;
      bool present = false;
      std::string value;
      if (Key(line, "G(")) {
        if (line.find(")=") == std::string::npos) {
          SetError(kAssignExpected, line);
          break;
        }
        const std::string key = AssignmentKeyOf(line);
        bool duplicate = false;
        for (int i = 1; i <= n && !duplicate; ++i) duplicate = AssignmentKeyOf(GValueLines(i)) == key;
        if (duplicate) {
          SetError(DuplicateSpeciesText, line);
          break;
        }
        if (n >= room) {
          SetError(kUndefined, line);  // more lines than counted: never stored past the list
          break;
        }
        GValueLines(++n) = line;
        continue;
      } else if (Key(line, "NRR=")) {
        if (rp.NRR > 1) {
          SetError(kDuplicate, line);
          break;
        }
        if (!ReadSetting(line, "NRR", rp.NRR)) break;
        continue;
      } else if (Key(line, "RADTIME=")) {
        radtimeLine = line;
        real = &rp.RADTIME;
        present = rp.RADTIME > 0;
        value = After(line, "RADTIME=");
      } else if (Key(line, "TOTALDOSE=")) {
        real = &rp.TOTALDOSE;
        present = rp.TOTALDOSE > 0;
        value = After(line, "TOTALDOSE=");
      } else if (Key(line, "TTRAIN=")) {
        real = &rp.TTRAIN;
        present = rp.TTRAIN > 0;
        value = After(line, "TTRAIN=");
      } else {
        SetError(kUndefined, line);
        break;
      }
      if (present) {
        SetError(kDuplicate, line);
        break;
      }
      if (const LineVerdict refused = CheckSettingValue(CAPS_COPY(line.substr(0, line.find('='))), value)) {
        SetSettingError(refused.text, line);
        break;
      }
      ReadReal(value, SIGN_ANY, *real);
    }
  }
  // Only the lines stored are primary yields (none without the block).
  rp.GValueLineCount = n;
  if (ErrorSet()) return;

  // End checks; the first message ends them. Only the overlap of the
  // pulses names a line: the pulse width's.
  if (const std::string refusal = IrradiationEndCheck(rp); !refusal.empty()) {
    ErrorText = refusal;
    if (refusal.rfind(PulsesOverlapText, 0) == 0 && !radtimeLine.empty()) ErrorLine = radtimeLine;
  }
}

std::string IrradiationEndCheck(RunParametersRecord& rp) {
  if (rp.NRR < 0) {
    rp.NRR = rp.RADTIME > 0 ? 1 : 0;
  } else if (rp.NRR >= 2 && rp.TTRAIN <= 0) {
    return "TTRAIN MUST BE SPECIFIED WHEN NRR > 1 IS SET";
  }
  if (rp.NRR == 1) {
    if (rp.TTRAIN > 0 && rp.TTRAIN != rp.RADTIME) return "NRR = 1 BUT TTRAIN DIFFERS FROM RADTIME";
    rp.TTRAIN = rp.RADTIME;
  }
  if (rp.NRR > 0) rp.DosePerPulse = rp.TOTALDOSE / rp.NRR;
  if (rp.RADPRS > rp.PRINTS) return "RADPRS MUST NOT EXCEED PRINTS";
  // A train and a run of one length may differ by the rounding of the
  // times written (TSTART + TTRAIN against TEND, 0.7 + 0.1 against 0.8):
  // a ten-billionth of the run and the tick of the time of day. A train
  // beyond that would lose dose at TEND; a run beyond it has a dark period.
  const double duration = rp.TEND - rp.TSTART;
  const double rounding = 1.0e-10 * std::fabs(duration) +
                          2.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(rp.TSTART), std::fabs(rp.TEND));
  if (rp.PRINTS > 0 && rp.RADPRS == rp.PRINTS && duration - rp.TTRAIN > rounding) return DarkPeriodMessage('&');
  // Pulses longer than their share of the train overlap: the values that
  // make it are named.
  if (rp.NRR * rp.RADTIME > rp.TTRAIN)
    return std::string(PulsesOverlapText) + ": THE PULSES OVERLAP&RADTIME = " + Number(rp.RADTIME) +
           ", TTRAIN / NRR = " + Number(rp.TTRAIN) + " / " + std::to_string(rp.NRR);
  if (rp.TTRAIN - duration > rounding) return "END OF IRRADIATION IS BEYOND TEND";
  if (rp.NRR > 0 && rp.TOTALDOSE * rp.RADTIME <= 0) return "BOTH TOTALDOSE AND RADTIME MUST BE > 0";
  if (rp.NRR == 0 && rp.TOTALDOSE + rp.RADTIME > 0) return "IRRADIATION DATA FOUND BUT NO PULSES DEFINED";
  if (rp.NRR == 0 && rp.RADPRS > 0) return "IRRADIATION PRINTS > 0 BUT NO IRRADIATION DATA";
  // A pulse so short that its dose rate is no number would feed every
  // primary yield an infinite source: named here, with what made it.
  if (rp.NRR > 0 && !std::isfinite(rp.DosePerPulse / rp.RADTIME))
    return "DOSE RATE OF THE PULSES IS NOT A FINITE NUMBER: TOTALDOSE / (NRR * RADTIME)&= " + Number(rp.TOTALDOSE) +
           " / (" + std::to_string(rp.NRR) + " * " + Number(rp.RADTIME) + ")";
  return {};
}

std::string PrintTimesCheck(const RunParametersRecord& rp) {
  if (rp.PRINTS > 0 && rp.TEND - rp.TSTART == 0.0) return "TEND = TSTART BUT PRINTS > 0";
  return {};
}

std::string SettingsRefusal(RunParametersRecord rp) {
  if (std::string refusal = IntegrationEndCheck(rp); !refusal.empty()) return refusal;
  if (std::string refusal = IrradiationEndCheck(rp); !refusal.empty()) return refusal;
  return PrintTimesCheck(rp);
}

std::string DarkPeriodMessage(char lineBreak) {
  return std::string("PRINTS > RADPRS REQUIRED WHEN TEND > TSTART+TTRAIN") + lineBreak +
         "TTRAIN IS THE IRRADIATION PERIOD (RADTIME WHEN THERE IS ONE PULSE)" + lineBreak +
         "AND RADPRS OF THE PRINTS FALL INTO IT: SET PRINTS ABOVE RADPRS";
}

}  // namespace solvarion
