// Right-hand side, Jacobian and negative-concentration monitor of the rate
// equations built by the reaction translation.
#include "engine/kinetics/rhs.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/fortran_format.h"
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

// F's own arrays. A term adds (c k) y(a) y(b) to its unknown's dy/dt, the
// factors multiplied in that order (y(b) = 1.0 for a first-order term). With
// c = +1 or -1 that value is exactly +P or -P, P = (k y(a)) y(b) of its
// reaction (a change of sign commutes with every rounding), so P is computed
// once per reaction and reactant pair and each such term only reads it; a
// term with another coefficient keeps its own product. The sums then add
// values, not products: four unknowns at a time (longest term lists first),
// their terms interleaved, so that four independent sums advance together.
// A shorter list is padded with -0.0 (x + -0.0 is x, bit for bit, for every
// x): each sum receives exactly its own terms in their order.
// Where few terms share a product (a chain of first-order reactions: two
// terms per reaction), computing and storing the products first is more work
// than it saves: there every term is an own product and each unknown's sum
// multiplies its terms out directly, the second factor left out where all of
// an unknown's terms are first order (the 1.0 changes no product).
constexpr int Lanes = 4;
constexpr int SharingWorthIt = 3;  // terms per shared product from which it pays
struct RhsWork {
  std::vector<double> factors;  // Y with the 1.0 of first-order terms at slot NEQ
  unsigned long version = 0;    // of the term table the arrays below follow
  // Shared products p: rate constant k[productReaction[p]] times the factors
  // productFirst[p] and productSecond[p]; value(p) = +P, value(products + p) = -P.
  std::vector<int> productReaction, productFirst, productSecond;
  // Own products j: (c k) y(a) y(b) with c k kept in ownRate (until a rate
  // constant changes); value(2 products + j).
  std::vector<int> ownReaction, ownFirst, ownSecond;
  std::vector<double> ownCoefficient, ownRate;
  std::vector<int> ownParameter;  // own products whose rate constant is a refreshable parameter
  // The values (the last one the padding -0.0) and, per group g of four
  // unknowns laneRow[4g..4g+3] (-1: none), the value each slot adds, slots
  // groupStart[g] .. groupStart[g+1]-1.
  std::vector<double> values;
  std::vector<int> laneRow, groupStart, slotValue;
  std::vector<int> idleRows;  // unknowns without terms
  // Direct sums: the own products are the terms ordered by unknown (the
  // term table's rowTerm order); firstOrderOnly per unknown.
  bool direct = false;
  std::vector<unsigned char> firstOrderOnly;
  bool readsOne = true;  // a product reads the 1.0 of slot NEQ (else F reads Y itself)
  // Per block of four unknowns 4q..4q+3: 1 when each has exactly two terms,
  // both first order (a chain's members): their sums advance together.
  std::vector<unsigned char> pairBlock;
};
RhsWork Work;

