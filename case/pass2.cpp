// The second pass of the window's reader: the case checked as a whole with
// the simulation's own routines, and the window's working copies built.
#include <string>
#include <utility>
#include <vector>

#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "engine/base/text_routines.h"
#include "engine/input/name_positions.h"
#include "engine/input/species_names.h"
#include "engine/input/translation.h"

namespace solvarion {

using namespace casetext;

void LogErrorBlock() {
  // "&" breaks the message into lines, as in the report's error block.
  std::string text = Trimmed(ErrorText);
  for (std::size_t amp; (amp = text.find('&')) != std::string::npos; text.erase(0, amp + 1))
    LogLine(text.substr(0, amp));
  LogLine(text);
  LogLine(Trimmed(ErrorLine));
  LogCaret(static_cast<std::size_t>(std::max(0, RunParameters.ErrorColumn)));
  ++InputErrorCount;
}

void CHEM_INPUT_PASS2(bool /*showmsg*/) {
  ErrorText.clear();
  ErrorLine.clear();
  // A stop during a run's read (a job's step) ends the read between its
  // stages: the part read is forgotten (LOADCASE), and a large case's
  // stages take a good part of a second each.
  for (void (*stage)() : {CheckReactionSystem, CheckExchangeAndNames, BuildReactionAndPlotLists, BuildDataFileList,
                          CheckPlotAndSSDCommands, CheckIsotopeYields, CheckPulsesAndNuclearReactions,
                          SettleOutputAndUnits}) {
    if (RunStopRequested()) return;
    stage();
  }
}

void CheckReactionSystem() {
  auto& p = RunParameters;
  const int all = p.ReactionLineCount;
  // Disabled reactions ("!RE...") take no part in the translation: the
  // enabled lines are translated alone, the list set back after. A case
  // without one is translated as it stands (no copy of its lines).
  bool anyDisabled = false;
  for (int i = 1; i <= all && !anyDisabled; ++i) anyDisabled = ReactionLines(i).rfind('!', 0) == 0;
  std::vector<std::string> saved;
  if (anyDisabled) {
    saved.reserve(static_cast<std::size_t>(all));
    for (int i = 1; i <= all; ++i) saved.push_back(ReactionLines(i));
    int k = 0;
    for (int i = 1; i <= all; ++i)
      if (saved[static_cast<std::size_t>(i - 1)].rfind('!', 0) != 0) ReactionLines(++k) = saved[static_cast<std::size_t>(i - 1)];
    p.ReactionLineCount = k;
  }
  CHEMTRAN();
  if (ErrorSet()) {
    LogErrorBlock();
    CaseChanged = true;
    ErrorText.clear();
  }
  const int enabled = p.ReactionLineCount;
  CHARGE();
  if (ErrorSet()) {
    LogErrorBlock();
    ErrorText.clear();
  }
  UnbalancedSystem = false;
  int verdict = 0;
  CHKBAL(enabled, p.ChemicalSpeciesCount, StoichiometryMatrix, verdict);
  if (verdict == 1) {
    UnbalancedSystem = true;
  } else if (verdict == 2) {  // a stop (BalanceStopped) is no fault of the case
    ErrorText = "UNEXPECTED ERROR IN SUBROUTINE CHKBAL";
    LogLine("Charge error: ");
    LogLine(ErrorText);
    LogLine(Trimmed(ErrorLine));
    ++InputErrorCount;
  }
  if (anyDisabled)
    for (int i = 1; i <= all; ++i) ReactionLines(i) = std::move(saved[static_cast<std::size_t>(i - 1)]);
  if (all >= 1) p.ReactionLineCount = all;
}

void CheckExchangeAndNames() {
  auto& p = RunParameters;
  int count = p.ChemicalSpeciesCount;
  for (int i = 1; i <= p.ExchangeLineCount; ++i) {
    const std::string& eq = ExchangeLines(i);
    const int at = Index(eq, ")/");
    const std::string name = at > 0 ? Sub(eq, 3, at - 1) : std::string();
    int n = 0, ierr = 0;
    SPECNAME(name, " ", n, ierr);
    if (ierr > 0) LogError("Error in exchange equation name: illegal syntax: " + Trimmed(name));
    if (at == 0 || !CEQUAL(eq.substr(static_cast<std::size_t>(at + 1)), "DT=")) {
      LogError("Bad syntax in left-hand side of exchange equation:");
      LogLine(Trimmed(eq));
    }
    const std::string accepted = Left(name, static_cast<std::size_t>(std::max(0, n)));
    bool known = false;
    for (int s = 1; s <= count && !known; ++s)
      known = SpeciesNames.allocated() && s <= SpeciesNames.ubound() && TrimmedName(SpeciesNames(s)) == accepted;
    if (!known) {
      // After a failed translation the list may be short: make room first.
      if (!SpeciesNames.allocated() || count + 1 > SpeciesNames.ubound()) R_RNA(count + 1 + 2);
      SpeciesNames(++count) = accepted;
    }
  }
  if (p.FSTSTP > 0.0) FirstStepAuto = false;
  if (p.HMAX > 0.0) MaxStepInfinite = false;
  p.SpeciesCount = count;
  p.UnknownCount = count + (p.ReactionHeatsGiven ? 1 : 0);
  for (int r = 1; r <= p.RPCount; ++r) {
    const std::string name = Trimmed(RPNames(r));
    if (name.empty()) continue;
    for (int s = 1; s <= count; ++s) {
      if (s <= SpeciesNames.ubound() && TrimmedName(SpeciesNames(s)) == name) {
        LogError("A species name cannot occur as an RP name: ");
        LogLine(name);
        break;
      }
    }
  }
}

}  // namespace solvarion
