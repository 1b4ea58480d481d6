// Right-hand side, Jacobian and negative-concentration monitor of the rate
// equations built by the reaction translation.
#include "engine/kinetics/rhs.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/rate_constants.h"
#include "engine/kinetics/temp_tables.h"
#include "engine/kinetics/term_table.h"

namespace solvarion {

Array1<double> RateConstants;
Array2<unsigned char> ExchangeDependency;

namespace {

// F's own arrays: the copy of Y with the factor 1.0 of first-order terms
// appended, and the terms of the term table ordered by unknown with their
// coefficient times rate constant (kept until a rate constant changes).
struct RhsWork {
  std::vector<double> factors;
  unsigned long version = 0;  // of the term table the arrays below follow
  std::vector<int> first, second, reaction;
  std::vector<double> coefficient, rate;
  std::vector<int> parameterTerms;  // positions whose rate constant is a refreshable parameter
  // Per unknown: 1 when all its terms are first order (their second factor,
  // the 1.0 of slot NEQ, leaves the product as it is and is not read).
  std::vector<unsigned char> firstOrderOnly;
};
RhsWork Work;

// Arranges the terms of TABLE by unknown (each unknown's in their order).
void ArrangeTerms(const TermTable& table) {
  const std::size_t n = table.size();
  Work.first.resize(n);
  Work.second.resize(n);
  Work.reaction.resize(n);
  Work.coefficient.resize(n);
  Work.rate.resize(n);
  Work.parameterTerms.clear();
  for (std::size_t u = 0; u < n; ++u) {
    const auto t = static_cast<std::size_t>(table.rowTerm[u]);
    Work.first[u] = table.first[t];
    Work.second[u] = table.secondSlot[t];
    Work.reaction[u] = table.reaction[t];
    Work.coefficient[u] = table.coefficient[t];
    if (RateLaws(table.reaction[t] + 1).N < 0) Work.parameterTerms.push_back(static_cast<int>(u));
  }
  Work.firstOrderOnly.assign(static_cast<std::size_t>(table.unknowns), 1);
  for (int s = 0; s < table.unknowns; ++s)
    for (int u = table.rowStart[s]; u < table.rowStart[s + 1]; ++u)
      if (Work.second[static_cast<std::size_t>(u)] != table.unknowns) Work.firstOrderOnly[static_cast<std::size_t>(s)] = 0;
  Work.version = table.version;
}

}  // namespace

void ReleaseRhsArrays() {
  RateConstants.release();
  ReleaseRateConstantCache();
  ReleaseTermTable();
  Work = RhsWork{};
  ExchangeDependency.release();
  NegativeMinima.release();
}

namespace {

// The single-precision 1.0E-5 of the exchange-row difference quotients.
constexpr double ExchangeIncrement = 9.999999747378752E-6;

int ReactionCount() {
  return std::min(RunParameters.ReactionLineCount, RateLaws.allocated() ? RateLaws.size() : 0);
}

int TermCount() {
  return std::min(RunParameters.ReactionTermCount, ReactionTerms.allocated() ? ReactionTerms.size() : 0);
}

// A primary-yield record's value: the constant or the refreshable parameter.
double YieldOf(const GValueRecord& g) { return g.Index == 0 ? g.G : RPValues(g.Index); }

// Y(b) of a mass-action term: 1.0 for a first-order reaction.
inline double SecondFactor(const double* Y, int b) { return b > 0 ? Y[b - 1] : 1.0; }

// Keeps the first N characters of TEXT (the evaluator's message is cut so
// that the prefixed text still fits a message line).
std::string Head(const std::string& text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

double ExchangeValue(int j, double T, double* Y, int NEQ) {
  double v = 0.0;
  std::span<const double> y(Y, static_cast<std::size_t>(NEQ));
  EVALUATE(KIND_EXCHANGE, j, T, y, y, v);
  return v;
}

// Q := the difference quotient of exchange equation J by unknown I, the
// step a fixed fraction of |Y(I)|; false (Q untouched) when Y(I) is 0.
bool ExchangeQuotient(int j, int i, double T, double* Y, int NEQ, double& q) {
  const double keep = Y[i - 1];
  const double v0 = ExchangeValue(j, T, Y, NEQ);
  if (ErrorSet()) {
    Y[i - 1] = keep;
    ErrorText = "JAC ERROR 1. " + Head(ErrorText, 1010);
    ERRPRINT();
  }
  const double delta = std::fabs(keep) * ExchangeIncrement;
  Y[i - 1] = keep + delta;
  const double v1 = ExchangeValue(j, T, Y, NEQ);
  Y[i - 1] = keep;
  if (ErrorSet()) {
    ErrorText = "JAC ERROR 2. " + Head(ErrorText, 1010);
    ERRPRINT();
  }
  if (delta <= 0.0) return false;
  q = (v1 - v0) / delta;
  return true;
}

// Which unknowns each exchange equation reads, from its compiled tokens:
// built once per run (and again should the counts change).
void EnsureExchangeDependency(int NEQ, int exchanges) {
  auto& rp = RunParameters;
  if (!rp.ExchangeDependencyPending && ExchangeDependency.allocated() && ExchangeDependency.extent1() == exchanges &&
      ExchangeDependency.extent2() == NEQ)
    return;
  ExchangeDependency.allocate(1, exchanges, 1, NEQ);
  for (int j = 1; j <= exchanges; ++j) {
    const TokenRecord& rec = ExchangeCode(j);
    if (!rec.TokenCodes.allocated()) continue;
    for (int k = rec.TokenCodes.lbound(); k <= rec.TokenCodes.ubound(); ++k) {
      const int code = rec.TokenCodes(k);
      if (code == 0) break;
      const int i = code - rec.L - 1;  // band 0: time (0), species, TEMP
      if (code > rec.L && i >= 1 && i <= NEQ) ExchangeDependency(j, i) = 1;
    }
  }
  rp.ExchangeDependencyPending = false;
}

}  // namespace

// Number of compiled exchange equations: the stored ones (entries after the
// last stored line of a pre-scan count carry no species).
int ExchangeEquationCount() {
  int n = std::min({RunParameters.ExchangeLineCount, ExchangeCode.allocated() ? ExchangeCode.size() : 0,
                    ExchangeSpecies.allocated() ? ExchangeSpecies.size() : 0});
  while (n > 0 && ExchangeSpecies(n) <= 0) --n;
  return n;
}

void F(int NEQ, double T, double* Y, double* YDOT) {
  auto& rp = RunParameters;

  // Temperature: the unknown, the time-temperature curve, or the constant.
  const bool temperatureUnknown = NEQ > rp.SpeciesCount;
  if (temperatureUnknown) {
    rp.TEMP = Y[NEQ - 1];
  } else if (TimeTempTables.Temp().N > 0) {
    rp.TEMP = TableTemperature(T);
  }

  if (rp.RPCount > 0) {
    RPVALUES(T, std::span<const double>(Y, static_cast<std::size_t>(NEQ)));
    if (ErrorSet()) ERRPRINT();
  }

  // Primary yields of the irradiation pulses. Without them the mass-action
  // sums below start every dy/dt from 0.0 themselves.
  const bool yields = rp.BeamOn;
  if (yields) {
    std::fill(YDOT, YDOT + NEQ, 0.0);
    if (rp.ConvertRPIndex > 0) rp.CONVERT = RPValues(rp.ConvertRPIndex);
    const int lines = std::min(rp.GValueLineCount, GValueSpecies.allocated() ? GValueSpecies.size() : 0);
    for (int j = 1; j <= lines; ++j) {
      const int s = GValueSpecies(j);
      if (s <= 0 || s > NEQ) continue;  // an entry the reader did not fill
      YDOT[s - 1] = YieldOf(GValues(s)) * rp.CONVERT * rp.DosePerPulse / rp.RADTIME;
    }
  }

  // Rate constants at the current temperature (recomputed only where it or
  // a refreshable parameter changed), then the mass-action terms: unknown by
  // unknown, each one's terms in their order, over a copy of Y whose slot NEQ
  // holds the 1.0 of first-order terms. Every dy/dt receives the same
  // products in the same order as term by term.
  const int reactions = ReactionCount();
  if (!RateConstants.allocated() || RateConstants.size() != reactions) RateConstants.allocate(1, reactions);
  const RateConstantChange change = UpdateRateConstants(rp.TEMP, rp.R);
  const TermTable& table = CurrentTermTable(NEQ);
  const double* k = RateConstants.data();
  {
    std::vector<double>& rate = Work.rate;
    if (Work.version != table.version) {
      ArrangeTerms(table);
      for (std::size_t u = 0; u < rate.size(); ++u) rate[u] = Work.coefficient[u] * k[Work.reaction[u]];
    } else if (change == RateConstantChange::All) {
      for (std::size_t u = 0; u < rate.size(); ++u) rate[u] = Work.coefficient[u] * k[Work.reaction[u]];
    } else if (change == RateConstantChange::ParameterLaws) {
      for (int u : Work.parameterTerms)
        rate[static_cast<std::size_t>(u)] =
            Work.coefficient[static_cast<std::size_t>(u)] * k[Work.reaction[static_cast<std::size_t>(u)]];
    }
    std::vector<double>& y = Work.factors;
    y.assign(Y, Y + NEQ);
    y.push_back(1.0);
    const double* w = y.data();
    const double* g = rate.data();
    const int* first = Work.first.data();
    const int* second = Work.second.data();
    const int* start = table.rowStart.data();
    const unsigned char* firstOrderOnly = Work.firstOrderOnly.data();
    for (int s = 0; s < NEQ; ++s) {
      const int end = start[s + 1];
      int u = start[s];
      double sum = yields ? YDOT[s] : 0.0;
      if (firstOrderOnly[s]) {
        for (; u < end; ++u) sum += g[u] * w[first[u]];
      } else {
        for (; u < end; ++u) sum += g[u] * w[first[u]] * w[second[u]];
      }
      YDOT[s] = sum;
    }
  }

  // Exchange equations written by the user.
  const int exchanges = ExchangeEquationCount();
  for (int j = 1; j <= exchanges; ++j) {
    const double v = ExchangeValue(j, T, Y, NEQ);
    if (ErrorSet()) {
      ErrorText = "F ERROR: " + Head(ErrorText, 1014);
      ERRPRINT();
    }
    YDOT[ExchangeSpecies(j) - 1] += v;
  }

  // Dose-rate sources of the decaying isotopes (independent of the pulses).
  if (rp.IsotopesPresent) {
    if (rp.ConvertRPIndex > 0) rp.CONVERT = RPValues(rp.ConvertRPIndex);
    const std::array<double, 4> dose = IsotopeDoseRatesAt(T);
    if (IsotopeGTable.allocated()) {
      const int species = std::min(rp.SpeciesCount, IsotopeGTable.ubound2());
      for (int s = 1; s <= species && s <= NEQ; ++s) {
        for (int t = 1; t <= 4; ++t) {
          const GValueRecord& g = IsotopeGTable(t, s);
          if (g.Index == -1) continue;
          YDOT[s - 1] += dose[t - 1] * (YieldOf(g) * rp.CONVERT);
        }
      }
    }
  }

  // Heat balance: the temperature follows the reaction heats.
  if (temperatureUnknown) {
    double p = 0.0;
    for (std::size_t j = 0; j < table.heat.size(); ++j) {
      const int b = table.heatSecond[j];
      p += k[table.heatReaction[j]] * Y[table.heatFirst[j]] * (b >= 0 ? Y[b] : 1.0) * table.heat[j];
    }
    double h = 0.0;
    const int chemical = std::min(rp.ChemicalSpeciesCount, HeatCapacities.allocated() ? HeatCapacities.size() : 0);
    for (int i = 1; i <= chemical; ++i) h += HeatCapacities(i) * Y[i - 1];
    rp.HeatProduction = p;
    rp.HeatCapacitySum = h;
    if (h == 0.0) {
      ErrorText = "HEAT PRODUCTION BUT ZERO HEAT CAPACITY";
      return;
    }
    YDOT[NEQ - 1] = p / h;
  }

  // Derivatives that refreshable parameters refer to (seen at the next call).
  if (RPDerivativeUnknowns.allocated() && RPDerivativeValues.allocated()) {
    const int nd = std::min(RPDerivativeUnknowns.size(), RPDerivativeValues.size());
    for (int m = 1; m <= nd; ++m) RPDerivativeValues(m) = YDOT[RPDerivativeUnknowns(m) - 1];
  }
}

void JAC(int NEQ, double T, double* Y, int ML, int MU, double* PD, int NROWPD) {
  auto& rp = RunParameters;
  auto pd = [&](int i, int j) -> double& {
    return PD[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NROWPD)];
  };