// Arranges the terms of TABLE into shared and own products and lanes.
void ArrangeTerms(const TermTable& table) {
  RhsWork w;
  w.factors = std::move(Work.factors);
  const int neq = table.unknowns;
  const std::size_t n = table.size();
  // Direct sums where few terms would share a product.
  {
    std::unordered_map<long long, int> pairs;
    std::size_t sharing = 0;
    for (std::size_t t = 0; t < n; ++t) {
      if (table.coefficient[t] != 1.0 && table.coefficient[t] != -1.0) continue;
      ++sharing;
      pairs.try_emplace((static_cast<long long>(table.reaction[t]) * (neq + 1) + table.first[t]) * (neq + 1) +
                            table.secondSlot[t],
                        0);
    }
    if (sharing < SharingWorthIt * pairs.size()) {
      w.direct = true;
      w.firstOrderOnly.assign(static_cast<std::size_t>(neq), 1);
      for (int s = 0; s < neq; ++s) {
        for (int u = table.rowStart[s]; u < table.rowStart[s + 1]; ++u) {
          const auto t = static_cast<std::size_t>(table.rowTerm[static_cast<std::size_t>(u)]);
          if (RateLaws(table.reaction[t] + 1).N < 0) w.ownParameter.push_back(u);
          w.ownReaction.push_back(table.reaction[t]);
          w.ownFirst.push_back(table.first[t]);
          w.ownSecond.push_back(table.secondSlot[t]);
          w.ownCoefficient.push_back(table.coefficient[t]);
          if (table.secondSlot[t] != neq) w.firstOrderOnly[static_cast<std::size_t>(s)] = 0;
        }
      }
      w.ownRate.assign(w.ownReaction.size(), 0.0);
      w.readsOne = false;
      for (int s = 0; s < neq; ++s)
        for (int u = table.rowStart[s]; u < table.rowStart[s + 1]; ++u)
          if (!w.firstOrderOnly[static_cast<std::size_t>(s)] && w.ownSecond[static_cast<std::size_t>(u)] == neq)
            w.readsOne = true;
      w.pairBlock.assign(static_cast<std::size_t>(neq / Lanes), 1);
      for (int s = 0; s < neq / Lanes * Lanes; ++s)
        if (!w.firstOrderOnly[static_cast<std::size_t>(s)] || table.rowStart[s + 1] - table.rowStart[s] != 2)
          w.pairBlock[static_cast<std::size_t>(s / Lanes)] = 0;
      w.version = table.version;
      Work = std::move(w);
      return;
    }
  }
  // The value each term reads, first as (kind, index): shared +, shared -, own.
  std::vector<std::pair<int, int>> term(n);
  std::unordered_map<long long, int> shared;  // key (reaction, first, second) -> product
  for (std::size_t t = 0; t < n; ++t) {
    const double c = table.coefficient[t];
    const int r = table.reaction[t], a = table.first[t], b = table.secondSlot[t];
    if (c == 1.0 || c == -1.0) {
      const long long key = (static_cast<long long>(r) * (neq + 1) + a) * (neq + 1) + b;
      auto [it, fresh] = shared.try_emplace(key, static_cast<int>(w.productReaction.size()));
      if (fresh) {
        w.productReaction.push_back(r);
        w.productFirst.push_back(a);
        w.productSecond.push_back(b);
      }
      term[t] = {c == 1.0 ? 0 : 1, it->second};
    } else {
      term[t] = {2, static_cast<int>(w.ownReaction.size())};
      if (RateLaws(r + 1).N < 0) w.ownParameter.push_back(static_cast<int>(w.ownReaction.size()));
      w.ownReaction.push_back(r);
      w.ownFirst.push_back(a);
      w.ownSecond.push_back(b);
      w.ownCoefficient.push_back(c);
    }
  }
  w.ownRate.assign(w.ownReaction.size(), 0.0);
  const int products = static_cast<int>(w.productReaction.size());
  const int own = static_cast<int>(w.ownReaction.size());
  const int padding = 2 * products + own;
  w.values.assign(static_cast<std::size_t>(padding) + 1, -0.0);
  auto valueOf = [&](int t) {
    const auto [kind, index] = term[static_cast<std::size_t>(t)];
    return kind == 2 ? 2 * products + index : kind * products + index;
  };

  // Lanes: the unknowns with terms, longest lists first, dealt four at a time.
  std::vector<int> rows;
  auto length = [&](int s) { return table.rowStart[s + 1] - table.rowStart[s]; };
  for (int s = 0; s < neq; ++s) (length(s) > 0 ? rows : w.idleRows).push_back(s);
  std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) { return length(x) > length(y); });
  const std::size_t groups = (rows.size() + Lanes - 1) / Lanes;
  w.laneRow.assign(groups * Lanes, -1);
  w.groupStart.assign(groups + 1, 0);
  for (std::size_t g = 0; g < groups; ++g) {
    int longest = 0;
    for (std::size_t l = 0; l < Lanes && g * Lanes + l < rows.size(); ++l) {
      w.laneRow[g * Lanes + l] = rows[g * Lanes + l];
      longest = std::max(longest, length(rows[g * Lanes + l]));
    }
    w.groupStart[g + 1] = w.groupStart[g] + Lanes * longest;
  }
  w.slotValue.assign(static_cast<std::size_t>(w.groupStart[groups]), padding);
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t l = 0; l < Lanes; ++l) {
      const int s = w.laneRow[g * Lanes + l];
      if (s < 0) continue;
      std::size_t slot = static_cast<std::size_t>(w.groupStart[g]) + l;
      for (int u = table.rowStart[s]; u < table.rowStart[s + 1]; ++u, slot += Lanes)
        w.slotValue[slot] = valueOf(table.rowTerm[static_cast<std::size_t>(u)]);
    }
  }
  w.version = table.version;
  Work = std::move(w);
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

