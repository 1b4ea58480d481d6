// The reaction system of a case: the reaction lines translated into species,
// stoichiometry, reactants, rate laws and rate terms, and the charge and
// balance tests of the translated system.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/base/arrays.h"
#include "engine/base/sparse_matrix.h"
#include "engine/base/splines.h"

namespace solvarion {

// One term of the rate equations: Coefficient x k(Reaction) x C(Reactant1)
// x C(Reactant2, or 1 when 0) is added to the derivative of Species.
// Coefficient is -1 or -2 for a reactant, the factor 1..9 for a product.
struct ReactionTerm {
  int Species = 0;
  int Coefficient = 0;
  int Reaction = 0;
  int Reactant1 = 0;
  int Reactant2 = 0;
};

// ---- The translated reaction system (released by ReleaseTranslation) ----
// 0 "TIME"; 1..ChemicalSpeciesCount the chemical species in order of first
// occurrence; then the exchange-only species up to SpeciesCount; then
// "TEMP", "TEMP2". Created with 0..NS+ExchangeLineCount+2.
extern Array1<std::string> SpeciesNames;
// (reaction 1..ReactionLineCount, species 1..ChemicalSpeciesCount): net change,
// held by rows of nonzero entries.
extern SparseIntMatrix StoichiometryMatrix;
// Reaction 1..ReactionLineCount: the number n of the label "RE<n>:".
extern Array1<int> ReactionNumbers;
// (1..2, reaction): species of the reactant slots; second slot 0 for a
// first-order reaction.
extern Array2<int> ReactantTable;
// The rate law of one reaction: N 0 the A, B, EA law (A the pre-exponential
// factor), -j refreshable parameter j, n > 0 a table of n points whose
// spline Table holds. Small and flat: a case of 100,000 reactions makes
// 100,000 of them at every reading, and only a tabulated law has arrays.
struct RateLaw {
  int N = 0;
  double A = 0.0;
  std::unique_ptr<SplineTable> Table;
};
// One record per reaction.
extern Array1<RateLaw> RateLaws;
extern Array1<double> TemperatureExponents;  // B per reaction, default 0
extern Array1<double> ActivationEnergies;    // EA per reaction, default 0
extern Array1<double> ReactionHeats;         // Q per reaction, default 0
// 1..ReactionTermCount, reaction by reaction; reactant terms first.
extern Array1<ReactionTerm> ReactionTerms;

// Translates ReactionLines(1..ReactionLineCount). Only the lines actually
// stored are translated: blank entries after the last stored line (the
// pre-scan count is an upper bound) are dropped and ReactionLineCount is
// lowered to the number of lines translated. Sets ChemicalSpeciesCount and
// SpeciesCount, ReactionTermCount, ReactionHeatsGiven,
// TemperatureDependentRates. A reaction without "A=" gets A = 0.0.
// First failure: ErrorText / ErrorLine / ErrorColumn, return.
void CHEMTRAN();

// The refusals of many reaction lines gathered in one reading (the check of
// a case): while one of these lives, CHEMTRAN on its thread asks PASS at a
// refused line (its refusal in ErrorText / ErrorLine) whether to pass over
// it as a reading of the case without the line would: the line is taken
// back (its new species and its reaction forgotten) and the lines after it
// translated. A translation that passed over a line ends after the lines,
// refused with PassedOverText: the rest of the case would be judged with
// the lines in place. Never in a case with a rate table.
class ReactionRefusalPass {
 public:
  explicit ReactionRefusalPass(std::function<bool()> pass);
  ~ReactionRefusalPass();
  ReactionRefusalPass(const ReactionRefusalPass&) = delete;
  ReactionRefusalPass& operator=(const ReactionRefusalPass&) = delete;

 private:
  std::function<bool()> pass_;
  const std::function<bool()>* outer_;
};
extern const char* const PassedOverText;

// Resizing family (keeps what lies inside both shapes; creates the array
// first when it does not exist).
void R_RNA(int N);     // SpeciesNames to 0..N (created as 0..0 = "TIME")
void R_IETERM(int N);  // ReactionTerms to N entries

// Charge test of every reaction line: first failing line gives
// "ELECTRO NEUTRALITY VIOLATED OR BAD SYNTAX IN REACTION:".
void CHARGE();
// Whether CHARGE takes every reaction line.
bool EveryReactionNeutral();

// Mass-balance test of the system M (m reactions x n species, as
// StoichiometryMatrix), decided exactly. RESULT: 0 balanced, 1 not
// balanced, BalanceStopped a stop of the run ended the test (no verdict, and
// no input error). The callers still read 2 as the test's own failure, which
// exact arithmetic leaves no way to reach.
inline constexpr int BalanceStopped = 3;
void CHKBAL(int m, int n, const SparseIntMatrix& M, int& RESULT);
void CHKBAL(int m, int n, const Array2<int>& M, int& RESULT);

// Releases every array above (part of CLEANUP).
void ReleaseTranslation();

}  // namespace solvarion
