// Rate constants of the reactions with a cache keyed on temperature.
#include "engine/kinetics/rate_constants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/fortran_format.h"
#include "engine/base/run_warnings.h"
#include "engine/base/splines.h"
#include "engine/base/table_real.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/term_table.h"

namespace solvarion {

namespace {

// What the cached constants were computed from: all are recomputed when any
// of it changes (a new run, a new translation, RateConstants reallocated).
struct Source {
  int reactions = -1;
  const RateLaw* laws = nullptr;
  const double* exponents = nullptr;
  const double* energies = nullptr;
  const double* constants = nullptr;

  bool operator==(const Source&) const = default;
};

struct Cache {
  bool built = false;
  Source source;
  std::vector<int> temperatureLaws;  // 1-based reactions whose k depends on TEMP (and R)
  std::vector<int> parameterLaws;    // 1-based reactions whose k is a refreshable parameter
  std::vector<int> warnedTables;     // reactions whose table's rows TEMP has left (warned once)
  bool temperatureKnown = false;
  std::uint64_t temp = 0, gas = 0;   // bits of the TEMP and R they were computed at
};
Cache cache;

bool DependsOnTemperature(int r) {
  const RateLaw& law = RateLaws(r);
  if (law.N == 0) return TemperatureExponents(r) != 0.0 || ActivationEnergies(r) != 0.0;
  return law.N > 1;
}

// V in ES11.4 without the blank in front.
std::string Bare(double v) {
  const std::string text = FmtKeepingLetter("(ES11.4)", {v});
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string TableName(int r) {
  const int id = ReactionNumbers.allocated() && r <= ReactionNumbers.ubound() ? ReactionNumbers(r) : r;
  return "TABLE TEMP RE" + std::to_string(id);
}

// The spline of reaction r's table at TEMP. Beyond the rows the spline is
// continued, which the report and the log are told once a run; a constant
// it makes negative or not finite would drive the concentrations without
// bound, so the run stops naming the reaction, the table, TEMP and the time
// T it belongs to (a step being tried may lie beyond the time reached).
double TableRateConstant(int r, double TEMP, double T) {
  const SplineTable& law = *RateLaws(r).Table;
  const double k = SEVAL(law, TEMP);
  const std::string reaction = TableName(r).substr(11);
  if (!std::isfinite(k) || k < 0.0) {
    ErrorText = "RATE CONSTANT OF " + reaction + " FROM " + TableName(r) + (std::isfinite(k) ? " IS NEGATIVE" : " IS NOT FINITE") +
                "&AT TIME T =" + RealWithExponentLetter("(ES16.8)", T) + ", TEMPERATURE" + RealWithExponentLetter("(ES12.4)", TEMP) +
                " K: K =" + RealWithExponentLetter("(ES12.4)", k);
    ErrorLine.clear();
    ERRPRINT();
  }
  const bool outside = TEMP < law.X(1) || TEMP > law.X(law.N);
  if (outside && std::find(cache.warnedTables.begin(), cache.warnedTables.end(), r) == cache.warnedTables.end()) {
    cache.warnedTables.push_back(r);
    RUNWARNING("WARNING: TEMPERATURE" + RealWithExponentLetter("(ES12.4)", TEMP) + " K IS OUTSIDE THE ROWS OF " + TableName(r) + " (" +
               Bare(law.X(1)) + " TO " + Bare(law.X(law.N)) +
               " K):&THE RATE CONSTANT OF " + reaction + " IS EXTRAPOLATED FROM THE TABLE");
  }
  return k;
}

// The law of reaction r at TEMP (the one formula F has always used).
double RateConstantOf(int r, double TEMP, double R, double T) {
  const RateLaw& law = RateLaws(r);
  double k;
  if (law.N == 0) {
    k = law.A;
    const double b = TemperatureExponents(r);
    const double ea = ActivationEnergies(r);
    if ((b != 0.0 || ea != 0.0) && !(TEMP > 0.0)) StopBelowZeroKelvin(T, TEMP);
    if (b != 0.0) k = k * std::pow(TEMP, b);
    // A negative activation energy (radical-radical and association
    // reactions) makes k fall as TEMP rises: it is applied as written.
    if (ea != 0.0) k = k * std::exp(-ea / (R * TEMP));
  } else if (law.N < 0) {
    k = RPValues(-law.N);
  } else if (law.N == 1) {
    k = law.Table->Y(1);
  } else {
    k = TableRateConstant(r, TEMP, T);
  }
  // A constant from a parameter or a law that came out negative or not
  // finite stops the run as a table's does.
  if (!std::isfinite(k) || k < 0.0) {
    ErrorText = "RATE CONSTANT OF " + TableName(r).substr(11) + (std::isfinite(k) ? " IS NEGATIVE" : " IS NOT FINITE") +
                "&AT TIME T =" + RealWithExponentLetter("(ES16.8)", T) + ", TEMPERATURE" + RealWithExponentLetter("(ES12.4)", TEMP) +
                " K: K =" + RealWithExponentLetter("(ES12.4)", k);
    ErrorLine.clear();
    ERRPRINT();
  }
  return k;
}

}  // namespace

void StopBelowZeroKelvin(double T, double TEMP) {
  ErrorText = "TEMPERATURE FELL TO OR BELOW 0 K AT TIME T =" + RealWithExponentLetter("(ES16.8)", T) + ": TEMP =" + RealWithExponentLetter("(ES12.4)", TEMP);
  ErrorLine.clear();
  ERRPRINT();
}

RateConstantChange UpdateRateConstants(double TEMP, double R, double T) {
  RateConstantChange change = RateConstantChange::None;
  const int reactions = TranslatedReactionCount();
  const Source now{reactions, RateLaws.allocated() ? RateLaws.data() : nullptr,
                   TemperatureExponents.allocated() ? TemperatureExponents.data() : nullptr,
                   ActivationEnergies.allocated() ? ActivationEnergies.data() : nullptr,
                   RateConstants.allocated() ? RateConstants.data() : nullptr};
  double* k = RateConstants.data();
  if (!cache.built || !(cache.source == now)) {
    cache = Cache{};
    for (int r = 1; r <= reactions; ++r) {
      const int n = RateLaws(r).N;
      if (n < 0) cache.parameterLaws.push_back(r);
      else if (DependsOnTemperature(r)) cache.temperatureLaws.push_back(r);
      else k[r - 1] = RateConstantOf(r, TEMP, R, T);
    }
    cache.source = now;
    cache.built = true;
    change = RateConstantChange::All;
  }
  const std::uint64_t tempBits = std::bit_cast<std::uint64_t>(TEMP);
  const std::uint64_t gasBits = std::bit_cast<std::uint64_t>(R);
  if (!cache.temperatureKnown || cache.temp != tempBits || cache.gas != gasBits) {
    for (int r : cache.temperatureLaws) k[r - 1] = RateConstantOf(r, TEMP, R, T);
    cache.temperatureKnown = true;
    cache.temp = tempBits;
    cache.gas = gasBits;
    if (!cache.temperatureLaws.empty()) change = RateConstantChange::All;
  }
  for (int r : cache.parameterLaws) {
    k[r - 1] = RPValues(-RateLaws(r).N);
    if (!(k[r - 1] >= 0.0) || !std::isfinite(k[r - 1])) RateConstantOf(r, TEMP, R, T);  // stops naming the reaction
  }
  if (change == RateConstantChange::None && !cache.parameterLaws.empty()) change = RateConstantChange::ParameterLaws;
  return change;
}

void ReleaseRateConstantCache() { cache = Cache{}; }

}  // namespace solvarion