// A primary-yield record's value: the constant or the refreshable parameter.
double YieldOf(const GValueRecord& g) { return g.Index == 0 ? g.G : RPValues(g.Index); }

// A primary yield's source G * C * dose rate (of the pulses or of the
// isotopes) that is no finite number stops the run naming the species and
// the factors, not the NaN it would leave in the first unknown the solver
// looks at.
[[noreturn]] void SourceNotFinite(int s, double g, double doseRate) {
  const RunParametersRecord& rp = RunParameters;
  const std::string name = SpeciesNames.allocated() && s <= SpeciesNames.ubound() ? Trim(SpeciesNames(s)) : "";
  ErrorText = "PRIMARY YIELD SOURCE OF " + name + " IS NOT A FINITE NUMBER:&G * C * DOSE RATE =" +
              FmtKeepingLetter("(ES11.4)", {g}) + " *" + FmtKeepingLetter("(ES11.4)", {rp.CONVERT}) + " *" +
              FmtKeepingLetter("(ES11.4)", {doseRate});
  ErrorLine.clear();
  ERRPRINT();
}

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

std::string ExchangeErrorText(const std::string& text) { return "F ERROR: " + Head(text, 1014); }

namespace {

// The temperature of the step: the unknown, the time-temperature curve, or
// the constant.
inline void SetTemperature(bool temperatureUnknown, int NEQ, double T, const double* Y) {
  auto& rp = RunParameters;
  if (temperatureUnknown) {
    rp.TEMP = Y[NEQ - 1];
  } else if (TimeTempTables.Temp().N > 0) {
    rp.TEMP = TableTemperature(T);
  }
}

// Primary yields of the irradiation pulses: each dy/dt starts from its
// species' yield, the others from 0.0.
inline void PulseYields(int NEQ, double* YDOT) {
  auto& rp = RunParameters;
  std::fill(YDOT, YDOT + NEQ, 0.0);
  if (rp.ConvertRPIndex > 0) rp.CONVERT = RPValues(rp.ConvertRPIndex);
  const int lines = std::min(rp.GValueLineCount, GValueSpecies.allocated() ? GValueSpecies.size() : 0);
  for (int j = 1; j <= lines; ++j) {
    const int s = GValueSpecies(j);
    if (s <= 0 || s > NEQ) continue;  // an entry the reader did not fill
    YDOT[s - 1] = YieldOf(GValues(s)) * rp.CONVERT * rp.DosePerPulse / rp.RADTIME;
    if (!std::isfinite(YDOT[s - 1])) SourceNotFinite(s, YieldOf(GValues(s)), rp.DosePerPulse / rp.RADTIME);
  }
}

// The mass-action sums where every term is an own product: each unknown's
// sum multiplies its terms out, four unknowns of a pair block side by side.
inline void DirectSums(const RhsWork& x, const TermTable& table, const double* f, bool yields, int NEQ, double* YDOT) {
  const double* g = x.ownRate.data();
  const int* first = x.ownFirst.data();
  const int* second = x.ownSecond.data();
  const int* start = table.rowStart.data();
  const unsigned char* firstOrderOnly = x.firstOrderOnly.data();
  auto sumOf = [&](int s) {
    const int end = start[s + 1];
    int u = start[s];
    double sum = yields ? YDOT[s] : 0.0;
    if (firstOrderOnly[s]) {
      for (; u < end; ++u) sum += g[u] * f[first[u]];
    } else {
      for (; u < end; ++u) sum += g[u] * f[first[u]] * f[second[u]];
    }
    YDOT[s] = sum;
  };
  const int blocks = static_cast<int>(x.pairBlock.size());
  static_assert(Lanes == 4);
  for (int q = 0; q < blocks; ++q) {
    const int s = Lanes * q;
    if (!x.pairBlock[static_cast<std::size_t>(q)]) {
      for (int r = s; r < s + Lanes; ++r) sumOf(r);
      continue;
    }
    const int u = start[s];  // the block's eight terms follow each other
    double s0 = yields ? YDOT[s] : 0.0, s1 = yields ? YDOT[s + 1] : 0.0;
    double s2 = yields ? YDOT[s + 2] : 0.0, s3 = yields ? YDOT[s + 3] : 0.0;
    s0 += g[u] * f[first[u]];
    s1 += g[u + 2] * f[first[u + 2]];
    s2 += g[u + 4] * f[first[u + 4]];
    s3 += g[u + 6] * f[first[u + 6]];
    s0 += g[u + 1] * f[first[u + 1]];
    s1 += g[u + 3] * f[first[u + 3]];
    s2 += g[u + 5] * f[first[u + 5]];
    s3 += g[u + 7] * f[first[u + 7]];
    YDOT[s] = s0;
    YDOT[s + 1] = s1;
    YDOT[s + 2] = s2;
    YDOT[s + 3] = s3;
  }
  for (int s = blocks * Lanes; s < NEQ; ++s) sumOf(s);
}

// The mass-action sums over shared products: the products computed once,
// then the values added four unknowns at a time.
inline void GroupedSums(RhsWork& x, const double* k, const double* f, bool yields, double* YDOT) {
  double* v = x.values.data();
  const std::size_t products = x.productReaction.size();
  for (std::size_t p = 0; p < products; ++p) {
    const double value = k[x.productReaction[p]] * f[x.productFirst[p]] * f[x.productSecond[p]];
    v[p] = value;
    v[products + p] = -value;
  }
  double* ownValue = v + 2 * products;
  for (std::size_t j = 0; j < x.ownRate.size(); ++j) ownValue[j] = x.ownRate[j] * f[x.ownFirst[j]] * f[x.ownSecond[j]];
  if (!yields)
    for (int s : x.idleRows) YDOT[s] = 0.0;
  const int* row = x.laneRow.data();
  const int* start = x.groupStart.data();
  const int* slot = x.slotValue.data();
  const std::size_t groups = x.groupStart.size() - 1;
  static_assert(Lanes == 4);
  for (std::size_t q = 0; q < groups; ++q, row += Lanes) {
    // Each sum starts from the unknown's yield, 0.0 without pulse yields.
    double s0 = yields && row[0] >= 0 ? YDOT[row[0]] : 0.0;
    double s1 = yields && row[1] >= 0 ? YDOT[row[1]] : 0.0;
    double s2 = yields && row[2] >= 0 ? YDOT[row[2]] : 0.0;
    double s3 = yields && row[3] >= 0 ? YDOT[row[3]] : 0.0;
    for (int u = start[q]; u < start[q + 1]; u += Lanes) {
      s0 += v[slot[u]];
      s1 += v[slot[u + 1]];
      s2 += v[slot[u + 2]];
      s3 += v[slot[u + 3]];
    }
    if (row[0] >= 0) YDOT[row[0]] = s0;
    if (row[1] >= 0) YDOT[row[1]] = s1;
    if (row[2] >= 0) YDOT[row[2]] = s2;
    if (row[3] >= 0) YDOT[row[3]] = s3;
  }
}

// The mass-action terms (see RhsWork) with the rate constants K of the
// table's reactions: every dy/dt receives the same products in the same
// order as term by term.
inline void MassActionTerms(const TermTable& table, const double* k, RateConstantChange change, bool yields, int NEQ,
                            double* Y, double* YDOT) {
  RhsWork& x = Work;
  const bool arranged = x.version != table.version;
  if (arranged) ArrangeTerms(table);
  if (arranged || change == RateConstantChange::All) {
    for (std::size_t j = 0; j < x.ownRate.size(); ++j) x.ownRate[j] = x.ownCoefficient[j] * k[x.ownReaction[j]];
  } else if (change == RateConstantChange::ParameterLaws) {
    for (int j : x.ownParameter)
      x.ownRate[static_cast<std::size_t>(j)] =
          x.ownCoefficient[static_cast<std::size_t>(j)] * k[x.ownReaction[static_cast<std::size_t>(j)]];
  }
  const double* f = Y;
  if (x.readsOne) {
    std::vector<double>& y = x.factors;
    y.resize(static_cast<std::size_t>(NEQ) + 1);
    std::copy(Y, Y + NEQ, y.begin());
    y[static_cast<std::size_t>(NEQ)] = 1.0;
    f = y.data();
  }
  if (x.direct)
    DirectSums(x, table, f, yields, NEQ, YDOT);
  else
    GroupedSums(x, k, f, yields, YDOT);
}

// Exchange equations written by the user.
inline void ExchangeTerms(int NEQ, double T, double* Y, double* YDOT) {
  const int exchanges = ExchangeEquationCount();
  for (int j = 1; j <= exchanges; ++j) {
    const double v = ExchangeValue(j, T, Y, NEQ);
    if (ErrorSet()) {
      ErrorText = ExchangeErrorText(ErrorText);
      ERRPRINT();
    }
    YDOT[ExchangeSpecies(j) - 1] += v;
  }
}

// Dose-rate sources of the decaying isotopes (independent of the pulses).
inline void IsotopeSources(int NEQ, double T, double* YDOT) {
  auto& rp = RunParameters;
  if (rp.ConvertRPIndex > 0) rp.CONVERT = RPValues(rp.ConvertRPIndex);
  const std::array<double, 4> dose = IsotopeDoseRatesAt(T);
  if (!IsotopeGTable.allocated()) return;
  const int species = std::min(rp.SpeciesCount, IsotopeGTable.ubound2());
  for (int s = 1; s <= species && s <= NEQ; ++s) {
    for (int t = 1; t <= 4; ++t) {
      const GValueRecord& g = IsotopeGTable(t, s);
      if (g.Index == -1) continue;
      const double source = dose[t - 1] * (YieldOf(g) * rp.CONVERT);
      if (!std::isfinite(source)) SourceNotFinite(s, YieldOf(g), dose[t - 1]);
      YDOT[s - 1] += source;
    }
  }
}

// Heat balance: the temperature follows the reaction heats; false (and the
// error set) without a heat capacity.
inline bool HeatBalance(const TermTable& table, const double* k, int NEQ, const double* Y, double* YDOT) {
  auto& rp = RunParameters;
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
    return false;
  }
  YDOT[NEQ - 1] = p / h;
  return true;
}

}  // namespace

