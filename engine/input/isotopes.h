// Isotope decay graph and the closed-form decay chains. The amounts of the
// isotopes are not integrated: each is a sum of decay terms (kept in the
// Laplace domain) evaluated at any time on demand.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/base/arrays.h"

namespace solvarion {

// A node of an isotope's mother or daughter list: the reaction and the
// other isotope of it (the mother in MotherLists, the daughter in
// DaughterLists). Nodes stand in reaction order.
struct DecayLink {
  int Reaction = 0;
  int Isotope = 0;
};

// The Laplace-domain function
//   F(s) = sum_k sum_{p=1..topPower(k)} coef(k,p) / (s + mu(rateIndex(k)))^p
// with mu = DistinctDecayConstants; in time
//   f(t) = sum_k exp(-mu t) sum_p coef(k,p) t^(p-1)/(p-1)!.
// Terms in ascending rateIndex, each at most once; coef has
// MaxDecayMultiplicity columns. termCount 0 stands for 0.
struct DecayTermList {
  int termCount = 0;
  Array1<int> rateIndex;  // 1..termCount
  Array1<int> topPower;   // 1..termCount
  Array2<double> coef;    // (1..termCount, 1..MaxDecayMultiplicity)
};

// ---- Decay data (released by ReleaseIsotopeData / ReleaseDecayData) ----
extern Array1<std::vector<DecayLink>> MotherLists;    // per isotope: reactions producing it
extern Array1<std::vector<DecayLink>> DaughterLists;  // per isotope: reactions it decays by
extern Array1<double> IsotopeDecayConstants;          // per isotope, total lambda (0 = stable)
extern Array1<double> DistinctDecayConstants;         // 1..DistinctDecayConstantCount
extern Array1<int> DecayConstantIndex;                // per isotope: its entry above
extern Array1<DecayTermList> IsotopeDecayTerms;       // per isotope: its amount N_i(t)

// Parses a nuclear-reaction specifier "K=..,DA=..,DB=..,DG=..,DN=.." into
// K and W (W[0..3] = DA, DB, DG, DN). Failure: "BAD NUCLEAR REACTION
// SPECIFIER:" with the specifier in ErrorLine.
void ISOPAR(const std::string& TEXT, double& K, std::array<double, 4>& W);
// The value texts of a specifier as ISOPAR reads them, in any order:
// VALUES[0..4] = K, DA, DB, DG, DN, each trimmed as written, GIVEN telling
// which keys stand in TEXT. False where ISOPAR refuses the form (a "=" and
// "," count that do not match, a key other than these, a key given twice,
// no K); the values are then not to be used.
bool NuclearReactionSpecifier(const std::string& TEXT, std::array<std::string, 5>& VALUES,
                              std::array<bool, 5>& GIVEN);
// Mother / daughter lists, decay constants and their groups, empty term lists.
void ISOSETUP();
// Fills IsotopeDecayTerms; a cycle gives "ISOTOPE ERROR: CIRCULAR
// DEFINITION DETECTED".
void ISOGRAPH();

// List arithmetic of the decay chains.
DecayTermList SM_LD(double S, const DecayTermList& L);
DecayTermList ADD_LD(const DecayTermList& L1, const DecayTermList& L2);
// L := (X + L(s)) / (s + mu(DecayConstantIndex(ISO))).
void LAPLACE(double X, int ISO, DecayTermList& L);

// R(i) = N_i(T) / N_i(0) for isotopes with a start amount, else 0.
// R is (re)created with IsotopeCount entries when its size differs.
void ISORATIO(double T, Array1<double>& R);
// Dose rate of each radiation type at time T delivered by all isotopes:
// result[t-1] = sum_i IsotopeDoseRates(t, i) * R(i), t = 1..4 (A, B, G, N).
// This is what the right-hand side adds (times yield and CONVERT) and what
// the dose-rate operands of expressions give. All zero without isotopes.
std::array<double, 4> IsotopeDoseRatesAt(double T);

// Releases the decay data above.
void ReleaseDecayData();

}  // namespace solvarion
