/*
 * Checks the isotope decay engine against closed-form solutions and exact error reports. The tests
 * feed a small case file through ReadCase, which sets up the engine's global tables and runs
 * DATAISOT; they then evaluate the resulting decay terms, activity ratios, dose rates or error
 * fields. ISOPAR and NuclearReactionSpecifier are instead called directly on specifier texts.
 * Results live in globals such as RunParameters, ErrorText and IsotopeNames, so a test must call
 * ReadCase before it looks at them, and a second call replaces what the first one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"
#include "engine/input/translation.h"

namespace solvarion {
namespace {

// Reads FILE_TEXT as a case file with the species and parameters given,
// running the isotope block reader as the case reader does.
void ReadCase(const std::string& fileText, const std::vector<std::string>& species = {"OH", "H2O2"},
              const std::vector<std::string>& rps = {"k1"}) {
  // The engine's state outlives a test, so it is cleared before anything is set. The record must
  // be reset first, because the counts assigned below would otherwise be wiped again.
  RunParameters = RunParametersRecord{};
  ErrorText.clear();
  ErrorLine.clear();
  ReleaseIsotopeData();
  ReleaseTranslation();
  const int ns = static_cast<int>(species.size());
  // Slot 0 is taken by TIME, so species are numbered from 1: with the default list OH is 1 and
  // H2O2 is 2. The G-table checks further down rely on these numbers.
  SpeciesNames.allocate(0, ns + 2);
  SpeciesNames(0) = "TIME";
  for (int i = 1; i <= ns; ++i) SpeciesNames(i) = species[static_cast<std::size_t>(i - 1)];
  RunParameters.ChemicalSpeciesCount = RunParameters.SpeciesCount = ns;
  RPNames.allocate(1, static_cast<int>(rps.size()));
  for (std::size_t i = 0; i < rps.size(); ++i) RPNames(static_cast<int>(i) + 1) = rps[i];
  RunParameters.RPCount = static_cast<int>(rps.size());

  // The process id keeps test programs that run at the same time out of each other's directory.
  // Calls within one process reuse the same path one after the other.
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion_iso_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "case.dat";
  {
    // The inner scope closes the stream before the reader opens the file, so the text is fully
    // written by then. Binary mode keeps the line ends exactly as given.
    std::ofstream out(path, std::ios::binary);
    out << fileText;
  }
  // A fatal assertion needs a function that returns void, and it leaves only this helper: the
  // calling test carries on. Read errors do not fail here; they stay in ErrorText for the caller
  // to check.
  ASSERT_TRUE(CH(INPUT).open(path.string(), true));
  RunParameters.CurrentBlock = "$ISOTOPE";
  DATAISOT();
  CH(INPUT).close();
  std::filesystem::remove_all(dir);
}

// Wraps the lines in a block header and an end line. The header is in mixed case here, while other
// tests write $ISOTOPES and $ISOTOPE, so the reader has to accept these spellings alike.
std::string Block(const std::vector<std::string>& lines) {
  std::string text = "$Isotopes\n";
  for (const std::string& l : lines) text += l + "\n";
  return text + "$ENDDATA\n";
}

// Finds the 1-based number of a name. An unknown name is recorded as a failure without stopping
// the test, and 1 is returned so that the caller's array lookups go on with an index that exists
// once an isotope has been read.
int Isotope(const std::string& name) {
  for (int i = 1; i <= RunParameters.IsotopeCount; ++i)
    if (IsotopeNames(i) == name) return i;
  ADD_FAILURE() << "no isotope " << name;
  return 1;
}

// The amount an isotope's term list stands for, at time t.
double Amount(int iso, double t) {
  const DecayTermList& L = IsotopeDecayTerms(iso);
  double sum = 0.0;
  // A term k belongs to one group of equal decay constants, and rateIndex(k) leads to that group's
  // constant. Within the term, coefficient p goes with t^(p-1)/(p-1)!, so p = 1 is a plain
  // exponential.
  for (int k = 1; k <= L.termCount; ++k) {
    const double e = std::exp(-DistinctDecayConstants(L.rateIndex(k)) * t);
    double power = 1.0;  // t^(p-1)/(p-1)!
    for (int p = 1; p <= L.topPower(k); ++p) {
      sum += L.coef(k, p) * e * power;
      // Steps the factor from t^(p-1)/(p-1)! to t^p/p!. For t = 2 it runs 1, 2, 2, 1.333.
      power *= t / p;
    }
  }
  return sum;
}

// Closed form of the n-th member of a linear chain with distinct constants.
double Bateman(double x, const std::vector<double>& lambda, std::size_t n, double t) {
  double product = x;
  // Only the constants of the members before n multiply the amount, as they are the rates that
  // feed it. For n = 1 the loop does not run and the result is x exp(-lambda[0] t).
  for (std::size_t i = 0; i + 1 < n; ++i) product *= lambda[i];
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double denominator = 1.0;
    for (std::size_t j = 0; j < n; ++j)
      if (j != i) denominator *= lambda[j] - lambda[i];
    sum += std::exp(-lambda[i] * t) / denominator;
  }
  return product * sum;
}

TEST(IsotopeSpecifierTest, AcceptedAndRefused) {
  // The weights w stand in the order DA, DB, DG, DN, whatever the order in the text:
  // "DN=4,K=2,DB=3" gives {0, 3, 0, 4}. For refused texts k and w are fillers that are not
  // compared.
  struct Case { std::string text; bool ok; double k; std::array<double, 4> w; };
  const std::vector<Case> cases{
      {"k=1.2E-4,da=0.5", true, 1.2e-4, {0.5, 0, 0, 0}},
      {"K=1E-3,DA=", true, 1e-3, {0, 0, 0, 0}},
      {"K=1E-3,DG=-0.2", true, 1e-3, {0, 0, -0.2, 0}},
      {"DN=4,K=2,DB=3", true, 2.0, {0, 3, 0, 4}},
      {"db=2.0E-5,k=3.0085e-6", true, 3.0085e-6, {0, 2.0e-5, 0, 0}},
      {"K=1E-3,DA=1,DA=2", false, 0, {}},
      {"K=1E-3;DA=1", false, 0, {}},
      {"K=0", false, 0, {}},
      {"K=-1", false, 0, {}},
      {"DA=1", false, 0, {}},
      {"K=1E-3,DX=1", false, 0, {}},
      {"KK=1", false, 0, {}},
      {"K=x", false, 0, {}},
      {"", false, 0, {}},
  };
  for (const Case& c : cases) {
    ErrorText.clear();
    ErrorLine.clear();
    // The column, k and the weights start at values no accepted row expects. A weight missing from
    // the text must therefore be set to 0 by ISOPAR, not merely left alone, and a refusal must
    // leave the column at 5.
    RunParameters.ErrorColumn = 5;
    double k = -7.0;
    std::array<double, 4> w{9, 9, 9, 9};
    ISOPAR(c.text, k, w);
    if (c.ok) {
      EXPECT_FALSE(ErrorSet()) << c.text;
      EXPECT_DOUBLE_EQ(k, c.k) << c.text;
      for (int t = 0; t < 4; ++t) EXPECT_DOUBLE_EQ(w[static_cast<std::size_t>(t)], c.w[static_cast<std::size_t>(t)]) << c.text;
    } else {
      EXPECT_EQ(ErrorText, "BAD NUCLEAR REACTION SPECIFIER:") << c.text;
      EXPECT_EQ(ErrorLine, c.text);
      EXPECT_EQ(RunParameters.ErrorColumn, 5);
    }
    // The texts the window shows of the specifier are those the run reads,
    // letter case kept, in any order.
    std::array<std::string, 5> values;
    std::array<bool, 5> given;
    // The call is made for refused texts too, but its result is judged only for accepted ones.
    const bool form = NuclearReactionSpecifier(c.text, values, given);
    if (!c.ok) continue;
    ASSERT_TRUE(form) << c.text;
    // Here K comes first and the four weights follow, one place later than in w.
    const std::array<double, 5> read{c.k, c.w[0], c.w[1], c.w[2], c.w[3]};
    for (std::size_t i = 0; i < 5; ++i) {
      int ierr = 0;
      // An empty text counts as 0, which matches what ISOPAR yields for "DA=".
      const double v = values[i].empty() ? 0.0 : DECIMAL(values[i], 3, ierr);
      EXPECT_EQ(ierr, 0) << c.text;
      EXPECT_DOUBLE_EQ(v, read[i]) << c.text << " " << i;
      // A non-empty text must appear unchanged in the specifier, so 3.0085e-6 has to keep its
      // small e.
      if (given[i] && !values[i].empty()) {
        EXPECT_NE(c.text.find(values[i]), std::string::npos) << values[i];
      }
    }
  }
}

TEST(DecayChainTest, ThreeMemberChainFollowsTheBatemanSolution) {
  // A -> B -> C -> D (stable); start activity only for A.
  ReadCase(Block({"NR1: A = B ; K=0.3", "NR2:B=C;K=0.1", "NR3:C=D;K=0.05", "ACTIVITY(A)=3.0"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText << " " << ErrorLine;
  ASSERT_TRUE(RunParameters.IsotopesPresent);
  // The starting amount is activity divided by decay constant, here 10. Isotopes are numbered by
  // first mention, so A to D are 1 to 4 and match the member number n; D has constant 0 because
  // nothing consumes it.
  const double x = 3.0 / 0.3;
  const std::vector<double> lambda{0.3, 0.1, 0.05, 0.0};
  for (double t : {0.0, 0.5, 3.0, 10.0, 40.0, 200.0}) {
    for (std::size_t n = 1; n <= 4; ++n) {
      const double expected = Bateman(x, lambda, n, t);
      // The part of the tolerance that scales with x is needed where the expected amount is 0, as
      // for B, C and D at t = 0.
      EXPECT_NEAR(Amount(static_cast<int>(n), t), expected, 1e-12 * x + 1e-12 * std::fabs(expected)) << n << " t=" << t;
    }
  }
  // The stable end: N_D = x (1 - ...) tends to x.
  EXPECT_NEAR(Amount(4, 1.0e4), x, 1e-9);
  Array1<double> r;
  // For A the ratio is the activity at t over the starting activity, exp(-0.3 * 2) = 0.549. An
  // isotope without a starting activity has nothing to divide by and must give exactly 0.
  ISORATIO(2.0, r);
  ASSERT_EQ(r.size(), 4);
  EXPECT_NEAR(r(1), std::exp(-0.6), 1e-15);
  EXPECT_EQ(r(2), 0.0);  // produced only by decay
  EXPECT_EQ(r(4), 0.0);
  ISORATIO(0.0, r);
  EXPECT_DOUBLE_EQ(r(1), 1.0);
}

TEST(DecayChainTest, AMiddleIsotopeStartedAtZeroFollowsBateman) {
  // Mo99 -> Tc99m -> Tc99 with Tc99m given as starting at 0: the same
  // amounts as with no activity line for it.
  ReadCase(Block({"NR1:Mo99=Tc99m;K=0.01", "NR2:Tc99m=Tc99;K=0.115", "ACTIVITY(Mo99)=2.0", "ACTIVITY(Tc99m)=0.0"}));
  // A start of 0 is accepted because Tc99m is itself produced by NR1. For the top of a chain the
  // same value is refused, as RefusedLines shows.
  ASSERT_FALSE(ErrorSet()) << ErrorText << " " << ErrorLine;
  const double x = 2.0 / 0.01;
  const std::vector<double> lambda{0.01, 0.115, 0.0};
  for (double t : {0.0, 1.0, 10.0, 100.0})
    for (std::size_t n = 1; n <= 3; ++n) {
      const double expected = Bateman(x, lambda, n, t);
      EXPECT_NEAR(Amount(static_cast<int>(n), t), expected, 1e-12 * x) << n << " t=" << t;
    }
}

TEST(DecayChainTest, EqualDecayConstantsGivePowersOfTime) {
  // A -> B -> C -> S with lambda 0.2 for A, B and C (C's within the
  // grouping tolerance), S stable.
  ReadCase(Block({"NR1:A=B;K=0.2", "NR2:B=C;K=0.2", "NR3:C=S;K=0.2000006", "ACTIVITY(A)=0.4"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  // The two groups are the one near 0.2, shared by A, B and C, and the 0 of the stable S.
  EXPECT_EQ(RunParameters.DistinctDecayConstantCount, 2);
  EXPECT_EQ(RunParameters.MaxDecayMultiplicity, 3);
  EXPECT_DOUBLE_EQ(IsotopeDecayConstants(3), 0.2000006);  // own value kept
  const double x = 2.0, l = 0.2;
  const DecayTermList& B = IsotopeDecayTerms(2);
  // B has a single term of the form (c1 + c2 t) exp(-0.2 t). It starts empty, so c1 is 0, and c2
  // is the feed from A at time 0, 0.2 * 2 = 0.4.
  ASSERT_EQ(B.termCount, 1);
  EXPECT_EQ(B.topPower(1), 2);
  EXPECT_EQ(B.coef(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(B.coef(1, 2), l * x);
  for (double t : {0.0, 1.0, 5.0, 20.0}) {
    EXPECT_NEAR(Amount(2, t), x * l * t * std::exp(-l * t), 1e-13) << t;
    EXPECT_NEAR(Amount(3, t), x * l * l * t * t / 2.0 * std::exp(-l * t), 1e-13) << t;
    // Stable end: everything that left C.
    // C decays with the group's constant but hands on with its own K.
    const double decayed = 0.2000006 / l * x * (1.0 - std::exp(-l * t) * (1.0 + l * t + l * l * t * t / 2.0));
    EXPECT_NEAR(Amount(4, t), decayed, 1e-13) << t;
  }
}

TEST(DecayChainTest, BranchesOwnActivitiesAndSharedGroups) {
  // M decays into D1 and D2; D2 has its own activity; two mothers of one group
  // feed a daughter of that group.
  ReadCase(Block({"NR1:M=D1;K=1E-3", "NR2:M=D2;K=3E-3", "NR3:D2=S;K=0.01", "ACTIVITY(M)=4E-3",
                  "ACTIVITY(D2)=0.01", "NR4:P=R;K=0.1", "NR5:Q=R;K=0.1", "NR6:R=T;K=0.1",
                  "ACTIVITY(P)=0.1", "ACTIVITY(Q)=0.2"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  const int m = Isotope("M"), d1 = Isotope("D1"), d2 = Isotope("D2"), r = Isotope("R");
  EXPECT_DOUBLE_EQ(IsotopeDecayConstants(m), 4e-3);
  ASSERT_EQ(DaughterLists(m).size(), 2u);
  EXPECT_EQ(DaughterLists(m)[0].Reaction, 1);
  EXPECT_EQ(DaughterLists(m)[1].Reaction, 2);
  EXPECT_EQ(IsotopeDecayConstants(d1), 0.0);  // stable
  for (double t : {0.0, 10.0, 300.0}) {
    // Stable daughter of M: K1 x (1 - exp(-lambda t)) / lambda, x = 1.
    EXPECT_NEAR(Amount(d1, t), 1e-3 * (1.0 - std::exp(-4e-3 * t)) / 4e-3, 1e-12) << t;
    // Only the branch constant 3e-3 feeds D2, while M's total of 4e-3 governs how fast the feed
    // fades. The factor in front is 0.5.
    const double fed = 3e-3 / (0.01 - 4e-3) * (std::exp(-4e-3 * t) - std::exp(-0.01 * t));
    EXPECT_NEAR(Amount(d2, t), std::exp(-0.01 * t) + fed, 1e-12) << t;
    // R: (0.1*1 + 0.1*2) t exp(-0.1 t), no division by zero.
    EXPECT_NEAR(Amount(r, t), 0.3 * t * std::exp(-0.1 * t), 1e-12) << t;
  }
  Array1<double> ratio;
  ISORATIO(0.0, ratio);
  EXPECT_DOUBLE_EQ(ratio(d2), 1.0);
  ISORATIO(50.0, ratio);
  EXPECT_GT(ratio(d2), 0.0);
  // D2 starts at amount 1, so the ratio equals its amount: 0.6065 + 0.5 * (0.8187 - 0.6065) =
  // 0.7126.
  EXPECT_NEAR(ratio(d2), std::exp(-0.5) + 3e-3 / 6e-3 * (std::exp(-0.2) - std::exp(-0.5)), 1e-12);
  // R holds a positive amount at t = 50, yet its ratio is 0, since no starting activity was given
  // for it.
  EXPECT_EQ(ratio(r), 0.0);
}

TEST(DecayChainTest, DaughterFedFasterThanItDecaysGrows) {
  ReadCase(Block({"NR1:A=B;K=1.0", "NR2:B=C;K=0.01", "ACTIVITY(A)=1", "ACTIVITY(B)=0.01"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  Array1<double> ratio;
  ISORATIO(0.0, ratio);
  EXPECT_DOUBLE_EQ(ratio(2), 1.0);
  ISORATIO(1.0, ratio);
  // Both isotopes start at amount 1. After one time unit B has kept 0.990 and gained about 0.628,
  // so the ratio is near 1.62 and must not be capped at 1.
  EXPECT_GT(ratio(2), 1.5);
}

TEST(DecayChainTest, DoseRatesFollowTheAmounts) {
  ReadCase(Block({"NR1:A=B;K=0.5,DA=2,DG=1", "NR2:A=C;K=0.5,DA=1", "ACTIVITY(A)=1"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  // The first index is the radiation type from 1 to 4 in the order DA, DB, DG, DN, the second the
  // isotope. The weights of both branches add up, 2 + 1 = 3.
  EXPECT_DOUBLE_EQ(IsotopeDoseRates(1, 1), 3.0);
  EXPECT_DOUBLE_EQ(IsotopeDoseRates(3, 1), 1.0);
  const auto d = IsotopeDoseRatesAt(2.0);
  // The returned values are indexed from 0, so d[0] is type 1. A's constant is 0.5 + 0.5 = 1,
  // which gives exp(-2) at t = 2.
  EXPECT_NEAR(d[0], 3.0 * std::exp(-2.0), 1e-14);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_NEAR(d[2], std::exp(-2.0), 1e-14);
  EXPECT_EQ(d[3], 0.0);
}

TEST(DecayChainTest, CyclesAreRefused) {
  // The cases are a loop of two, an isotope that decays into itself, and a loop between C and D
  // that lies upstream of A. In the last one the first reaction is not part of the loop, so a
  // search that looked only downstream from A would miss it.
  for (const auto& lines : std::vector<std::vector<std::string>>{
           {"NR1:X=Y;K=1", "NR2:Y=X;K=1"},
           {"NR1:X=X;K=1"},
           {"NR1:A=B;K=1", "NR2:C=A;K=1", "NR3:D=C;K=1", "NR4:C=D;K=1"}}) {
    ReadCase(Block(lines));
    EXPECT_EQ(ErrorText, "ISOTOPE ERROR: CIRCULAR DEFINITION DETECTED") << lines[0];
  }
}

TEST(DecayChainTest, DecayConstantGroups) {
  ReadCase(Block({"NR1:A=S;K=1.0E-3", "NR2:B=S;K=1.000005E-3"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.DistinctDecayConstantCount, 2);  // one group and the stable one
  EXPECT_EQ(DecayConstantIndex(Isotope("A")), DecayConstantIndex(Isotope("B")));
  ReadCase(Block({"NR1:A=S;K=1.0E-3", "NR2:B=S;K=1.00002E-3"}));
  // A gap of 2E-8 separates these constants, while the larger gap of 6E-7 near 0.2 in the test
  // above does not. The tolerance thus goes with the size of the constants and is not a fixed
  // difference.
  EXPECT_EQ(RunParameters.DistinctDecayConstantCount, 3);
  ReadCase(Block({"NR1:A=S;K=1E-3", "NR2:B=S;K=1E-3", "NR3:C=S;K=1E-3", "NR4:D=S;K=2E-3", "NR5:E=S;K=2E-3"}));
  // The multiplicity is the size of the largest group, here A, B and C, although none of them
  // feeds another.
  EXPECT_EQ(RunParameters.MaxDecayMultiplicity, 3);
}

// ---- The isotope block reader ----

TEST(IsotopeReaderTest, AcceptedBlock) {
  ReadCase("* comment\n$Identification\nNR9:Q=R;K=1\n$ISOTOPES\n"
           "NR 1 : X = Y ; K = 1 , DB = 2 ! first\n"
           "NR2:Z=X;K=2\n"
           "ACTIVITY(X)=5\nACTIVITY(Z)=1\n"
           "ga(OH)=1.5\nGB(OH)=0\nGG(H2O2)=<k1\n"
           "DECAYPRINT\n"
           "DOSERATEA(X,Z)\nDOSERATEB(Y)\n"
           "$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText << " | " << ErrorLine;
  EXPECT_TRUE(RunParameters.IsotopesPresent);
  EXPECT_TRUE(RunParameters.DECAYPRINT);
  EXPECT_EQ(RunParameters.IsotopeCount, 3);
  EXPECT_EQ(IsotopeNames.vec(), (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(RunParameters.NuclearReactionCount, 2);  // the NR line of the identification block is no reaction
  // The reaction is stored without blanks and without the text after the exclamation mark.
  EXPECT_EQ(NuclearReactionLines(1), "NR1:X=Y;K=1,DB=2");
  // The first index is 1 for the mother and 2 for the daughter, the second is the reaction. In NR2
  // the mother Z is isotope 3 and the daughter X is isotope 1.
  EXPECT_EQ(NuclearReactionIsotopes(1, 2), 3);
  EXPECT_EQ(NuclearReactionIsotopes(2, 2), 1);
  EXPECT_DOUBLE_EQ(NuclearReactionDoseRates(2, 1), 2.0);
  EXPECT_DOUBLE_EQ(InitialActivities(1), 5.0);
  EXPECT_EQ(RunParameters.ActivityCount, 2);
  // Three G lines were read, but only the two with a plain number are counted and named; the one
  // that refers to k1 is not.
  EXPECT_EQ(RunParameters.IsotopeGCount, 2);
  EXPECT_EQ(IsotopeGNames(1), "ga(OH)");
  EXPECT_EQ(IsotopeGNames(2), "GB(OH)");
  // In the table, indexed by radiation type and species, Index tells where the G-value comes from:
  // 0 means a number in the line, a positive value the run parameter with that number, and -1 that
  // no line was given. GB(OH)=0 is therefore different from a missing line.
  EXPECT_EQ(IsotopeGTable(1, 1).Index, 0);
  EXPECT_DOUBLE_EQ(IsotopeGTable(1, 1).G, 1.5);
  EXPECT_EQ(IsotopeGTable(2, 1).Index, 0);
  EXPECT_EQ(IsotopeGTable(2, 1).G, 0.0);
  EXPECT_EQ(IsotopeGTable(3, 2).Index, 1);
  EXPECT_EQ(IsotopeGTable(4, 1).Index, -1);
  EXPECT_DOUBLE_EQ(IsotopeGValues(1).G, 1.5);
  EXPECT_TRUE(DoseRateSelection(1, 1));
  EXPECT_TRUE(DoseRateSelection(1, 3));
  EXPECT_FALSE(DoseRateSelection(1, 2));
  EXPECT_TRUE(DoseRateSelection(2, 2));
}

TEST(IsotopeReaderTest, AbsentBlockAndStrayLines) {
  // No isotope block, but isotope lines in another block: nothing is read.
  ReadCase("$MISCELL\nNR1:A=B;K=1\nACTIVITY(A)=1\nGA(OH)=1\n$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_FALSE(RunParameters.IsotopesPresent);
  EXPECT_EQ(RunParameters.NuclearReactionCount, 0);
  EXPECT_EQ(RunParameters.IsotopeGCount, 0);
  EXPECT_EQ(RunParameters.IsotopeCount, 0);
  // The G table must exist and be filled with -1 even without an isotope block, while the isotope
  // names stay unallocated. The dose-rate call below has to cope with that state.
  ASSERT_TRUE(IsotopeGTable.allocated());
  EXPECT_EQ(IsotopeGTable.extent2(), 2);
  for (int s = 1; s <= 2; ++s)
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(IsotopeGTable(t, s).Index, -1);
  EXPECT_FALSE(IsotopeNames.allocated());
  EXPECT_NO_THROW(IsotopeDoseRatesAt(1.0));

  // Lines outside the block next to a block: only the block's lines count.
  ReadCase("$MISCELL\nNR5:A=B;K=1\n$ISOTOPE\nNR1:X=Y;K=1\nACTIVITY(X)=1\n$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.NuclearReactionCount, 1);
  EXPECT_EQ(RunParameters.IsotopeCount, 2);

  // A block without reactions: lines read and checked, nothing completed.
  ReadCase(Block({"ACTIVITY(X)=1", "GA(OH)=2"}));
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_FALSE(RunParameters.IsotopesPresent);
  EXPECT_EQ(RunParameters.ActivityCount, 1);
  // A dose-rate selection needs known isotopes at once, so it fails without reactions. The column
  // points at the type letter, not at the name in column 11 as it does when reactions exist.
  ReadCase(Block({"DOSERATEA(X)"}));
  EXPECT_EQ(ErrorText, "ISOTOPE ERROR: IMPROPER COMMAND:");
  EXPECT_EQ(RunParameters.ErrorColumn, 9);
}

TEST(IsotopeReaderTest, RefusedLines) {
  // An empty message means the block must be accepted. Columns count from 1, so the x in GA(OH)=x
  // is column 8; 0 means that no position is reported.
  struct Case { std::vector<std::string> lines; std::string message, line; int column; };
  // Most rows start with this valid reaction, because the checks of activities against isotopes
  // run only when a reaction is present.
  const std::string nr = "NR1:A=B;K=1";
  // The rows also fix finer rules. NR2 and NR02 clash because numbers are compared, not texts. The
  // name errors report what follows the colon. In the row with FOO=1 first, the bad reaction is
  // the one named, so reactions are checked before the other lines.
  const std::vector<Case> cases{
      {{"NR1A=B;K=1"}, "MISSING : IN NR....:", "NR1A=B;K=1", 0},
      {{"NR0:A=B;K=1"}, "BAD OR MISSING IDENT-NO. IN NR....:", "NR0:A=B;K=1", 0},
      {{"NR:A=B;K=1"}, "BAD OR MISSING IDENT-NO. IN NR....:", "NR:A=B;K=1", 0},
      {{"NR2:A=B;K=1", "NR02:B=C;K=1"}, "DUPLICATE IDENT-NO. IN NR....:", "NR02:B=C;K=1", 0},
      {{"NR1:A-1=B;K=1"}, "INVALID ISOTOPE NAME:", "A-1=B;K=1", 0},
      {{"NR1:=B;K=1"}, "INVALID ISOTOPE NAME:", "=B;K=1", 0},
      {{"NR1:AB;K=1"}, "INVALID ISOTOPE NAME:", "AB;K=1", 0},
      {{"NR1:A=B"}, "INVALID ISOTOPE NAME:", "B", 0},
      {{"NR1:1A=B;K=1"}, "INVALID ISOTOPE NAME:", "1A=B;K=1", 0},
      {{"NR1:A=B;K=0"}, "BAD NUCLEAR REACTION SPECIFIER:", "K=0", 0},
      {{"FOO=1", "NR1:A-1=B;K=1"}, "INVALID ISOTOPE NAME:", "A-1=B;K=1", 0},
      {{nr, "ACTIVITY(A)3"}, "ISOTOPE ERROR: )= EXPECTED IN:", "ACTIVITY(A)3", 0},
      {{nr, "ACTIVITY(A)=1", "activity(A)=2"}, "", "", 0},
      {{nr, "ACTIVITY(A)=1", "ACTIVITY(A)=2"}, "ISOTOPE ERROR: REPEATED INPUT:", "ACTIVITY(A)=2", 0},
      {{nr, "GA(OH)=1", "GA(OH)=<k1"}, "ISOTOPE ERROR: REPEATED INPUT:", "GA(OH)=<k1", 8},
      {{nr, "GX(OH)=1"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "GX(OH)=1", 2},
      {{nr, "G(OH)=1"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "G(OH)=1", 2},
      {{nr, "GA[OH)=1"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "GA[OH)=1", 3},
      {{nr, "GA(OH)1"}, "ISOTOPE ERROR: )= EXPECTED IN:", "GA(OH)1", 4},
      {{nr, "GA(oh)=1"}, "ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:", "GA(oh)=1", 4},
      {{nr, "GA(OH)=<nope"}, "ISOTOPE ERROR: G-VALUE EQUAL TO UNKNOWN RP:", "GA(OH)=<nope", 8},
      {{nr, "GA(OH)=<"}, "ISOTOPE ERROR: G-VALUE EQUAL TO UNKNOWN RP:", "GA(OH)=<", 8},
      {{nr, "GA(OH)=x"}, "ISOTOPE ERROR: INVALID NUMBER:", "GA(OH)=x", 8},
      {{nr, "DECAYPRINT", "DECAYPRINTX"}, "ISOTOPE ERROR: REPEATED INPUT:", "DECAYPRINTX", 0},
      {{nr, "DOSERATEX(A)"}, "ISOTOPE ERROR: DOSERATE RADIATION TYPE:", "DOSERATEX(A)", 9},
      {{nr, "DOSERATE"}, "ISOTOPE ERROR: DOSERATE RADIATION TYPE:", "DOSERATE", 9},
      {{nr, "DOSERATEA(A,B,C)"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "DOSERATEA(A,B,C)", 9},
      {{nr, "DOSERATEA(A,A)"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "DOSERATEA(A,A)", 9},
      {{nr, "DOSERATEA(A)X"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "DOSERATEA(A)X", 9},
      {{nr, "DOSERATEA(Q)"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "DOSERATEA(Q)", 11},
      {{nr, "DOSERATEA(A)", "DOSERATEA(A)"}, "DUPLICATE SELECTED DOSE RATE:", "DOSERATEA(A)", 11},
      {{nr, "DOSERATEA(A)", "DOSERATEA(B,A)"}, "DUPLICATE SELECTED DOSE RATE:", "DOSERATEA(B,A)", 13},
      {{nr, "FOO=1"}, "ISOTOPE ERROR: IMPROPER COMMAND:", "FOO=1", 0},
      {{nr, "ACTIVITY(Z)=1"}, "INITIAL ACTIVITY, UNKNOWN ISOTOPE:", "ACTIVITY(Z)=1", 0},
      {{nr, "ACTIVITY(A)=0"}, "INVALID ACTIVITY DATA IN:", "ACTIVITY(A)=0", 0},
      {{nr, "ACTIVITY(A)=-2"}, "INVALID ACTIVITY DATA IN:", "ACTIVITY(A)=-2", 0},
      // The middle of a chain may start at nothing; its top may not.
      {{nr, "NR2:B=C;K=2", "ACTIVITY(A)=1", "ACTIVITY(B)=0.0"}, "", "", 0},
      {{nr, "NR2:B=C;K=2", "ACTIVITY(A)=0", "ACTIVITY(B)=1"}, "INVALID ACTIVITY DATA IN:", "ACTIVITY(A)=0", 0},
      {{nr, "NR2:B=C;K=2", "ACTIVITY(A)=1", "ACTIVITY(B)=-1"}, "INVALID ACTIVITY DATA IN:", "ACTIVITY(B)=-1", 0},
      // An activity of 0 written for a daughter with dose rates is named as such.
      {{"NR1:A=B;K=1", "NR2:B=C;K=2,DG=0.5", "ACTIVITY(A)=1", "ACTIVITY(B)=0"},
       "ACTIVITY OF 0 GIVES NO DOSE RATE: ACTIVITY > 0 REQUIRED FOR AN ISOTOPE WITH DOSE RATES IN:", "ACTIVITY(B)=0", 0},
      {{"NR1:A=B;K=1", "NR2:B=C;K=2,DG=0.5", "ACTIVITY(A)=1"}, "ACTIVITY MUST BE GIVEN FOR ISOTOPE:", "B", 0},
      {{"NR1:A=B;K=1,DA=0.5"}, "ACTIVITY MUST BE GIVEN FOR ISOTOPE:", "A", 0},
      {{"NR1:A=B;K=1,DA=-0.5"}, "", "", 0},
      {{nr, "ACTIVITY(B)=1"}, "ACTIVITY MUST NOT BE GIVEN FOR STABLE ISOTOPE:", "B", 0},
  };
  for (const Case& c : cases) {
    ReadCase(Block(c.lines));
    EXPECT_EQ(ErrorText, c.message) << c.lines.back();
    // For an accepted block the empty ErrorText is the whole check; the row's line and column are
    // fillers.
    if (c.message.empty()) continue;
    EXPECT_EQ(ErrorLine, c.line) << c.lines.back();
    EXPECT_EQ(RunParameters.ErrorColumn, c.column) << c.lines.back();
  }
}

TEST(IsotopeReaderTest, ScrambledBlocksNeverFault) {
  const std::vector<std::string> pieces{"NR", "1", "2", ":", "A", "B", "=", ";", "K", "DA", "0.5", ",",
                                        "ACTIVITY(", ")", "(", "GA", "GX", "OH", "<", "k1", "DECAYPRINT",
                                        "DOSERATE", "!", "-", "NRR"};
  // The fixed seed makes a failing block come up again at the same trial in the next run.
  unsigned seed = 3;
  auto next = [&seed](std::size_t range) {
    seed = seed * 1664525u + 1013904223u;
    // Unsigned overflow wraps by definition, so the sequence is the same wherever unsigned has the
    // same width. The shift drops the low bits, which repeat after short periods in such a
    // generator. The range must not be 0.
    return static_cast<std::size_t>((seed >> 8) % range);
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::string> lines;
    // A block gets one to five lines of up to eight pieces. Empty lines can occur, but the list
    // itself is not empty, so lines[0] below exists.
    for (std::size_t l = 0, n = 1 + next(5); l < n; ++l) {
      std::string line;
      for (std::size_t k = 0, m = next(9); k < m; ++k) line += pieces[next(pieces.size())];
      lines.push_back(line);
    }
    const std::string outside = next(2) ? "$MISCELL\nNR7:P=Q;K=1\nGA(OH)=1\n" : "";
    // A refused block is a good outcome here; only an exception fails the trial.
    ASSERT_NO_THROW(ReadCase(outside + Block(lines))) << lines[0];
    // Dose rates are evaluated only where the block was accepted and completed, to see that the
    // tables built from odd input can be used.
    if (!ErrorSet() && RunParameters.IsotopesPresent) {
      ASSERT_NO_THROW(IsotopeDoseRatesAt(3.0));
    }
  }
}

}  // namespace
}  // namespace solvarion
