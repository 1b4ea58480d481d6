// ISORESUL: isotope amounts and their time integrals in closed form from the
// decay-chain terms, on an even grid from TSTART to TEND, turned into dose
// rates and accumulated doses per radiation type. The case's activities are
// those at t = 0 and the kinetics decays them from there (ISORATIO), so the
// tables run on the same clock: a run from TSTART > 0 shows the dose rates
// the chemistry used and the dose it received since TSTART.
#include "engine/reports/isotope_tables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/input/isotopes.h"
#include "engine/reports/report_support.h"

namespace solvarion {

Array1<double> FinalActivities;

void ReleaseIsotopeResults() { FinalActivities.release(); }

namespace {

// Values below 1.0E-99 (negative ones included) print as 0.
double Printable(double v) { return v < 1.0e-99 ? 0.0 : v; }

// TEXT cut or blank-padded to WIDTH characters (left-aligned in its cell).
std::string LeftCell(const std::string& text, std::size_t width) {
  std::string cell = text.substr(0, std::min(text.size(), width));
  cell.resize(width, ' ');
  return cell;
}

// Amounts (and, when INTEGRAL is given, their integrals since t = 0) of
// every isotope at the times TAU of the chemistry's clock.
void Amounts(const std::vector<double>& tau, Array2<double>& amount, Array2<double>* integral) {
  const int ni = RunParameters.IsotopeCount;
  const int rows = static_cast<int>(tau.size()) - 1;
  const int rates = std::min(RunParameters.DistinctDecayConstantCount, DistinctDecayConstants.ubound());
  amount.allocate(1, std::max(ni, 1), 0, rows);
  if (integral) integral->allocate(1, std::max(ni, 1), 0, rows);
  // One exponential per grid time and rate, shared by every term.
  Array2<double> e;
  e.allocate(0, rows, 1, std::max(rates, 1));
  for (int r = 0; r <= rows; ++r)
    for (int m = 1; m <= rates; ++m) e(r, m) = std::exp(-DistinctDecayConstants(m) * tau[static_cast<std::size_t>(r)]);

  for (int j = 1; j <= ni && j <= IsotopeDecayTerms.ubound(); ++j) {
    const DecayTermList& terms = IsotopeDecayTerms(j);
    for (int k = 1; k <= terms.termCount; ++k) {
      const int m = terms.rateIndex(k);
      const int p = terms.topPower(k);
      const double lambda = DistinctDecayConstants(m);
      // Integral of c(q) t^(q-1)/(q-1)! e^(-lambda t) from 0 to tau:
      // K + sum_i W(i) tau^(i-1)/(i-1)! e^(-lambda tau).
      double K = 0.0;
      std::vector<double> W(static_cast<std::size_t>(p) + 1, 0.0);
      if (lambda > 0.0) {
        for (int q = 1; q <= p; ++q) {
          const double c = terms.coef(k, q);
          if (c == 0.0) continue;
          K += c / std::pow(lambda, q);
          for (int i = 1; i <= q; ++i) W[static_cast<std::size_t>(i)] -= c / std::pow(lambda, q - i + 1);
        }
      }
      for (int r = 0; r <= rows; ++r) {
        const double s = tau[static_cast<std::size_t>(r)];
        double f = e(r, m);
        for (int q = 1; q <= p; ++q) {
          amount(j, r) += terms.coef(k, q) * f;
          if (integral) (*integral)(j, r) += W[static_cast<std::size_t>(q)] * f;
          f = f * s / q;
        }
        if (integral) (*integral)(j, r) += K;
      }
    }
  }
}

// EXTRA: the digits the time column has beyond its four.
void DoseHeading(Channel& out, int extra) {
  out.write("(5X,\"TIME\"," + (extra > 0 ? std::to_string(extra) + "X," : std::string()) + "4(A10,2X),7X,\"TOTAL\")",
            {"A", "B", "G", "N"});
}

}  // namespace

void ISORESUL() {
  const RunParametersRecord& rp = RunParameters;
  Channel& out = CH(OUTPUT);
  const int ni = rp.IsotopeCount;
  const int prints = std::max(rp.PRINTS, 0);

  // The grid, then t = 0 (where the case's activities are given) and TEND
  // (the end of the run even when the grid is the single time TSTART).
  std::vector<double> grid(static_cast<std::size_t>(prints) + 1, rp.TSTART);
  for (int r = 0; r <= prints; ++r)
    if (prints > 0) grid[static_cast<std::size_t>(r)] = rp.TSTART + (rp.TEND - rp.TSTART) * r / prints;
  std::vector<double> times = grid;
  const int atZero = prints + 1, atEnd = prints + 2;
  times.push_back(0.0);
  times.push_back(rp.TEND);
  Array2<double> amount, integral;
  Amounts(times, amount, &integral);

  if (rp.SAVE) {
    // Activities at t = 0 (the reference of the dose values) and at the end
    // of the run for the save file.
    InitialActivities.allocate(1, std::max(ni, 0));
    FinalActivities.allocate(1, std::max(ni, 0));
    for (int j = 1; j <= ni; ++j) {
      const double lambda = IsotopeDecayConstants(j);
      InitialActivities(j) = lambda * amount(j, atZero);
      FinalActivities(j) = lambda * amount(j, atEnd);
    }
  }

  // Dose values are those of the activities at t = 0; the accumulated dose
  // counts from TSTART.
  Array2<double> doseRate, accDose;
  doseRate.allocate(1, 4, 0, prints);
  accDose.allocate(1, 4, 0, prints);
  for (int r = 0; r <= prints; ++r) {
    for (int j = 1; j <= ni; ++j) {
      const double a0 = amount(j, atZero);
      if (!(a0 > 0.0)) continue;
      for (int t = 1; t <= 4; ++t) {
        doseRate(t, r) += IsotopeDoseRates(t, j) * amount(j, r) / a0;
        accDose(t, r) += IsotopeDoseRates(t, j) * (integral(j, r) - integral(j, 0)) / a0;
      }
    }
  }

  // The time column has the digits its rows need to differ (a short run
  // late in time), written as text before the values.
  const int extra = TimeColumnDigits(grid) - 4;
  auto timeCell = [&](int r, int width) -> FItem {
    return TableReal(grid[static_cast<std::size_t>(r)], width + extra, 4 + extra);
  };
  const std::string wider(static_cast<std::size_t>(extra), ' ');

  // The dose values of a case are in the case's dose unit (DOSEUNIT).
  const std::string unit = rp.DOSEUNIT ? "GY" : "KRAD";
  out.write("(/,T20,'ACCUMULATED DOSES FROM ISOTOPES (',A,')',/,1X,72('-'))", {unit});
  DoseHeading(out, extra);
  for (int r = 0; r <= prints; ++r) {
    // Long tables: a stop ends them at the next row (told by the driver).
    if (RunStopRequested()) return;
    const double total = accDose(1, r) + accDose(2, r) + accDose(3, r) + accDose(4, r);
    out.write("(1X,A,1X,5(ES11.4,:,1X))", {timeCell(r, 11), accDose(1, r), accDose(2, r), accDose(3, r), accDose(4, r), total});
  }

  out.write("(/,T24,'DOSE RATES FROM ISOTOPES (',A,'/S)',/,1X,72('-'))", {unit});
  DoseHeading(out, extra);
  for (int r = 0; r <= prints; ++r) {
    if (RunStopRequested()) return;
    double v[4];
    for (int t = 1; t <= 4; ++t) v[t - 1] = Printable(doseRate(t, r));
    out.write("(1X,A,1X,5(ES11.4,:,1X))", {timeCell(r, 11), v[0], v[1], v[2], v[3], v[0] + v[1] + v[2] + v[3]});
  }

  // Selected dose rates: pairs in isotope order, types A, B, G, N within.
  std::vector<std::pair<int, int>> pairs;  // (type, isotope)
  if (DoseRateSelection.allocated())
    for (int j = 1; j <= std::min(ni, DoseRateSelection.ubound2()); ++j)
      for (int t = 1; t <= 4; ++t)
        if (DoseRateSelection(t, j)) pairs.emplace_back(t, j);
  if (!pairs.empty()) {
    const std::string columns = std::to_string(pairs.size());
    out.write("(/,T2,'SELECTIVE DOSE RATES BY TYPE AND ISOTOPE (',A,'/S)',/,1X,40('-'))", {unit});
    std::vector<FItem> heading{LeftCell("  TIME", 13) + wider};
    for (const auto& [t, j] : pairs)
      heading.emplace_back(LeftCell(std::string("D") + RadiationTypeLetters[t - 1] + "(" +
                                        reports::Entry(IsotopeNames, j) + ")",
                                    13));
    out.write("(4X,A," + columns + "A13)", heading);
    for (int r = 0; r <= prints; ++r) {
      if (RunStopRequested()) return;
      std::vector<FItem> row{timeCell(r, 13)};
      for (const auto& [t, j] : pairs) {
        const double a0 = amount(j, atZero);
        row.emplace_back(Printable(a0 > 0.0 ? IsotopeDoseRates(t, j) * amount(j, r) / a0 : 0.0));
      }
      out.write("(1X,A," + columns + "ES13.4)", row);
    }
  }

  if (rp.DECAYPRINT) {
    const std::string columns = std::to_string(ni);
    std::vector<FItem> heading{"TIME         " + wider};
    for (int j = 1; j <= ni; ++j) heading.emplace_back(LeftCell(reports::Entry(IsotopeNames, j), 13));
    auto table = [&](const char* title, bool activities) {
      out.write(title);
      out.write("(6X,A," + columns + "A13)", heading);
      for (int r = 0; r <= prints; ++r) {
        if (RunStopRequested()) return;
        std::vector<FItem> row{timeCell(r, 13)};
        for (int j = 1; j <= ni; ++j)
          row.emplace_back(Printable(activities ? IsotopeDecayConstants(j) * amount(j, r) : amount(j, r)));
        out.write("(1X,A," + columns + "ES13.4)", row);
      }
    };
    table("(/,T2,'TABLE OF CURRENT ISOTOPIC ACTIVITIES',/,1X,36('-'))", true);
    table("(/,T2,'TABLE OF CURRENT ISOTOPIC AMOUNTS',/,1X,33('-'))", false);
  }
}

}  // namespace solvarion