  // Mass-action terms with the rate constants of the last F call, in the
  // order of the terms (the table's indices were checked when it was built).
  const TermTable& table = CurrentTermTable(NEQ);
  if (table.size() > 0) {
    if (!RateConstants.allocated() || RateConstants.size() < table.reactions)
      ArrayIndexFault("RateConstants", table.reactions, 1, RateConstants.allocated() ? RateConstants.size() : 0);
    const double* k = RateConstants.data();
    const auto rows = static_cast<std::size_t>(NROWPD);
    for (std::size_t t = 0; t < table.size(); ++t) {
      const double g = table.coefficient[t] * k[table.reaction[t]];
      const int a = table.first[t], b = table.second[t];
      const auto s = static_cast<std::size_t>(table.species[t]);
      PD[s + static_cast<std::size_t>(a) * rows] += g * (b >= 0 ? Y[b] : 1.0);
      if (b >= 0) PD[s + static_cast<std::size_t>(b) * rows] += g * Y[a];
    }
  }

  // Heat-balance row. With a zero heat capacity F has already set the error
  // and the run ends after the solver returns: the row stays empty.
  const double h = rp.HeatCapacitySum;
  if (NEQ > rp.SpeciesCount && h != 0.0) {
    const double p = rp.HeatProduction;
    const int reactions = ReactionCount();
    for (int r = 1; r <= reactions; ++r) {
      const double q = ReactionHeats(r);
      if (q == 0.0) continue;
      const int a = ReactantTable(1, r), b = ReactantTable(2, r);
      const double k = RateConstants(r);
      pd(NEQ, a) += SecondFactor(Y, b) * k * q / h;
      if (b > 0) pd(NEQ, b) += k * Y[a - 1] * q / h;
    }
    const int chemical = std::min(rp.ChemicalSpeciesCount, HeatCapacities.allocated() ? HeatCapacities.size() : 0);
    for (int s = 1; s <= chemical; ++s) pd(NEQ, s) = pd(NEQ, s) - (p / (h * h)) * HeatCapacities(s);
  }

