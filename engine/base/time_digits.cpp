// The digits of a column of times: as many as its rows need to differ.
#include <cmath>
#include <utility>

#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/base/text_routines.h"

namespace solvarion {

int TimeColumnDigits(std::span<const double> times, int least) {
  for (int digits = least; digits < 16; ++digits) {
    bool apart = true;
    // Only neighbours are compared. For 3600 and 3600.0001, six digits give 3.600000E+03 twice;
    // seven tell them apart.
    for (std::size_t j = 1; j < times.size() && apart; ++j)
      apart = times[j] == times[j - 1] ||
              TableReal(times[j], digits + 8, digits) != TableReal(times[j - 1], digits + 8, digits);
    if (apart) return digits;
  }
  return 16;
}

int RunSpanDigits(double from, double to, int least) {
  if (to < from) std::swap(from, to);
  // The middle time lies a ten-thousandth of the span after the start, so telling it from the
  // start forces that resolution.
  const double times[] = {from, from + 1.0e-4 * (to - from), to};
  return TimeColumnDigits(times, least);
}

int ExactTimeDigits(double time, int least) {
  // A NaN equals nothing, itself included, and would otherwise run through to 16 digits.
  if (!std::isfinite(time)) return least;
  for (int digits = least; digits < 16; ++digits) {
    int ierr = 0;
    if (DECIMAL(TableReal(time, digits + 8, digits), SIGN_ANY, ierr) == time && ierr == 0) return digits;
  }
  return 16;
}

}  // namespace solvarion
