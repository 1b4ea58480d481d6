// The input echo: every section the case reader filled, in a fixed order,
// labels aligned on one "=" column.
#include "engine/reports/input_echo.h"

#include <algorithm>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/reports/report_support.h"

namespace solvarion {

using reports::Entry;

// Both texts are three characters long, so they fill the A3 field at column 44 and end in column
// 46, where the numbers of the other lines end.
std::string ONOFF(bool flag) { return flag ? " ON" : "OFF"; }

namespace {

// In these three formats the label starts in column 2, the "=" stands in column 35 and the value
// fills columns 36 to 46. A label may have at most 33 characters; T35 would put the "=" over the
// rest of a longer one.
constexpr const char* kCountLine = "(1X,A,T35,'=',I11)";
constexpr const char* kRealLine = "(1X,A,T35,'=',ES11.4)";
constexpr const char* kTextLine = "(1X,A,T35,'=',A11)";

// Each entry as the format (1X,A) writes it, a blank and the text: written
// directly, since a case may hold tens of thousands of lines.
void Lines(Channel& out, const Array1<std::string>& list, int count) {
  std::string line;
  for (int i = 1; i <= reports::Filled(list, count); ++i) {
    // The same string serves every entry; assign cuts it back to one blank, so nothing of the
    // previous entry stays behind.
    line.assign(1, ' ');
    line += Entry(list, i);
    out.writeLine(line);
  }
}

// One thirteen-character cell of the isotope yield table. A number is
// written fixed when that text reads back as the value, else with an
// exponent (4.17E-9 is no "0.000000", 1E6 no "*****").
std::string YieldCell(const GValueRecord& record) {
  // The sign of Index picks the kind of cell: below 0 no yield was given, 0 means the number in G,
  // and above 0 it is the position in RPNames of the parameter that supplies the yield.
  if (record.Index < 0) return std::string(13, ' ');
  if (record.Index == 0) {
    const std::string fixed = Fmt("(F13.6)", {record.G});
    double back = 0.0;
    // Fixed text is kept only when no digit is lost: 2.5 gives 2.500000 and reads back equal,
    // while 0.1234567 gives 0.123457, reads back different and is written as 1.23457E-01.
    // Asterisks mean the number did not fit the field.
    if (fixed.find('*') == std::string::npos && ReadFortranReal(fixed, back) && back == record.G) return fixed;
    return FmtKeepingLetter("(ES13.5)", {record.G});
  }
  // The name is cut to 12 characters so that with the "<" the text never exceeds 13; otherwise the
  // unsigned subtraction in the next line would wrap round. "G1" becomes ten blanks and "<G1".
  std::string text = "<" + Entry(RPNames, record.Index).substr(0, 12);
  return std::string(13 - text.size(), ' ') + text;
}

void EchoIsotopes(Channel& out) {
  const RunParametersRecord& rp = RunParameters;
  out.write("(/,/,1X,19('='),' INPUT DATA: ISOTOPES ',18('='))");
  out.write("(/,' NUCLEAR REACTION SYSTEM',/,1X,23('-'))");
  Lines(out, NuclearReactionLines, rp.NuclearReactionCount);
  out.write("(/,' INITIAL ACTIVITIES',/,1X,18('-'))");
  Lines(out, ActivityLines, rp.ActivityLineCount);

  // Types run along the first index of the table and species along the second. With no table the
  // count is 0, so both species loops are skipped and the yield block is left out.
  const int species = IsotopeGTable.allocated() ? std::min(rp.SpeciesCount, IsotopeGTable.ubound2()) : 0;
  // With LOWEST at 0 a number (Index 0, even if its value is zero) and a named parameter both
  // count as a yield; only blank cells do not.
  auto hasYield = [&](int s, int lowest) {
    for (int t = 1; t <= 4; ++t)
      if (IsotopeGTable(t, s).Index >= lowest) return true;
    return false;
  };
  bool any = false;
  // This pass only decides whether the heading is needed, and ends at the first species with a
  // yield.
  for (int s = 1; s <= species && !any; ++s) any = hasYield(s, 0);
  if (any) {
    // The letters fall in columns 31, 44, 57 and 70, each three columns before the right edge of
    // its 13-wide cell, the first of which covers columns 22 to 34. The colon ends the line after
    // the last letter.
    out.write("(/,' PRIMARY YIELDS',/,1X,14('-'),/,' SPECIES',T31,4(A1,:,12X))", {"A", "B", "G", "N"});
    for (int s = 1; s <= species; ++s) {
      if (!hasYield(s, 0)) continue;
      // The name starts in column 2 and the cells at column 22, so a species name of more than 20
      // characters is overwritten from there on.
      std::vector<FItem> items{Entry(SpeciesNames, s)};
      for (int t = 1; t <= 4; ++t) items.emplace_back(YieldCell(IsotopeGTable(t, s)));
      out.write("(1X,A,T22,4A13)", items);
    }
  }
  out.write("()");
  out.write(kCountLine, {"NO. OF NUCLEAR REACTIONS", rp.NuclearReactionCount});
  out.write(kCountLine, {"NO. OF INITIAL ACTIVITIES", rp.ActivityLineCount});
  out.write(kCountLine, {"NO. OF ISOTOPES", rp.IsotopeCount});
}

}  // namespace

// Works straight down RunParameters and the lists filled with it, and changes none of them. Most
// sections depend on their count being above 0, so an absent section leaves no heading; output
// control, integration parameters and the plotter step limit are written for every case.
void INP_ECHO() {
  Channel& out = CH(OUTPUT);
  const RunParametersRecord& rp = RunParameters;

  if (rp.SymbolCount > 0) {
    out.write("(/,1X,13('='),' INPUT DATA: SYMBOLIC CONSTANTS ',12('='),/)");
    for (int i = 1; i <= reports::Filled(SymbolNames, rp.SymbolCount); ++i)
      out.write("(' #',A,T27,'=',A)", {Entry(SymbolNames, i), RealWithExponentLetter("(ES13.6)", SymbolValues(i))});
  }
  if (rp.ReactionLineCount > 0) {
    out.write("(/,1X,10('='),' INPUT DATA: CHEMICAL REACTION SYSTEM ',11('='),/)");
    Lines(out, ReactionLines, rp.ReactionLineCount);
  }
  if (rp.ConcentrationLineCount > 0) {
    out.write("(/,1X,13('='),' INPUT DATA: START CONCENTRATIONS ',12('='),/)");
    Lines(out, ConcentrationLines, rp.ConcentrationLineCount);
  }

  out.write("(/,1X,15('='),' INPUT DATA: OUTPUT CONTROL ',16('='),/)");
  out.write(kCountLine, {"NO. OF PRINTOUTS FOR T > 0", rp.PRINTS});
  out.write(kCountLine, {"NO. OF SIGNIFICANT OUTPUT DIGITS", rp.DIG});
  out.write(kCountLine, {"NO. OF CHARACTERS IN OUTPUT LINE", rp.LINELE});
  if (rp.NRR > 0) out.write(kCountLine, {"IRRADIATION PRINTOUTS FOR T > 0", rp.RADPRS});
  out.write("(1X,A,T44,A3)", {"INTEGRATION STATISTICS:", ONOFF(rp.MATHINFO)});
  out.write("(1X,A,T44,A3)", {"DIFFERENTIAL EQUATIONS PRINTOUT:", ONOFF(rp.DIFFEQ)});
  if (rp.SAVE) {
    // A name that fits ends at the column of the values above; a longer one
    // is written whole, after a blank, like the input file's name: a name
    // cut short names another file.
    const std::string name = Trim(SaveFileName);
    // "SAVE FILE:" ends in column 11 and A35 fills columns 12 to 46. A name of 34 characters still
    // leaves one blank after the colon; one of 35 would touch it, hence the strict comparison.
    if (name.size() < 35)
      out.write("(1X,A,A35)", {"SAVE FILE:", name});
    else
      out.write("(1X,A,1X,A)", {"SAVE FILE:", name});
  } else
    out.write("(1X,A)", {"NO SAVE FILE"});

  if (rp.NRR > 0) {
    out.write("(/,1X,14('='),' INPUT DATA: PULSE RADIOLYSIS ',15('='))");
    out.write("()");
    out.write(kCountLine, {"NO. OF IRRADIATION PULSES", rp.NRR});
    out.write("(1X,A,T35,'=',ES11.4,1X,A)", {"TOTAL DOSE", rp.TOTALDOSE, rp.DOSEUNIT ? "GY" : "KRAD"});
    out.write(kRealLine, {"IRRADIATION TIME FOR EACH PULSE", rp.RADTIME});
    out.write(kRealLine, {"TOTAL IRRADIATION PERIOD", rp.TTRAIN});
  }
  if (rp.GValueLineCount > 0) {
    out.write("(/,' PRIMARY YIELDS',/,1X,14('-'))");
    Lines(out, GValueLines, rp.GValueLineCount);
  }
  if (rp.IsotopesPresent) EchoIsotopes(out);

  out.write("(/,1X,11('='),' INPUT DATA: INTEGRATION PARAMETERS ',12('='),/)");
  // The start and the end with the digits that show the run's span.
  const int digits = RunSpanDigits(rp.TSTART, rp.TEND);
  // Width and digits grow together: 4 digits give the width 11 of the other values, and each
  // further digit moves the right edge one column out. Both times use the same count, so they stay
  // aligned with each other.
  out.write("(1X,A,T35,'=',A)", {"TIME AT BEGINNING OF SIMULATION", TableReal(rp.TSTART, digits + 7, digits)});
  out.write("(1X,A,T35,'=',A)", {"TIME AT END OF SIMULATION", TableReal(rp.TEND, digits + 7, digits)});
  out.write(kRealLine, {"RELATIVE INTEGRATION TOLERANCE", rp.EPS});
  // Zero or a negative value stands for "not fixed by the case" and is shown as a word; HMAX below
  // follows the same rule.
  if (rp.FSTSTP <= 0.0)
    out.write(kTextLine, {"FIRST INTEGRATION STEP ATTEMPTED", "AUTOMATIC"});
  else
    out.write(kRealLine, {"FIRST INTEGRATION STEP ATTEMPTED", rp.FSTSTP});
  if (rp.HMAX <= 0.0)
    out.write(kTextLine, {"MAXIMUM INTEGRATION STEP ALLOWED", "INFINITE"});
  else
    out.write(kRealLine, {"MAXIMUM INTEGRATION STEP ALLOWED", rp.HMAX});
  out.write(kCountLine, {"JACOBIAN TYPE INDICATOR", rp.JT});

  if (rp.PELineCount > 0) {
    out.write("(/,1X,18('='),' INPUT DATA: GRAPHICS ',19('='),/)");
    out.write("(' PLOT EXPRESSIONS',/,1X,16('-'))");
    // The expressions are written back from their translated code, not from the input text. The
    // limit keeps the loop inside PECode when it holds fewer entries than there were lines, and is
    // 0 when there is no code.
    const int last = PECode.allocated() ? std::min(rp.PELineCount, PECode.ubound()) : 0;
    for (int i = 1; i <= last; ++i) out.write("(1X,A)", {Trim(ETOS(PECode(i)))});
  }
  if (rp.PlotCommandCount > 0) {
    out.write("()");
    out.write("(' PLOT COMMANDS',/,1X,13('-'))");
    Lines(out, PlotCommandList, rp.PlotCommandCount);
  }
  if (rp.SSDCommandCount > 0) {
    out.write("()");
    out.write("(' SSD COMMANDS',/,1X,12('-'))");
    Lines(out, SSDCommands, rp.SSDCommandCount);
  }
  out.write("()");
  out.write(kCountLine, {"MAXIMUM NUMBER OF PLOTTER STEPS", rp.MAXPLOTSTEPS});

  if (rp.RPCount > 0) {
    out.write("(/,1X,10('='),' DEFINITION OF REFRESHABLE PARAMETERS ',11('='),/)");
    // The three ionic-strength parameters the reader adds are not the user's.
    const int own = rp.IONIC ? rp.RPCount - 3 : rp.RPCount;
    // Leaving out the added parameters works by shortening the count, so they must be the last
    // three in the list: with IONIC and RPCount 5, only entries 1 and 2 are echoed.
    const int last = RPCode.allocated() ? std::min(own, RPCode.ubound()) : 0;
    for (int i = 1; i <= last; ++i)
      out.write("(1X,4A)", {"<", Entry(RPNames, i), " = ", Trim(ETOS(RPCode(i)))});
  }
}

}  // namespace solvarion
