// The printed rate equations. Each equation is built in a line of LINELE + 8
// characters; blanks that must survive the joining (which drops trailing
// blanks) are held as "#" until the line is written.
#include "engine/reports/diff_equations.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/reports/report_support.h"

namespace solvarion {

namespace {

constexpr const char* kTooLong = "STRINGS TOO LONG IN PRDIFFEQ";

// The working state of one PRDIFFEQ call, shared with WRAPTEST.
struct EquationLine {
  std::string text;
  std::size_t capacity = 0;
  int lineLength = 0;
  int nameWidth = 0;
  int roomLeft = 0;
  int pieceLength = 0;

  int freshRoom() const { return lineLength - nameWidth - 8; }
  // Appends PIECE; false when the line overflowed.
  bool append(std::string_view piece) {
    CONCA(text, piece, capacity);
    return text != "&";
  }
  void write() {
    std::string line = text;
    BLKSUB(line);
    CH(OUTPUT).write("(1X,A)", {Trim(line)});
  }
};

// Breaks the line when the next piece does not fit the room left.
void WRAPTEST(EquationLine& eq) {
  if (eq.pieceLength <= eq.roomLeft) return;
  eq.write();
  eq.roomLeft = eq.freshRoom();
  eq.text.assign(static_cast<std::size_t>(eq.nameWidth + 7), '#');
}

std::string Name(int species) { return reports::Entry(SpeciesNames, species); }

}  // namespace

void PRDIFFEQ() {
  Channel& out = CH(OUTPUT);
  const RunParametersRecord& rp = RunParameters;
  out.write("(/,/,1X,14('='),' DIFFERENTIAL EQUATION SYSTEM ',15('='))");
  if (rp.IsotopesPresent) out.write("(' (WITHOUT ISOTOPIC CONTRIBUTION)')");
  if (rp.ExchangeLineCount > 0) out.write("(' (WITHOUT EXCHANGE CONTRIBUTION)')");
  out.write("()");

  EquationLine eq;
  eq.lineLength = rp.LINELE;
  eq.capacity = static_cast<std::size_t>(std::max(rp.LINELE + 8, 0));
  const int species = rp.ChemicalSpeciesCount;
  for (int s = 1; s <= species; ++s) eq.nameWidth = std::max(eq.nameWidth, static_cast<int>(Name(s).size()));

  const int terms = ReactionTerms.allocated() ? std::min(rp.ReactionTermCount, ReactionTerms.ubound()) : 0;
  const int yields = GValueSpecies.allocated() ? std::min(rp.GValueLineCount, GValueSpecies.ubound()) : 0;
  for (int s = 1; s <= species; ++s) {
    if (RunStopRequested()) return;  // the run driver reports the stop
    const std::string name = Name(s);
    eq.text.clear();
    const std::string align(static_cast<std::size_t>(eq.nameWidth) - name.size(), '#');
    if (!eq.append("D(") || !eq.append(name) || !eq.append(")/DT") || !eq.append(align) || !eq.append("=")) {
      SetError(kTooLong);
      return;
    }
    eq.roomLeft = eq.freshRoom();
    bool first = true;
    for (int k = 1; k <= terms; ++k) {
      const ReactionTerm& term = ReactionTerms(k);
      if (term.Species != s) continue;
      const std::string number = std::to_string(ReactionNumbers(term.Reaction));
      const int factor = std::abs(term.Coefficient);
      const std::string first_reactant = term.Reactant1 > 0 ? Name(term.Reactant1) : std::string();
      const std::string second_reactant = term.Reactant2 > 0 ? Name(term.Reactant2) : std::string();
      eq.pieceLength = static_cast<int>(number.size()) + 4;
      if (term.Reactant1 > 0) eq.pieceLength += static_cast<int>(first_reactant.size()) + 1;
      if (factor != 1) eq.pieceLength += 2;
      if (term.Reactant2 > 0) eq.pieceLength += static_cast<int>(second_reactant.size()) + 1;
      WRAPTEST(eq);

      const char* sign = term.Coefficient < 0 ? " -#" : (first ? "  #" : " +#");
      first = false;
      bool ok = eq.append(sign);
      if (ok && factor != 1) ok = eq.append(std::to_string(factor) + "*");
      if (ok) {
        std::string product = "K" + number;
        if (term.Reactant1 > 0) product += "*" + first_reactant;
        if (term.Reactant2 > 0) product += "*" + second_reactant;
        ok = eq.append(product);
      }
      if (!ok) {
        SetError(kTooLong);
        return;
      }
      eq.roomLeft -= eq.pieceLength;
    }
    bool hasYield = false;
    for (int g = 1; g <= yields && !hasYield; ++g) hasYield = GValueSpecies(g) == s;
    if (hasYield) {
      // Counted as the name plus 11 although the piece is 4 longer: such a
      // line may run up to 4 characters past LINELE, as the layout has it.
      eq.pieceLength = static_cast<int>(name.size()) + 11;
      WRAPTEST(eq);
      if (!eq.append(" +#G(" + name + ")*DOSERATE")) {
        SetError(kTooLong);
        return;
      }
    }
    eq.write();
  }
}

}  // namespace solvarion
