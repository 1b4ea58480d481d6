// The samples of the solution at requested times and the peak windows of
// the MAXCON species (see solution_samples.h).
#include "engine/kinetics/solution_samples.h"

#include <algorithm>
#include <cmath>

#include "engine/base/common.h"
#include "engine/kinetics/solver_messages.h"

namespace solvarion {

// Finds stored sample times, tests times against the run's limits and keeps, point by point, the
// largest value of a series with its neighbours. Points must reach add in time order, because
// neighbours are simply the calls before and after.
SolutionSampleRecord SolutionSamples;
std::vector<PeakWindow> MaxconPeaks;

// Times must be ascending for the binary search; the match is exact, so a time one rounding off
// gives -1.
int SolutionSampleRecord::find(double time) const {
  const auto it = std::lower_bound(Times.begin(), Times.end(), time);
  if (it == Times.end() || *it != time) return -1;
  return static_cast<int>(it - Times.begin());
}

bool WithinRun(double t) {
  const RunParametersRecord& rp = RunParameters;
  // Scaled by the larger end time, so rounding there does not exclude an end point.
  const double slack = 4.0 * DUMACH() * std::max(std::fabs(rp.TSTART), std::fabs(rp.TEND));
  return t >= rp.TSTART - slack && t <= rp.TEND + slack;
}

void PeakWindow::add(double t, double y, bool exact) {
  // Strictly greater: of equal maxima the first stays.
  if (seen_ == 0 || y > w_.y[w_.best]) {
    if (seen_ == 0) {
      w_ = Points{1, 0, {t, 0, 0}, {y, 0, 0}, exact};
      hasBefore_ = false;
      // With no point before the maximum, two later ones fill the window.
      pending_ = 2;
    } else {
      w_ = Points{2, 1, {lastT_, t, 0}, {lastY_, y, 0}, exact};
      hasBefore_ = seen_ >= 2;
      beforeT_ = prevT_;
      beforeY_ = prevY_;
      pending_ = 1;
    }
  } else if (pending_ > 0) {
    w_.t[w_.count] = t;
    w_.y[w_.count] = y;
    ++w_.count;
    --pending_;
  }
  prevT_ = lastT_;
  prevY_ = lastY_;
  lastT_ = t;
  lastY_ = y;
  ++seen_;
}

// After values 1, 3, 5 add holds {3, 5}; the saved 1 goes in front, giving three points with best
// = 2.
PeakWindow::Points PeakWindow::window() const {
  // The largest is the last point: the window ends there.
  if (pending_ == 1 && w_.count == 2 && hasBefore_)
    return Points{3, 2, {beforeT_, w_.t[0], w_.t[1]}, {beforeY_, w_.y[0], w_.y[1]}, w_.exact};
  return w_;
}

}  // namespace solvarion
