// The balance analysis of a reaction list and its report "Analysis.log".
#include "case/balance/reaction_analysis.h"

#include <algorithm>

#include "case/case_text.h"
#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::balance {

namespace {

using casetext::Index;
using casetext::Sub;
using casetext::Trimmed;

// An atom name as a field of at least three characters (longer names, which
// only a system of more than 99 symbols has, stay whole).
std::string Name3(const std::string& name) { return name.size() >= 3 ? name : name + std::string(3 - name.size(), ' '); }

std::string I3(std::int64_t n) { return Fmt("(I3)", {static_cast<long long>(n)}); }

// "    L*AAA  <> R*AAA": the first atom whose counts differ.
std::string Note(std::int64_t left, std::int64_t right, const std::string& name) {
  return "    " + I3(left) + "*" + Name3(name) + "  <> " + I3(right) + "*" + Name3(name);
}

std::string CountList(const CountVector& counts, std::size_t n) {
  std::string text;
  for (std::size_t k = 0; k < n; ++k) text += (k ? " " : "") + std::to_string(counts[k]);
  return text;
}

bool AllZero(const CountVector& w) {
  return std::all_of(w.begin(), w.end(), [](std::int64_t v) { return v == 0; });
}

// True when W, the right counts less the left counts, is a whole number of
// water molecules (other than none): the reaction balances when that much
// water is added to one side.
bool WaterDifference(const CountVector& w, const BalanceTables& tables) {
  const auto& atoms = tables.BalanceAtoms;
  auto h = std::find(atoms.begin(), atoms.end(), "H");
  auto o = std::find(atoms.begin(), atoms.end(), "O");
  if (h == atoms.end() || o == atoms.end()) return false;
  const std::size_t kh = static_cast<std::size_t>(h - atoms.begin());
  const std::size_t ko = static_cast<std::size_t>(o - atoms.begin());
  if (w[ko] == 0 || w[kh] != 2 * w[ko]) return false;
  for (std::size_t k = 0; k < w.size(); ++k)
    if (k != kh && k != ko && w[k] != 0) return false;
  return true;
}

// The counts of every reaction's atoms on each side. Every reaction is read
// on its own: one that cannot be read does not stop the others from being
// read.
void CountAtoms(BalanceAnalysis& a, const std::vector<std::string>& lines) {
  const std::size_t n = lines.size();
  for (std::size_t r = 0; r < n; ++r) {
    const std::string& line = lines[r];
    const int c = Index(line, ":"), e = Index(line, "="), x = Index(line, "!");
    int s = Index(line, ";");
    if (s == 0) s = static_cast<int>(Trimmed(line).size()) + 1;
    if (x > 0 && x < e) {
      a.BalanceClasses[r] = BalanceClass::Disabled;
      continue;
    }
    CountVector left, right;
    bool ok = PARSE_REACTION(Sub(line, c + 1, e - 1), left, a.tables);
    if (ok) ok = PARSE_REACTION(Sub(line, e + 1, s - 1), right, a.tables);
    if (ok) {
      a.LeftCounts[r] = std::move(left);
      a.RightCounts[r] = std::move(right);
    } else {
      // Half a reaction would pass false counts on to the symbols: a
      // reaction that cannot be read takes no part in the analysis.
      a.BalanceClasses[r] = BalanceClass::NotParsed;
    }
  }
  const std::size_t atoms = a.atomCount();
  for (std::size_t r = 0; r < n; ++r) {
    a.LeftCounts[r].resize(atoms, 0);
    a.RightCounts[r].resize(atoms, 0);
  }
}

// Compositions from one-sided occurrences: the first reaction with the atom
// on the right side only, else the first with it on the left only.
void AssignSymbols(BalanceAnalysis& a, std::size_t n, std::size_t atoms) {
  for (bool rightPass : {true, false}) {
    for (std::size_t r = 0; r < n; ++r) {
      const CountVector& L = a.LeftCounts[r];
      const CountVector& R = a.RightCounts[r];
      for (std::size_t k = 0; k < atoms; ++k) {
        if (a.AtomOnBothSides[k] || a.SymbolAssigned[k]) continue;
        const std::int64_t here = rightPass ? R[k] : L[k];
        const std::int64_t other = rightPass ? L[k] : R[k];
        if (other != 0 || here <= 0) continue;
        for (std::size_t j = 0; j < atoms; ++j) {
          const std::int64_t w = R[j] - L[j];
          a.SymbolComposition[k][j] = rightPass ? -(w / here) : w / here;
        }
        a.SymbolComposition[k][k] = 0;
        a.SymbolAssigned[k] = true;
      }
    }
  }
}

// The class of reaction R whose counts differ: balanced once the symbols'
// compositions are taken out of the difference, balanced adding water, or
// left for the report to call dubious or unbalanced.
void ClassifyUneven(BalanceAnalysis& a, std::size_t r, std::size_t atoms) {
  const CountVector& L = a.LeftCounts[r];
  const CountVector& R = a.RightCounts[r];
  CountVector w(atoms);
  for (std::size_t j = 0; j < atoms; ++j) w[j] = R[j] - L[j];
  auto below = [&] { return std::count_if(w.begin(), w.end(), [](std::int64_t v) { return v < 0; }); };
  auto above = [&] { return std::count_if(w.begin(), w.end(), [](std::int64_t v) { return v > 0; }); };
  auto subtract = [&](std::size_t k, std::int64_t f) {
    for (std::size_t j = 0; j < atoms; ++j) w[j] -= f * a.SymbolComposition[k][j];
  };
  for (std::size_t k = 0; k < atoms; ++k) {
    if (!a.AtomOnBothSides[k]) {
      if (below() == 1) {
        const std::int64_t f = -w[k];
        if (f == 0) continue;
        w[k] = 0;
        if (a.SymbolAssigned[k]) {
          subtract(k, f);
        } else if (L[k] != 0) {
          // Only the charge gets here without a composition; a left count
          // of zero gives none to divide by, and no assignment.
          for (std::size_t j = 0; j < atoms; ++j) a.SymbolComposition[k][j] = w[j] / L[k];
          a.SymbolComposition[k][k] = 0;
          a.SymbolAssigned[k] = true;
          std::fill(w.begin(), w.end(), 0);
        }
      }
      if (above() == 1) {
        const std::int64_t f = -w[k];
        if (f == 0) continue;
        w[k] = 0;
        if (a.SymbolAssigned[k]) subtract(k, f);
      }
    }
    if (AllZero(w)) {
      a.BalanceClasses[r] = BalanceClass::Balanced;
      break;
    }
  }
  if (a.BalanceClasses[r] != BalanceClass::Balanced && WaterDifference(w, a.tables))
    a.BalanceClasses[r] = BalanceClass::BalancedAddingWater;
}

// The report's lines on reaction R (SHOWN) whose counts differ, and its
// note; a reaction neither balanced adding water nor one-sided is
// unbalanced.
void LogUneven(BalanceAnalysis& a, std::size_t r, std::size_t atoms, const std::string& shown) {
  auto& log = a.AnalysisLog;
  const CountVector& L = a.LeftCounts[r];
  const CountVector& R = a.RightCounts[r];
  log.push_back("Checking reaction: " + shown);
  for (std::size_t k = 0; k < atoms; ++k) {
    if (L[k] != R[k]) {
      a.BalanceNotes[r] = Note(L[k], R[k], a.tables.BalanceAtoms[k]);
      break;
    }
  }
  bool oneSided = false;
  for (std::size_t k = 0; k < atoms; ++k)
    if ((L[k] == 0 && R[k] > 0) || (L[k] > 0 && R[k] == 0)) oneSided = true;
  log.push_back("");
  if (a.BalanceClasses[r] == BalanceClass::BalancedAddingWater) {
    log.push_back("------ Reaction balanced when adding H2O: " + shown);
  } else if (oneSided) {
    log.push_back("------ Dubious reaction: " + shown);
  } else {
    log.push_back("------ Unbalanced reaction: " + shown + Trimmed(a.BalanceNotes[r]));
    a.BalanceClasses[r] = BalanceClass::Unbalanced;
  }
  log.push_back("");
  std::string names;
  for (const std::string& name : a.tables.BalanceAtoms) names += Name3(name);
  log.push_back("Atoms [ " + names + "] - left count: (" + CountList(L, atoms) + ") - right count: (" +
                CountList(R, atoms) + ")");
}

}  // namespace

