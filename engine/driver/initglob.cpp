/*
 * Puts the shared run parameters back to their starting values, then empties the conversion unit
 * text and the time and temperature tables, so nothing set here carries over from earlier input;
 * calling it after input is read would discard that input's values.
 */
#include "engine/driver/initglob.h"

#include "engine/driver/common.h"
#include "engine/driver/stages.h"

namespace solvarion {

void INITGLOB() {
  // A reference, not a copy: the assignments below must reach the shared record itself.
  RunParametersRecord& p = RunParameters;
  p.DOSEUNIT = true;
  p.TABLETIMETEMP = false;
  p.ReactionHeatsGiven = false;
  p.NEGTEST = false;
  p.IsotopesPresent = false;
  p.IONIC = false;
  p.MATHINFO = false;
  p.DIFFEQ = false;
  p.TemperatureDependentRates = false;
  p.TTRAIN = 0.0;
  p.TSTART = 0.0;
  p.TOTALDOSE = 0.0;
  // Starts below zero, unlike the other times, so an untouched value differs from a time of 0.
  p.SimulationTime = -1.0;
  p.TEND = 0.0;
  p.TEMP2 = 0.0;
  p.TEMP = 0.0;
  p.RADTIME = 0.0;
  p.HMAX = 0.0;
  p.R = 0.0;
  p.FSTSTP = 0.0;
  p.EPS = 1.0e-5;
  p.CONVERT = 0.0;
  p.NegativeMinimum = 0.0;
  p.NuclearReactionCount = 0;
  p.TableLineCount = 0;
  p.ReactionTermCount = 0;
  p.SSDCommandCount = 0;
  p.ChemicalSpeciesCount = 0;
  p.SymbolCount = 0;
  p.SpeciesCount = 0;
  // -1 here and in the two PrintOnly counts keeps the starting state distinct from a count of
  // zero.
  p.NRR = -1;
  p.PrintOnlyRPCount = -1;
  p.RPCount = 0;
  p.ReactionLineCount = 0;
  p.PlotCommandCount = 0;
  p.PELineCount = 0;
  p.MaxconCount = 0;
  p.GValueLineCount = 0;
  p.IsotopeGCount = 0;
  p.ExchangeLineCount = 0;
  p.DFLineCount = 0;
  p.DerivativeCount = 0;
  p.PrintOnlyCount = -1;
  p.UnknownCount = 0;
  p.HCVLineCount = 0;
  p.ConcentrationLineCount = 0;
  p.ActivityLineCount = 0;
  p.MAXPLOTSTEPS = 2048;
  p.DistinctDecayConstantCount = 0;
  p.IsotopeCount = 0;
  p.LINELE = 72;
  p.IonicTextLength = -1;
  p.JT = 1;
  p.ConvertRPIndex = 0;
  p.RADPRS = 0;
  p.PRINTS = 0;
  p.DIG = 5;
  p.SAVE = false;
  // This text lives outside the record, so resetting the fields above would leave it standing.
  ConvertUnitText.clear();
  ResetTimeTempTables();
}

}  // namespace solvarion
