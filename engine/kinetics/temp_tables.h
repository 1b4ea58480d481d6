// The temperature of a run over simulated time: either the constant TEMP or
// the cubic spline through the case's "TABLE TIME TEMP" table.
#pragma once
#include "engine/base/splines.h"

namespace solvarion {

// Two spline records, the second temperature TEMP2 first and TEMP second.
// The TEMP2 record has no abscissas of its own: it uses the X of the TEMP
// record. A point count N of 0 means no curve (INITGLOB sets both to 0).
struct TimeTempTableSet {
  SplineTable Records[2];
  // 1-based like the rest of the engine: 1 = TEMP2, 2 = TEMP.
  SplineTable& operator()(int k) { return Records[k - 1]; }
  const SplineTable& operator()(int k) const { return Records[k - 1]; }
  SplineTable& Temp() { return Records[1]; }
  SplineTable& Temp2() { return Records[0]; }
  const SplineTable& Temp() const { return Records[1]; }
  const SplineTable& Temp2() const { return Records[0]; }
};
extern TimeTempTableSet TimeTempTables;

constexpr double DefaultTemperature = 298.15;

// Prepares the temperature before a run (and checks the table on a case load):
// option TABLETIMETEMP off: TEMP 0.0 becomes 298.15; on: finds, checks and
// fits the time-temperature table into TimeTempTables. Failures through
// ErrorText (and ErrorLine where a row is concerned).
void TABTTEMP();

// The table temperature at time T (TEMP record), or TEMP when there is no curve.
double TableTemperature(double T);

// INITGLOB helper: no curves (both point counts 0).
void ResetTimeTempTables();

}  // namespace solvarion