BalanceAnalysis REACTION_ANALYSIS(const std::vector<std::string>& lines, std::string_view caseName) {
  BalanceAnalysis a;
  const std::size_t n = lines.size();
  auto& log = a.AnalysisLog;

  // 1. Report start.
  const std::string title = "Reaction analysis of the case " + Trimmed(caseName);
  log.push_back("");
  log.push_back(title);
  log.push_back(std::string(title.size(), '-'));
  a.BalanceClasses.assign(n, BalanceClass::Dubious);
  a.BalanceNotes.assign(n, std::string());
  a.LeftCounts.assign(n, CountVector());
  a.RightCounts.assign(n, CountVector());

  // 2. Counting.
  CountAtoms(a, lines);
  const std::size_t atoms = a.atomCount();

  // 3. Presence on both sides of some reaction.
  a.AtomOnBothSides.assign(atoms, false);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t k = 0; k < atoms; ++k)
      if (a.LeftCounts[r][k] > 0 && a.RightCounts[r][k] > 0) a.AtomOnBothSides[k] = true;
  a.SymbolAssigned.assign(atoms, false);
  a.SymbolComposition.assign(atoms, std::vector<std::int64_t>(atoms, 0));

  // 4. Compositions of the symbols.
  AssignSymbols(a, n, atoms);

  // 5. Classification.
  for (std::size_t r = 0; r < n; ++r) {
    const std::string shown = Trimmed(lines[r]);
    if (a.BalanceClasses[r] == BalanceClass::NotParsed) {
      log.push_back("Checking reaction: " + shown);
      log.push_back("");
      log.push_back("------ Reaction not parsed: " + shown);
      a.AllBalanced = false;
      continue;
    }
    if (a.LeftCounts[r] == a.RightCounts[r]) {
      a.BalanceClasses[r] = BalanceClass::Balanced;
      continue;
    }
    ClassifyUneven(a, r, atoms);
    LogUneven(a, r, atoms, shown);
    a.AllBalanced = false;
  }
  return a;
}

bool WriteAnalysisLog(const BalanceAnalysis& analysis, const std::string& path) {
  // A file of the program's own, made afresh: a link planted at its name
  // is replaced, never written through.
  const bool ok = WriteFreshFile(path, analysis.AnalysisLog);
  if (!ok) WARN(WithWriteFailure("Unable to create the balance report " + path));
  return ok;
}

}  // namespace solvarion::balance
