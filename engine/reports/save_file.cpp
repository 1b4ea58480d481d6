// The restart save file. Every line that is not case input begins with
// "***" (a comment to the case reader), so the file or any part of it can be
// pasted into a case to go on from the end of this run.
#include "engine/reports/save_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/table_real.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/reports/isotope_tables.h"
#include "engine/reports/report_support.h"

namespace solvarion {

namespace {

constexpr const char* kKeyNumber = "('***',T5,33('.'),T5,A,T38,'=',ES13.6)";

// Unknown I at the end of the run: the last print column, which holds the
// values at TEND (those below 1E-99 in magnitude already 0). With PRINTS = 0
// that column is the start, so the integration's end state is taken
// instead, under the same rule for tiny values.
double FinalValue(int i) {
  if (RunParameters.PRINTS > 0 || !FinalState.Valid || !FinalState.Values.allocated() ||
      i > FinalState.Values.ubound())
    return PrintTable(i, RunParameters.PRINTS);
  const double v = FinalState.Values(i);
  return std::fabs(v) < 1.0e-99 ? 0.0 : v;
}

// Position of "D<letter>" (either case) in TEXT from FROM on; npos if none.
std::size_t DoseKey(const std::string& text, char letter, std::size_t from) {
  for (std::size_t q = from; q + 1 < text.size(); ++q)
    if ((text[q] == 'D' || text[q] == 'd') && CAPS_COPY(std::string_view(&text[q + 1], 1))[0] == letter) return q;
  return std::string::npos;
}

// The final activity of isotope J as the restart takes it: an activity that
// has decayed below what the layout can write back as a number above 0
// (or came out negative from rounding in a chain) is nothing. The case
// reader refuses an activity of 0 at the top of a chain, so such an isotope
// is written as a comment, and its dose values are scaled to 0 with it.
double RestartActivity(int j) {
  if (!FinalActivities.allocated()) return 0.0;
  const double a = FinalActivities(j);
  if (!(a > 0.0) || !std::isfinite(a)) return 0.0;
  int ierr = 0;
  const double back = DECIMAL(Fmt("(ES15.8)", {a}), SIGN_POSITIVE, ierr);
  return ierr == 0 && back > 0.0 ? a : 0.0;
}

// The nuclear reaction line S with its dose values scaled to the end of the
// run, blanks after ";" and ",".
std::string RescaledReaction(std::string S) {
  const int count = reports::Filled(NuclearReactionLines, RunParameters.NuclearReactionCount);
  int k = 0;
  for (int j = 1; j <= count && k == 0; ++j)
    if (Trim(NuclearReactionLines(j)) == Trim(S)) k = j;
  if (k > 0) {
    const int mother = NuclearReactionIsotopes(1, k);
    for (int t = 1; t <= 4; ++t) {
      const double dose = NuclearReactionDoseRates(t, k);
      if (dose == 0.0) continue;
      // A mother without start activity cannot scale its dose value: it is
      // kept as given rather than written as Inf or NaN.
      const double start = InitialActivities.allocated() ? InitialActivities(mother) : 0.0;
      const double end = RestartActivity(mother);
      double v = start != 0.0 ? dose * end / start : dose;
      int ierr = 0;
      if (DECIMAL(Fmt("(ES15.8)", {v}), SIGN_ANY, ierr) == 0.0 || ierr != 0) v = 0.0;  // below the layout
      const std::string value = Fmt("(ES15.8)", {v});
      // The dose keys stand in the specifier after the ";"; an isotope name
      // that happens to hold "DA" etc. must not be taken for one.
      const std::size_t semicolon = S.find(';');
      std::size_t q = DoseKey(S, RadiationTypeLetters[t - 1], semicolon == std::string::npos ? 0 : semicolon);
      if (q == std::string::npos) q = DoseKey(S, RadiationTypeLetters[t - 1], 0);
      if (q == std::string::npos || q + 3 > S.size()) continue;
      const std::size_t begin = q + 3;
      std::size_t stop = S.find_first_of(", ", begin);
      if (stop == std::string::npos) stop = S.size();
      S.replace(begin, stop - begin, value);
    }
  }
  SPACING(S, ";,");
  return S;
}

}  // namespace

void ISOSAVE() {
  Channel& in = CH(INPUT);
  Channel& out = CH(SAVE_CHANNEL);
  in.rewind();
  std::string R;
  bool found = false;
  while (in.readLine(R)) {
    if (CEQUAL(COMPRESS(R), "$ISOTOPE")) {
      found = true;
      break;
    }
  }
  if (!found) return;
  out.writeLine(Trim(R));
  while (in.readLine(R)) {
    const std::string S = Trim(HEAD(COMPRESS(R), 0, "!"));
    if (!S.empty() && S[0] == '$') break;
    if (CEQUAL(S, "NR")) {
      out.writeLine(Trim(RescaledReaction(S)));
    } else if (CEQUAL(S, "ACTIVITY(")) {
      const std::size_t close = S.find(")=");
      const std::string name = close == std::string::npos || close < 9 ? S.substr(std::min<std::size_t>(9, S.size()))
                                                                        : S.substr(9, close - 9);
      int j = 0;
      for (int i = 1; i <= reports::Filled(IsotopeNames, RunParameters.IsotopeCount) && j == 0; ++i)
        if (Trim(IsotopeNames(i)) == name) j = i;
      if (j > 0 && FinalActivities.allocated() && RestartActivity(j) > 0.0)
        out.write("('ACTIVITY(',A,') =',ES15.8)", {name, RestartActivity(j)});
      else if (j > 0 && FinalActivities.allocated())
        out.write("('! ACTIVITY(',A,') =',ES15.8,' : DECAYED, NOTHING LEFT TO RESTART FROM')", {name, 0.0});
      else
        out.writeLine(Trim(R));
    } else {
      out.writeLine(Trim(R));
    }
  }
}

void ENDSAV() {
  const RunParametersRecord& rp = RunParameters;
  Channel& out = CH(SAVE_CHANNEL);
  out.writeLine("*** SOLVARION SAVE FILE FOR MANUAL RESTART");
  out.writeLine("*** " + Trim(InputFileName) + rp.RunDateText);
  if (rp.IdentificationLineCount > 0) {
    std::string first = reports::Entry(IdentificationLines, 1);
    first.erase(0, std::min(first.find_first_not_of(' '), first.size()));
    out.writeLine("*** " + first);
  }
  out.writeLine("***");
  out.writeLine("*** KEY NUMBERS FOR SIMULATION:");
  // The times with every digit they need to read back as the run's own
  // (a job's next step starts at the end read here); 7 digits at least.
  for (const auto& [label, time] : {std::pair{"TIME AT BEGINNING OF SIMULATION", rp.TSTART},
                                    std::pair{"TIME AT END OF SIMULATION", rp.TEND}}) {
    const int digits = ExactTimeDigits(time, 6);
    out.write("('***',T5,33('.'),T5,A,T38,'=',A)", {label, TableReal(time, digits + 7, digits)});
  }
  out.write(kKeyNumber, {"RELATIVE INTEGRATION TOLERANCE", rp.EPS});
  if (rp.NRR > 0 || rp.IsotopesPresent) {
    if (rp.ConvertRPIndex == 0)
      out.write(kKeyNumber, {"CONVERSION FACTOR C", rp.CONVERT});
    else
      out.write("('***',T5,33('.'),T5,A,T38,'= <',A)",
                {"CONVERSION FACTOR C", reports::Entry(RPNames, rp.ConvertRPIndex)});
  }
  out.writeLine("***");
  out.writeLine("*** FINAL CONCENTRATIONS = NEXT INITIAL CONCENTRATION BY COPY/PASTE:");

  int longest = 0;
  for (int i = 1; i <= rp.SpeciesCount; ++i)
    longest = std::max(longest, static_cast<int>(reports::Entry(SpeciesNames, i).size()));
  const std::string column = Fmt("(I2.2)", {longest + 8});
  const std::string concentrationLine = "('CON(',A,')',T" + column + ",'=',ES24.16)";
  for (int i = 1; i <= rp.SpeciesCount; ++i) {
    // A stop leaves the old save file as it was; the run driver tells it.
    if (RunStopRequested()) {
      out.discard();
      return;
    }
    out.write(concentrationLine, {reports::Entry(SpeciesNames, i), FinalValue(i)});
  }
  // An integrated temperature is no concentration: the $CONCENTRATIONS block
  // would refuse it. Its own block says where it goes for a restart.
  if (rp.UnknownCount > rp.SpeciesCount) {
    out.writeLine("***");
    out.writeLine("*** FINAL TEMPERATURE = NEXT TEMP IN $MISCELLANEOUS BY COPY/PASTE:");
    out.write("('TEMP',T" + column + ",'=',ES24.16)", {FinalValue(rp.UnknownCount)});
  }

  if (rp.IsotopesPresent) {
    out.writeLine("***");
    out.writeLine("*** ISOTOPE BLOCK INTENDED TO REPLACE PREVIOUS BLOCK BEFORE RESTART:");
    ISOSAVE();
  }
  out.writeLine("***");
  out.writeLine("*** ENDSAVE ... END OF SAVE FILE");
  // Written out here so that a file that could not be written completely
  // ends the run as an error instead of passing for a restart file; it is
  // put in place with the report and the graphics table, or not at all.
  if (!out.finish()) SetError("SAVE FILE COULD NOT BE WRITTEN COMPLETELY");
}

}  // namespace solvarion
