// Nuclear-reaction specifiers and the decay graph: mother and daughter
// lists, total decay constants and their groups of (nearly) equal value.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"

namespace solvarion {

// Builds the decay graph and the per-isotope decay data held in the arrays below. ISOSETUP enters
// each reaction from both ends, sums the partial constants along an isotope's daughter list, then
// numbers the groups of nearly equal totals and creates term lists sized by the largest group. If
// it stops on an activity error, ErrorText is set, no groups are counted and the term lists are
// not created. Specifier text takes a separate path: ISOPAR lets NuclearReactionSpecifier split it
// and converts the pieces itself.
Array1<std::vector<DecayLink>> MotherLists;
Array1<std::vector<DecayLink>> DaughterLists;
Array1<double> IsotopeDecayConstants;
Array1<double> DistinctDecayConstants;
Array1<int> DecayConstantIndex;
Array1<DecayTermList> IsotopeDecayTerms;

bool NuclearReactionSpecifier(const std::string& TEXT, std::array<std::string, 5>& VALUES,
                              std::array<bool, 5>& GIVEN) {
  VALUES = {};
  GIVEN = {};
  // The keys are compared in capitals; the values are kept as written.
  std::string caps = TEXT;
  CAPS(caps);
  // n assignments need n - 1 commas, so an empty text (0 against 1) and a trailing comma "K=1," (1
  // against 2) both stop here.
  if (NCHAR(caps, '=') != NCHAR(caps, ',') + 1) return false;
  static constexpr const char* keys[5] = {"K", "DA", "DB", "DG", "DN"};
  std::size_t at = 0;
  while (true) {
    const std::size_t eq = caps.find('=', at);
    if (eq == std::string::npos) break;
    // The key is all the text since the last comma taken, so "K=1,,DA==2" passes the count (3 = 2
    // + 1) but yields the key ",DA" and is refused.
    const std::string key = Trim(caps.substr(at, eq - at));
    int which = -1;
    for (int k = 0; k < 5; ++k)
      if (key == keys[k]) which = k;
    if (which < 0 || GIVEN[static_cast<std::size_t>(which)]) return false;
    GIVEN[static_cast<std::size_t>(which)] = true;
    const std::size_t comma = caps.find(',', eq + 1);
    const std::size_t end = comma == std::string::npos ? TEXT.size() : comma;
    // Offsets found in the capitals copy are applied to TEXT, which works only while CAPS keeps
    // the length unchanged.
    VALUES[static_cast<std::size_t>(which)] = Trim(TEXT.substr(eq + 1, end - eq - 1));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return GIVEN[0];
}

void ISOPAR(const std::string& TEXT, double& K, std::array<double, 4>& W) {
  auto fail = [&]() {
    ErrorText = "BAD NUCLEAR REACTION SPECIFIER:";
    ErrorLine = TEXT;
  };
  // Zeroed first so that keys left out read as 0. A failure further on can leave values already
  // stored, as K from "K=2,DA=x".
  K = 0.0;
  W = {0.0, 0.0, 0.0, 0.0};
  std::array<std::string, 5> values;
  std::array<bool, 5> given;
  if (!NuclearReactionSpecifier(TEXT, values, given)) { fail(); return; }
  for (std::size_t which = 0; which < 5; ++which) {
    if (!given[which]) continue;
    // A key given without a value ("DA=") means 0 here.
    const std::string& value = values[which];
    int ierr = 0;
    const double v = value.empty() ? 0.0 : DECIMAL(value, 3, ierr);
    if (ierr != 0) { fail(); return; }
    if (which == 0) {
      // "K=" reads as 0 and is refused here, unlike an empty yield. The negated test also refuses
      // NaN.
      if (!(v > 0.0)) { fail(); return; }
      K = v;
    } else {
      W[which - 1] = v;
    }
  }
}

void ISOSETUP() {
  const int ni = std::max(RunParameters.IsotopeCount, 0);
  const int nr = std::max(RunParameters.NuclearReactionCount, 0);
  MotherLists.allocate(1, ni);
  DaughterLists.allocate(1, ni);
  IsotopeDecayConstants.allocate(1, ni);
  DecayConstantIndex.allocate(1, ni);
  DistinctDecayConstants.allocate(1, ni);
  RunParameters.DistinctDecayConstantCount = 0;

  for (int j = 1; j <= nr; ++j) {
    const int m = NuclearReactionIsotopes(1, j);
    const int d = NuclearReactionIsotopes(2, j);
    MotherLists(d).push_back({j, m});
    DaughterLists(m).push_back({j, d});
  }
  for (int i = 1; i <= ni; ++i) {
    double lambda = 0.0;
    // Branches add up: partial constants 0.2 and 0.3 give 0.5. With no daughter link the sum stays
    // exactly 0.0, which the next test relies on.
    for (const DecayLink& link : DaughterLists(i)) lambda += PartialDecayConstants(link.Reaction);
    IsotopeDecayConstants(i) = lambda;
    if (lambda == 0.0 && InitialActivities.allocated() && InitialActivities(i) > 0.0) {
      ErrorText = "ACTIVITY MUST NOT BE GIVEN FOR STABLE ISOTOPE:";
      ErrorLine = IsotopeNames(i);
      return;
    }
  }

  // Groups: an isotope joins the first group within 1E-5 of its own value
  // (single-precision factor); the group keeps its first member's value.
  const double relative = static_cast<double>(1.0e-5f);
  std::vector<int> members(static_cast<std::size_t>(ni) + 1, 0);
  // A reference, so each new group below updates the run parameter itself, zeroed above.
  int& count = RunParameters.DistinctDecayConstantCount;
  for (int i = 1; i <= ni; ++i) {
    const double lambda = IsotopeDecayConstants(i);
    // For lambda 0 the tolerance is 0, so stable isotopes share one group and no decaying isotope
    // can join it. For 2.0 it is about 0.00002.
    const double tolerance = lambda * relative;
    int group = 0;
    for (int m = 1; m <= count; ++m)
      if (std::fabs(lambda - DistinctDecayConstants(m)) <= tolerance) { group = m; break; }
    if (group == 0) {
      group = ++count;
      DistinctDecayConstants(group) = lambda;
    }
    DecayConstantIndex(i) = group;
    ++members[static_cast<std::size_t>(group)];
  }
  // The stable group is left out: totals 0, 0, 0, 2, 2 give 2, not 3. The minimum of 1 keeps a
  // coefficient column when nothing decays.
  int multiplicity = 0;
  for (int m = 1; m <= count; ++m)
    if (DistinctDecayConstants(m) > 0.0) multiplicity = std::max(multiplicity, members[static_cast<std::size_t>(m)]);
  RunParameters.MaxDecayMultiplicity = std::max(multiplicity, 1);

  IsotopeDecayTerms.allocate(1, ni);
  for (int i = 1; i <= ni; ++i) {
    DecayTermList& list = IsotopeDecayTerms(i);
    list.termCount = 0;
    list.rateIndex.allocate(1, 0);
    list.topPower.allocate(1, 0);
    list.coef.allocate(1, 0, 1, RunParameters.MaxDecayMultiplicity);
  }
}

void ReleaseDecayData() {
  MotherLists.release();
  DaughterLists.release();
  IsotopeDecayConstants.release();
  DistinctDecayConstants.release();
  DecayConstantIndex.release();
  IsotopeDecayTerms.release();
}

}  // namespace solvarion
