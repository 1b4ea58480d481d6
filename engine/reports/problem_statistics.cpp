// The problem statistics: counts of the translated case and a few model
// values, each line only when it says something.
#include "engine/reports/problem_statistics.h"

#include <algorithm>
#include <utility>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/kinetics/expressions.h"
#include "engine/reports/report_support.h"

namespace solvarion {

// Writes a block of counts and then the model values and lists that apply to the case, all read
// from RunParameters and the translated lists without changing them. Zero counts and empty lists
// are left out together with their headings. It can run before the integration has resolved the
// CONVERT parameter, because it falls back on the name given in the case.
void PROBSTAT() {
  Channel& out = CH(OUTPUT);
  const RunParametersRecord& rp = RunParameters;
  out.write("(/,/,1X,19('='),' PROBLEM STATISTICS ',20('='))");
  out.write("()");

  // The order here is the order in the report. Exchange species have no counter of their own: with
  // 12 species in all and 10 chemical ones, the line shows 2.
  const std::pair<const char*, int> counts[] = {
      {"NO. OF CHEMICAL REACTIONS", rp.ReactionLineCount},
      {"NO. OF START CONCENTRATIONS", rp.ConcentrationLineCount},
      {"NO. OF PLOT EXPRESSIONS", rp.PELineCount},
      {"NO. OF PLOT COMMANDS", rp.PlotCommandCount},
      {"NO. OF SSD COMMANDS", rp.SSDCommandCount},
      {"NO. OF HEAT CAPACITY VALUES", rp.HCVLineCount},
      {"NO. OF MAXIMUM CONCENTRATIONS", rp.MaxconCount},
      {"NO. OF CHEMICAL SPECIES", rp.ChemicalSpeciesCount},
      {"NO. OF DIFFERENTIAL EQUATIONS", rp.UnknownCount},
      {"NO. OF KINETIC TERMS IN DIF.EQS.", rp.ReactionTermCount},
      {"NO. OF PRIMARY YIELDS", rp.GValueLineCount},
      {"NO. OF EXCHANGE EQUATIONS", rp.ExchangeLineCount},
      {"NO. OF EXCHANGE SPECIES", rp.SpeciesCount - rp.ChemicalSpeciesCount},
      {"NO. OF SYMBOLIC CONSTANTS", rp.SymbolCount},
      {"NO. OF REFRESHABLE PARAMETERS", rp.RPCount},
      {"NO. OF NUCLEAR REACTIONS", rp.NuclearReactionCount},
      {"NO. OF ISOTOPES", rp.IsotopeCount},
  };
  for (const auto& [label, count] : counts)
    if (count >= 1) out.write("(1X,A,T35,'=',I11)", {label, count});

  const bool heatBalance = rp.ReactionHeatsGiven;
  // One temperature is printed only when it describes the whole run and matters to it: no
  // temperature table over time, no reaction heats given, and at least some rates that depend on
  // temperature.
  if (!rp.TABLETIMETEMP && !heatBalance && rp.TemperatureDependentRates)
    out.write("(/,' TEMPERATURE OF REACTION SYSTEM (K) =',ES13.6)", {rp.TEMP});
  if (rp.IsotopesPresent || rp.NRR >= 1) {
    // The parameter index is resolved only when the integration sets up the
    // refreshable parameters, after this block; until then the name the
    // case gave with CONVERT=< says which parameter supplies the factor.
    const std::string convertName =
        rp.ConvertRPIndex > 0 ? reports::Entry(RPNames, rp.ConvertRPIndex) : Trim(ConvertUnitText);
    // A name takes precedence over the number: when a parameter supplies the factor, rp.CONVERT is
    // not shown.
    if (convertName.empty())
      out.write("(/,' CONVERSION FACTOR C =',ES13.6)", {rp.CONVERT});
    else
      out.write("(/,' CONVERSION FACTOR C = <',A)", {convertName});
  }
  if (rp.R > 0.0) out.write("(/,' GAS CONSTANT R =',ES13.6)", {rp.R});

  // The heading depends on the entries that can be listed, not on the counter alone, so it never
  // stands over an empty list. The species and exchange lists below follow the same pattern.
  const int hcv = reports::Filled(HCVLines, rp.HCVLineCount);
  if (hcv >= 1) {
    out.write("(/,' SPECIFIC HEATS',/,1X,14('-'))");
    for (int i = 1; i <= hcv; ++i) out.write("(1X,A)", {reports::Entry(HCVLines, i)});
  }
  const int maxcon = reports::Filled(MaxconList, rp.MaxconCount);
  if (maxcon >= 1) {
    out.write("(/,' MAX-CONCENTRATION SPECIES',/,1X,25('-'))");
    for (int i = 1; i <= maxcon; ++i) out.write("(1X,3A)", {"MAXCON(", reports::Entry(MaxconList, i), ")"});
  }
  // Without translated exchange code the count is 0 and the block is skipped; otherwise the
  // smaller bound keeps the loop inside ExchangeCode, whose entries ETOS turns back into text.
  const int exchange = ExchangeCode.allocated() ? std::min(rp.ExchangeLineCount, ExchangeCode.ubound()) : 0;
  if (exchange >= 1) {
    out.write("(/,' EXCHANGE EQUATION SYSTEM',/,1X,24('-'))");
    for (int i = 1; i <= exchange; ++i) out.write("(1X,A)", {Trim(ETOS(ExchangeCode(i)))});
  }
}

}  // namespace solvarion
