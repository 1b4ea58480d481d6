#include "engine/run/initglob.h"

#include <utility>

#include "engine/base/common.h"
#include "engine/run/stages.h"

namespace solvarion {

// The engine defaults stand once, in the record's declaration; INITGLOB
// puts a fresh record in place and carries over the fields it leaves alone
// (set by their producers during a read or a run).
void INITGLOB() {
  RunParametersRecord& p = RunParameters;
  RunParametersRecord fresh;
  fresh.RunDateText = std::move(p.RunDateText);
  fresh.CurrentBlock = std::move(p.CurrentBlock);
  fresh.NumberFormat = std::move(p.NumberFormat);
  fresh.UNBAL = p.UNBAL;
  fresh.ExchangeDependencyPending = p.ExchangeDependencyPending;
  fresh.ArithmeticOK = p.ArithmeticOK;
  fresh.BeamOn = p.BeamOn;
  fresh.DECAYPRINT = p.DECAYPRINT;
  fresh.SystemBalanced = p.SystemBalanced;
  fresh.CaseConvert = p.CaseConvert;
  fresh.CaseTStart = p.CaseTStart;
  fresh.CaseTEnd = p.CaseTEnd;
  fresh.NegativeMinimumTime = p.NegativeMinimumTime;
  fresh.HeatProduction = p.HeatProduction;
  fresh.HeatCapacitySum = p.HeatCapacitySum;
  fresh.DosePerPulse = p.DosePerPulse;
  fresh.IdentificationLineCount = p.IdentificationLineCount;
  fresh.ActivityCount = p.ActivityCount;
  fresh.MaxDecayMultiplicity = p.MaxDecayMultiplicity;
  fresh.CaseBaseLength = p.CaseBaseLength;
  fresh.PlotStepCount = p.PlotStepCount;
  fresh.ErrorColumn = p.ErrorColumn;
  fresh.NegativeMinimumSpecies = p.NegativeMinimumSpecies;
  p = std::move(fresh);
  ConvertUnitText.clear();
  ResetTimeTempTables();
}

}  // namespace solvarion
