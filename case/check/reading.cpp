// A reader's reading of one case file, as the run and as the window read it.
#include "case/check/reading.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "case/case_files.h"
#include "case/case_text.h"
#include "case/check/protocol.h"
#include "case/references.h"
#include "case/text_in_copy.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/messages.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/run/run_driver.h"

namespace solvarion::casecheck {

namespace {

// Nothing of the child reaches the user: the parent tells the verdict.
class SilentPort final : public MessagePort {
 public:
  void show(Box, const std::string&, const std::string&) override {}
  char ask(Buttons, bool defaultYes, const std::string&, const std::string&) override { return defaultYes ? 'Y' : 'N'; }
  char askAll(const std::string&) override { return 'N'; }
  void setStatusText(int, const std::string&) override {}
};

class CollectedLog final : public CaseLog {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// What the run's reader takes but the run cannot mean, judged on what it
// read: a species named like a symbolic constant (an expression reads the
// species where the constant was meant), reaction heats without any heat
// capacity (the run stops at its first step). "" when neither.
std::string TakenButMeantOtherwise() {
  const RunParametersRecord& p = RunParameters;
  if (SymbolNames.allocated() && SpeciesNames.allocated()) {
    std::unordered_set<std::string> symbols;
    for (int k = 1; k <= p.SymbolCount && k <= SymbolNames.ubound(); ++k)
      symbols.insert(casetext::Trimmed(SymbolNames(k)));
    for (int s = 1; s <= p.SpeciesCount && s <= SpeciesNames.ubound(); ++s) {
      const std::string name = casetext::Trimmed(SpeciesNames(s));
      if (!name.empty() && symbols.count(name))
        return "The name " + name + " is used by the symbolic constant #" + name +
               " and by a species - an expression would read the species for the constant" + '\0' + "#" + name;
    }
  }
  if (p.ReactionHeatsGiven) {
    // The run's first step divides the heat produced by the heat capacity
    // of the solution as it starts: each species' HCV times its start
    // concentration. A sum of 0 (no heat capacity, or none of a species
    // present at the start) stops it there.
    double capacity = 0.0;
    if (HeatCapacities.allocated() && StartConcentrations.allocated()) {
      const int last = std::min({p.ChemicalSpeciesCount, HeatCapacities.ubound(), StartConcentrations.ubound()});
      for (int i = std::max(HeatCapacities.lbound(), StartConcentrations.lbound()); i <= last; ++i)
        capacity += HeatCapacities(i) * StartConcentrations(i);
    }
    if (capacity == 0.0) return std::string("HEAT PRODUCTION BUT ZERO HEAT CAPACITY") + '\0';
  }
  return {};
}

}  // namespace

UnheardReading::Silenced::Silenced() {
  SetMessagePort(std::make_shared<SilentPort>());
  SetProgressPort(nullptr);
}

UnheardReading::UnheardReading() : quiet_(std::make_shared<CollectedLog>()) {}

std::string ReadAsTheWindowDoes(const std::string& path) {
  auto log = std::make_shared<CollectedLog>();
  ScopedCaseLog scoped(log);
  ErrorText.clear();
  ErrorLine.clear();
  InputErrorCount = 0;
  const bool loaded = LOADCASE(path, false);
  if (loaded) {
    // One name for a constant and a parameter: an expression reads the
    // constant where the parameter was meant (the run takes it silently).
    const std::string clash = ClashingName();
    return clash.empty() ? std::string() : ClashText(clash) + '\0' + "#" + clash;
  }
  if (!casetext::Trimmed(ErrorText).empty()) return EngineVerdict(ErrorText, ErrorLine);
  std::string text;
  for (const std::string& l : log->lines) {
    const std::string t = casetext::Trimmed(l);
    if (t.empty() || t.find_first_not_of(" ^") == std::string::npos) continue;
    text += (text.empty() ? "" : "\r") + t;
  }
  return (text.empty() ? std::string("INPUT ERROR") : text) + '\0';
}

std::string ReadAsTheRunDoes(const std::string& path, bool sideBySide, TextsInCopy* beside, RunReading& told,
                             const std::function<bool()>& pass) {
  std::optional<TextInCopy> windows;
  const bool warmBeside = sideBySide && beside && beside->ask(path);
  if (sideBySide && !warmBeside) windows.emplace([&] { return ReadAsTheWindowDoes(path); });
  ErrorText.clear();
  ErrorLine.clear();
  told.byTheRun = false;
  try {
    // Only the run's reading passes over refused reaction lines.
    std::optional<ReactionRefusalPass> passing;
    if (pass) passing.emplace(pass);
    told.namesDataFiles = true;
    TranslateCase(path);
    told.namesDataFiles = RunParameters.DFLineCount > 0;
  } catch (const EngineErrorExit&) {
  } catch (const std::exception& e) {
    if (casetext::Trimmed(ErrorText).empty()) ErrorText = std::string("INTERNAL ERROR: ") + e.what();
  }
  CH(INPUT).close();
  if (!casetext::Trimmed(ErrorText).empty()) {
    told.byTheRun = true;
    return EngineVerdict(ErrorText, ErrorLine);
  }
  if (std::string meant = TakenButMeantOtherwise(); !meant.empty()) return meant;
  if (warmBeside)
    if (std::optional<std::string> verdict = beside->take()) return *verdict;
  if (windows)
    if (std::optional<std::string> verdict = windows->take()) return *verdict;
  return ReadAsTheWindowDoes(path);
}

}  // namespace solvarion::casecheck
