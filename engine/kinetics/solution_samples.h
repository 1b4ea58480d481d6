// What the reports take from the solution itself rather than from the
// thinned plot rows: the state at requested times (the readings that sums
// of squared deviations compare with), interpolated from the solver's own
// history within the step that passes each time, and the largest value of
// each MAXCON species over every step.
#pragma once
#include <vector>

namespace solvarion {

// The states at requested times. RequestedTimes is set before INTEGRAT (the
// run driver puts the readings of the data files there); INTEGRAT keeps, for
// each of them within [TSTART, TEND], the columns of the plot rows
// (PlotStepStore.kept(): the time and the unknowns plot expressions read)
// and the derivatives plot expressions use (PlotDerivativeStore's columns).
struct SolutionSampleRecord {
  std::vector<double> RequestedTimes;  // any order, repeats allowed
  std::vector<double> Times;           // sampled, ascending, no repeats
  std::vector<int> Columns;            // kept columns (0 = time, then unknowns)
  std::vector<double> Values;          // Times.size() rows of Columns.size()
  std::vector<double> Derivatives;     // Times.size() rows of DerivativeCount
  int DerivativeCount = 0;
  // Row of the sample at TIME exactly, -1 when there is none.
  int find(double time) const;
  void clearResults() { Times.clear(); Columns.clear(); Values.clear(); Derivatives.clear(); DerivativeCount = 0; }
  void release() { RequestedTimes.clear(); clearResults(); }
};
extern SolutionSampleRecord SolutionSamples;

// True when a reading at time T lies within the run TSTART..TEND, a
// rounding error outside it (a job step's start summed from the durations
// before it) counting as the end it is next to.
bool WithinRun(double t);

// The largest value of a series of points taken in time order, with its
// neighbours: the three consecutive points from the one before the largest
// (from the first point when the largest is the first, the last three when
// it is the last), fewer when the series is shorter. Ties keep the first.
class PeakWindow {
 public:
  struct Points {
    int count = 0;  // points (0..3)
    int best = 0;   // index of the largest among them
    double t[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    // The largest is the solution's own maximum (fed by the integration,
    // which adds the maxima of its interpolant inside the steps): value and
    // time as they stand, no parabola through its neighbours.
    bool exact = false;
  };
  // EXACT: the point is the solution's (a step's end, or the maximum of the
  // interpolant inside a step).
  void add(double t, double y, bool exact = false);
  Points window() const;

 private:
  Points w_;                            // from the point before the largest on
  double beforeT_ = 0, beforeY_ = 0;    // the point before w_'s first
  bool hasBefore_ = false;
  int pending_ = 0;                     // points still wanted after the largest
  double lastT_ = 0, lastY_ = 0, prevT_ = 0, prevY_ = 0;
  long long seen_ = 0;
};

// One window per entry of MaxconList (element 0 unused; an entry that names
// no species keeps an empty window), filled by INTEGRAT at the start and
// after every step, the ends of pulses included.
extern std::vector<PeakWindow> MaxconPeaks;

}  // namespace solvarion
