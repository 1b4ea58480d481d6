// MAXICONC: the largest concentration of each MAXCON species over every
// step of the integration (the ends of pulses among them, whatever rows the
// graphics table keeps) and the maxima of the solver's interpolant inside
// the steps: the solution's own maximum. Points fed without the
// interpolant are refined by the parabola through the best point and its
// neighbours (MAXTRI); not across a switch of the beam, where the solution
// is not smooth.
#include "engine/reports/max_concentrations.h"

#include <algorithm>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/plot_columns.h"
#include "engine/kinetics/solution_samples.h"
#include "engine/reports/report_support.h"

namespace solvarion {

void MAXTRI(const double T[3], const double Y[3], double& TMAX, double& YMAX) {
  if (!(T[0] < T[1] && T[1] < T[2])) {
    SetError("UNEXPECTED ERROR IN SUBROUTINE MAXTRI");
    return;
  }
  const double w1 = Y[0] / ((T[2] - T[0]) * (T[0] - T[1]));
  const double w2 = Y[1] / ((T[0] - T[1]) * (T[1] - T[2]));
  const double w3 = Y[2] / ((T[1] - T[2]) * (T[2] - T[0]));
  const double c2 = -(w1 + w2 + w3);
  const double c1 = (T[1] + T[2]) * w1 + (T[2] + T[0]) * w2 + (T[0] + T[1]) * w3;
  const double c0 = -(T[1] * T[2] * w1 + T[2] * T[0] * w2 + T[0] * T[1] * w3);
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (Y[i] > Y[best]) best = i;
  if (c2 < 0.0) {
    const double tv = -c1 / (2.0 * c2);
    if (T[0] < tv && tv < T[2]) {
      const double yv = (c2 * tv + c1) * tv + c0;
      if (yv > Y[best]) {
        TMAX = tv;
        YMAX = yv;
        return;
      }
    }
  }
  TMAX = T[best];
  YMAX = Y[best];
}

void MAXICONC() {
  Channel& out = CH(OUTPUT);
  const RunParametersRecord& rp = RunParameters;
  out.write("(/,/,1X,17('='),' MAXIMUM CONCENTRATIONS ',18('='))");
  out.write("()");
  const std::vector<int> species = MaxconSpecies(rp.SpeciesCount);
  // Where the beam switches on or off the solution has a kink: a parabola
  // across it runs past the true maximum (a peak at the end of a pulse),
  // so steps that bracket a switch keep their largest value.
  std::vector<double> switches;
  for (const IntegrationSegment& segment : IntegrationSegments())
    if (segment.TOUT < rp.TEND) switches.push_back(segment.TOUT);
  auto kinkInside = [&](double from, double to) {
    const auto it = std::upper_bound(switches.begin(), switches.end(), from);
    return it != switches.end() && *it < to;
  };
  struct Maximum {
    std::string entry;
    double value, time;
  };
  std::vector<Maximum> maxima;
  for (int e = 1; e < static_cast<int>(species.size()); ++e) {
    const std::string entry = reports::Entry(MaxconList, e);
    const int s = species[static_cast<std::size_t>(e)];
    if (s == 0 || e >= static_cast<int>(MaxconPeaks.size())) continue;
    const PeakWindow::Points w = MaxconPeaks[static_cast<std::size_t>(e)].window();
    if (w.count == 0) continue;

    double tmax = w.t[w.best];
    double ymax = w.y[w.best];
    if (w.count == 3 && !w.exact) {
      double tv = tmax, yv = ymax;
      MAXTRI(w.t, w.y, tv, yv);
      if (ErrorSet()) return;
      if (!kinkInside(w.t[0], w.t[2])) {
        tmax = tv;
        ymax = yv;
      }
    }
    maxima.push_back({entry, ymax, tmax});
  }
  // The times with the digits that tell them, the start and the end apart,
  // and a ten-thousandth of the run: a peak 70 ns into a run at 3600 s
  // does not read as its start.
  std::vector<double> times{rp.TSTART, rp.TEND};
  for (const Maximum& m : maxima) times.push_back(m.time);
  std::sort(times.begin(), times.end());
  const int digits = std::max(TimeColumnDigits(times), RunSpanDigits(rp.TSTART, rp.TEND));
  for (const Maximum& m : maxima) {
    // The name stands in a field of the full line width; "=" and the values
    // overwrite it from column 38 on, as the layout places them. The blanks
    // of the field after the line's text are no part of the line.
    std::string field = m.entry;
    field.resize(LineLength, ' ');
    out.writeLine(Trim(Fmt("(T2,A,T14,A,T38,'=',A,A,A,A)", {"MAXIMUM FOR", field, RealWithExponentLetter("(ES11.4)", m.value),
                                                           " AT TIME=", TableReal(m.time, digits + 7, digits), " SECS"})));
  }
}

}  // namespace solvarion