  // Exchange rows by difference quotients ("Ignore exchange equations": none).
  if (rp.JT == 3) return;
  const int exchanges = ExchangeEquationCount();
  if (exchanges == 0) return;
  EnsureExchangeDependency(NEQ, exchanges);
  for (int j = 1; j <= exchanges; ++j) {
    const int s = ExchangeSpecies(j);
    for (int i = 1; i <= NEQ; ++i) {
      if (!ExchangeDependency(j, i)) continue;
      double q = 0.0;
      if (ExchangeQuotient(j, i, T, Y, NEQ, q)) pd(s, i) += q;
    }
  }
}

SparseJacobianLayout SparseJacobianSetUp(int NEQ) {
  auto& rp = RunParameters;
  SparseJacobianLayout layout;
  std::vector<std::pair<int, int>> entries;  // 1-based (row, column) while collecting
  const int terms = TermCount();
  for (int t = 1; t <= terms; ++t) {
    const ReactionTerm& e = ReactionTerms(t);
    entries.emplace_back(e.Species, e.Reactant1);
    if (e.Reactant2 > 0) entries.emplace_back(e.Species, e.Reactant2);
  }
  const bool heatRow = NEQ > rp.SpeciesCount;
  const int reactions = ReactionCount();
  const int chemical = std::min(rp.ChemicalSpeciesCount, HeatCapacities.allocated() ? HeatCapacities.size() : 0);
  if (heatRow) {
    for (int r = 1; r <= reactions; ++r) {
      if (ReactionHeats(r) == 0.0) continue;
      entries.emplace_back(NEQ, ReactantTable(1, r));
      if (ReactantTable(2, r) > 0) entries.emplace_back(NEQ, ReactantTable(2, r));
    }
    for (int s = 1; s <= chemical; ++s) entries.emplace_back(NEQ, s);
    // Difference quotients see the temperature in every rate constant.
    if (rp.JT == 2)
      for (int i = 1; i <= NEQ; ++i) entries.emplace_back(i, NEQ);
  }
  const int exchanges = rp.JT == 3 ? 0 : ExchangeEquationCount();
  if (exchanges > 0) {
    EnsureExchangeDependency(NEQ, exchanges);
    for (int j = 1; j <= exchanges; ++j)
      for (int i = 1; i <= NEQ; ++i)
        if (ExchangeDependency(j, i)) entries.emplace_back(ExchangeSpecies(j), i);
  }
  for (auto& [i, j] : entries) {
    --i;
    --j;
  }
  layout.Pattern = SparsePattern::withDiagonal(NEQ, std::move(entries));
  const SparsePattern& p = layout.Pattern;
  auto at = [&](int i, int j) { return p.find(i - 1, j - 1); };  // 1-based

  // Every place JAC adds to, in JAC's own order.
  layout.TermPositions.reserve(2 * static_cast<std::size_t>(terms));
  for (int t = 1; t <= terms; ++t) {
    const ReactionTerm& e = ReactionTerms(t);
    layout.TermPositions.push_back(at(e.Species, e.Reactant1));
    layout.TermPositions.push_back(e.Reactant2 > 0 ? at(e.Species, e.Reactant2) : -1);
  }
  if (heatRow) {
    for (int r = 1; r <= reactions; ++r) {
      if (ReactionHeats(r) == 0.0) continue;
      layout.HeatReactions.push_back(r);
      layout.HeatPositions.push_back(at(NEQ, ReactantTable(1, r)));
      layout.HeatPositions.push_back(ReactantTable(2, r) > 0 ? at(NEQ, ReactantTable(2, r)) : -1);
    }
    for (int s = 1; s <= chemical; ++s) layout.CapacityPositions.push_back(at(NEQ, s));
  }
  for (int j = 1; j <= exchanges; ++j)
    for (int i = 1; i <= NEQ; ++i)
      if (ExchangeDependency(j, i)) layout.ExchangeEntries.push_back({j, i, at(ExchangeSpecies(j), i)});
  return layout;
}

void SparseJAC(int NEQ, double T, double* Y, const SparseJacobianLayout& layout, double* VALUES) {
  auto& rp = RunParameters;
  const TermTable& table = CurrentTermTable(NEQ);
  const std::size_t terms = std::min(table.size(), layout.TermPositions.size() / 2);
  if (terms > 0) {
    if (!RateConstants.allocated() || RateConstants.size() < table.reactions)
      ArrayIndexFault("RateConstants", table.reactions, 1, RateConstants.allocated() ? RateConstants.size() : 0);
    const double* k = RateConstants.data();
    const int* position = layout.TermPositions.data();
    for (std::size_t t = 0; t < terms; ++t) {
      const double g = table.coefficient[t] * k[table.reaction[t]];
      const int a = table.first[t], b = table.second[t];
      VALUES[position[2 * t]] += g * (b >= 0 ? Y[b] : 1.0);
      if (b >= 0) VALUES[position[2 * t + 1]] += g * Y[a];
    }
  }

  const double h = rp.HeatCapacitySum;
  if (NEQ > rp.SpeciesCount && h != 0.0) {
    const double p = rp.HeatProduction;
    for (std::size_t m = 0; m < layout.HeatReactions.size(); ++m) {
      const int r = layout.HeatReactions[m];
      const double q = ReactionHeats(r);
      const int a = ReactantTable(1, r), b = ReactantTable(2, r);
      const double k = RateConstants(r);
      VALUES[layout.HeatPositions[2 * m]] += SecondFactor(Y, b) * k * q / h;
      if (b > 0) VALUES[layout.HeatPositions[2 * m + 1]] += k * Y[a - 1] * q / h;
    }
    for (std::size_t s = 1; s <= layout.CapacityPositions.size(); ++s) {
      double& v = VALUES[layout.CapacityPositions[s - 1]];
      v = v - (p / (h * h)) * HeatCapacities(static_cast<int>(s));
    }
  }

  for (const SparseJacobianLayout::ExchangeEntry& x : layout.ExchangeEntries) {
    double q = 0.0;
    if (ExchangeQuotient(x.Equation, x.Unknown, T, Y, NEQ, q)) VALUES[x.Position] += q;
  }
}

void NEGMONIT(double T, const double* Y) {
  auto& rp = RunParameters;
  const int n = rp.ChemicalSpeciesCount;
  if (!NegativeMinima.allocated() || NegativeMinima.Value.size() != n) NegativeMinima.allocate(n);
  for (int i = 1; i <= n; ++i) {
    const double y = Y[i - 1];
    if (y < NegativeMinima.Value(i)) {
      NegativeMinima.Value(i) = y;
      NegativeMinima.Time(i) = T;
      NegativeMinima.Marked(i) = 1;
      if (y < rp.NegativeMinimum) {
        rp.NegativeMinimum = y;
        rp.NegativeMinimumTime = T;
        rp.NegativeMinimumSpecies = i;
      }
    }
  }
}

}  // namespace solvarion
