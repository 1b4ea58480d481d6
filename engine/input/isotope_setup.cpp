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

Array1<std::vector<DecayLink>> MotherLists;
Array1<std::vector<DecayLink>> DaughterLists;
Array1<double> IsotopeDecayConstants;
Array1<double> DistinctDecayConstants;
Array1<int> DecayConstantIndex;
Array1<DecayTermList> IsotopeDecayTerms;

void ISOPAR(const std::string& TEXT, double& K, std::array<double, 4>& W) {
  auto fail = [&]() {
    ErrorText = "BAD NUCLEAR REACTION SPECIFIER:";
    ErrorLine = TEXT;
  };
  std::string copy = TEXT;
  CAPS(copy);
  if (NCHAR(copy, '=') != NCHAR(copy, ',') + 1) { fail(); return; }
  K = 0.0;
  W = {0.0, 0.0, 0.0, 0.0};
  static constexpr const char* keys[5] = {"K", "DA", "DB", "DG", "DN"};
  bool seen[5] = {false, false, false, false, false};
  std::size_t eq;
  while ((eq = copy.find('=')) != std::string::npos) {
    const std::string key = Trim(copy.substr(0, eq));
    copy.erase(0, eq + 1);
    int which = -1;
    for (int k = 0; k < 5; ++k)
      if (key == keys[k]) which = k;
    if (which < 0 || seen[which]) { fail(); return; }
    seen[which] = true;
    const std::size_t comma = copy.find(',');
    const std::string value = Trim(comma == std::string::npos ? copy : copy.substr(0, comma));
    copy = comma == std::string::npos ? std::string() : copy.substr(comma + 1);
    // A key given without a value ("DA=") means 0 here.
    int ierr = 0;
    const double v = value.empty() ? 0.0 : DECIMAL(value, 3, ierr);
    if (ierr != 0) { fail(); return; }
    if (which == 0) {
      if (!(v > 0.0)) { fail(); return; }
      K = v;
    } else {
      W[static_cast<std::size_t>(which - 1)] = v;
    }
  }
  if (!seen[0]) fail();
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
  int& count = RunParameters.DistinctDecayConstantCount;
  for (int i = 1; i <= ni; ++i) {
    const double lambda = IsotopeDecayConstants(i);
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