void F(int NEQ, double T, double* Y, double* YDOT) {
  auto& rp = RunParameters;
  const bool temperatureUnknown = NEQ > rp.SpeciesCount;
  SetTemperature(temperatureUnknown, NEQ, T, Y);
  if (rp.RPCount > 0) {
    RPVALUES(T, std::span<const double>(Y, static_cast<std::size_t>(NEQ)));
    if (ErrorSet()) ERRPRINT();
  }
  // Without pulse yields the mass-action sums start every dy/dt from 0.0
  // themselves.
  const bool yields = rp.BeamOn;
  if (yields) PulseYields(NEQ, YDOT);

  // Rate constants at the current temperature (recomputed only where it or
  // a refreshable parameter changed), then the mass-action terms.
  const int reactions = TranslatedReactionCount();
  if (!RateConstants.allocated() || RateConstants.size() != reactions) RateConstants.allocate(1, reactions);
  const RateConstantChange change = UpdateRateConstants(rp.TEMP, rp.R, T);
  const TermTable& table = CurrentTermTable(NEQ);
  const double* k = RateConstants.data();
  MassActionTerms(table, k, change, yields, NEQ, Y, YDOT);
  ExchangeTerms(NEQ, T, Y, YDOT);
  if (rp.IsotopesPresent) IsotopeSources(NEQ, T, YDOT);
  if (temperatureUnknown && !HeatBalance(table, k, NEQ, Y, YDOT)) return;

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
    const int reactions = TranslatedReactionCount();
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
  const int terms = TranslatedTermCount();
  for (int t = 1; t <= terms; ++t) {
    const ReactionTerm& e = ReactionTerms(t);
    entries.emplace_back(e.Species, e.Reactant1);
    if (e.Reactant2 > 0) entries.emplace_back(e.Species, e.Reactant2);
  }
  const bool heatRow = NEQ > rp.SpeciesCount;
  const int reactions = TranslatedReactionCount();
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
