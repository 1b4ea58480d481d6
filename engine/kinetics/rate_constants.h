// The rate constant of every reaction at the current temperature, evaluated
// again only when something it depends on may have changed.
#pragma once

namespace solvarion {

// Stops the run: the temperature at time T is at or below 0 K, where no
// rate law and no heat balance has a meaning.
[[noreturn]] void StopBelowZeroKelvin(double T, double TEMP);

// Fills RateConstants (allocated with the reaction count of the run) at
// temperature TEMP and gas constant R, TEMP being that of time T. A reaction's constant is computed
// exactly as F always has (A, A T^B, A T^B exp(-EA/(R T)), the spline of its
// table at TEMP, or its refreshable parameter), but: laws that depend on the
// temperature only when TEMP or R differ from the last call of the run,
// refreshable-parameter laws on every call (their values change with time
// and concentrations), constant laws once a run.
// Which constants the call may have changed.
enum class RateConstantChange { None, ParameterLaws, All };
RateConstantChange UpdateRateConstants(double TEMP, double R, double T);

// Forgets what was computed (CLEANUP, or data changed behind the cache).
void ReleaseRateConstantCache();

}  // namespace solvarion
