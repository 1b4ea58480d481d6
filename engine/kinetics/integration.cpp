// The integration driver: set-up of the compiled expressions and the result
// stores, the pulse-train segments, and the one-step-at-a-time solver loop
// with its plot rows, print times, progress and stop request.
#include "engine/kinetics/integration.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/fortran_format.h"
#include "engine/base/memory_limit.h"
#include "engine/base/messages.h"
#include "engine/base/open_channel.h"
#include "engine/base/run_warnings.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/ode_solver_work.h"
#include "engine/kinetics/plot_columns.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/solution_samples.h"
#include "engine/kinetics/solver_messages.h"
#include "engine/kinetics/rate_constants.h"
#include "engine/kinetics/temp_tables.h"

namespace solvarion {

Array2<double> PrintTable;
Array2<double> DerivativeTable;
Array1<int> PEDerivativeIndex;
Array1<int> RPDerivativeUnknowns;
Array1<int> RPDerivativeIndex;
Array1<double> RPDerivativeValues;
FinalStateRecord FinalState;
IntegrationTuningRecord IntegrationTuning;

const std::array<std::string, 8> IntegrationFailureReasons = {
    "",
    "EXCESS WORK",
    "EXCESS ACCURACY REQUESTED",
    "ILLEGAL INPUT",
    "REPEATED ERROR TEST FAILURES",
    "REPEATED CONVERGENCE FAILURES",
    "ERROR WEIGHT BECAME ZERO",
    "WORK SPACE INSUFFICIENT",
};

void ReleaseIntegrationResults() {
  PrintTable.release();
  DerivativeTable.release();
  SolutionSamples.release();
  MaxconPeaks.clear();
  PlotStepStore.release();
  PlotDerivativeStore.release();
  PEDerivativeIndex.release();
  RPDerivativeUnknowns.release();
  RPDerivativeIndex.release();
  RPDerivativeValues.release();
  FinalState.release();
}

std::vector<IntegrationSegment> ShiftedIntegrationSegments() {
  const auto& rp = RunParameters;
  const int n = std::max(rp.NRR, 0);
  // Measured from TSTART: a pulse keeps its full resolution at any TSTART.
  const double duration = rp.TEND - rp.TSTART;
  const double tt = rp.TTRAIN;
  const double gap = n > 1 ? (rp.TTRAIN - n * rp.RADTIME) / (n - 1) : NoPrintTime;
  const double period = gap + rp.RADTIME;
  long long s = std::max(2LL * n, 1LL);
  // The last pulse ends at TEND: no beam-off segment after it. Without pulses
  // the one segment to TEND always remains, whatever TTRAIN says.
  if (n > 0 && tt == duration) --s;
  RequireMemory(static_cast<double>(s), sizeof(IntegrationSegment));
  std::vector<IntegrationSegment> segments;
  segments.reserve(static_cast<std::size_t>(s));
  for (long long k = 1; k <= s; ++k) {
    if (k == s && (duration > tt || n == 0)) {
      segments.push_back({duration, false});
    } else if (k % 2 == 1) {
      segments.push_back({rp.RADTIME + ((k - 1) / 2) * period, true});
    } else {
      segments.push_back({(k / 2) * period, false});
    }
    // The run ends at TEND exactly, also where a pulse's end computed from
    // the train lies a rounding error (or more) beyond it.
    if (segments.back().TOUT >= duration) {
      segments.back().TOUT = duration;
      break;
    }
  }
  // A train computed to end a rounding error before TEND: the run goes on
  // to TEND.
  if (segments.empty() || segments.back().TOUT < duration) segments.push_back({duration, false});
  return segments;
}

std::vector<IntegrationSegment> IntegrationSegments() {
  const auto& rp = RunParameters;
  const double duration = rp.TEND - rp.TSTART;
  std::vector<IntegrationSegment> segments = ShiftedIntegrationSegments();
  for (IntegrationSegment& segment : segments)
    segment.TOUT = segment.TOUT == duration ? rp.TEND : rp.TSTART + segment.TOUT;
  return segments;
}

std::vector<double> ShiftedPrintTimes() {
  const auto& rp = RunParameters;
  const int prints = std::max(rp.PRINTS, 0);
  const int radprs = std::clamp(rp.RADPRS, 0, prints);
  const double duration = rp.TEND - rp.TSTART;
  // A train that ends at TEND may end a rounding error of the time of day
  // after the run's length: the run stops at TEND, and so do its prints.
  const double tt = std::min(rp.TTRAIN, duration);
  RequireMemory(static_cast<double>(prints) + 1.0, sizeof(double));
  std::vector<double> pt(static_cast<std::size_t>(prints) + 1, 0.0);
  for (int k = 1; k <= radprs; ++k) pt[k] = tt * k / radprs;
  const int pa = prints - radprs;
  for (int k = 1; k <= pa; ++k) pt[radprs + k] = tt + k * (duration - tt) / pa;
  return pt;
}

std::vector<double> PrintTimes() {
  const auto& rp = RunParameters;
  const int prints = std::max(rp.PRINTS, 0);
  const int radprs = std::clamp(rp.RADPRS, 0, prints);
  const double train = std::min(rp.TTRAIN, rp.TEND - rp.TSTART);  // as ShiftedPrintTimes
  const double tt = rp.TSTART + train;
  RequireMemory(static_cast<double>(prints) + 1.0, sizeof(double));
  std::vector<double> pt(static_cast<std::size_t>(prints) + 1, 0.0);
  for (int k = 1; k <= radprs; ++k) pt[k] = rp.TSTART + train * k / radprs;
  const int pa = prints - radprs;
  for (int k = 1; k <= pa; ++k) pt[radprs + k] = tt + k * (rp.TEND - tt) / pa;
  return pt;
}

namespace {

constexpr double TinyValue = 1.0e-99;     // stored values below become 0.0
constexpr double OverflowLimit = 1.0e100;  // "OVERFLOW IN ODE SYSTEM"
constexpr double PrintTolerance = 2.220446049250313E-13;
constexpr int StallLimit = 500;  // the solver's own limit of steps in one call (MXSTEP)
// Rows of the graphics table per decade of time, for logarithmic time axes.
constexpr double LogRowsPerDecade = 16.0;

// True when a value of STATE exceeds OverflowLimit in magnitude or is no
// number (NaN). Looks at every value without stopping early, two at a time
// where the processor compares pairs, so that the loop runs without a
// branch per value.
bool Overflowed(const std::vector<double>& state) {
  std::size_t i = 0;
  bool over = false;
#ifdef __SSE2__
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d limit = _mm_set1_pd(OverflowLimit);
  __m128d any = _mm_setzero_pd();
  // "Not less or equal" holds for a NaN as well.
  for (; i + 2 <= state.size(); i += 2)
    any = _mm_or_pd(any, _mm_cmpnle_pd(_mm_and_pd(_mm_loadu_pd(state.data() + i), magnitude), limit));
  over = _mm_movemask_pd(any) != 0;
#endif
  for (; i < state.size(); ++i) over |= !(std::fabs(state[i]) <= OverflowLimit);
  return over;
}

// The error of an overflowed STATE after a solver call that ended with
// ISTATE; a value that is no number (NaN, from a dose rate or an expression
// gone wrong) after a call that claims success is named with its unknown (a
// failed call reports its own failure).
void OverflowError(const std::vector<double>& state, int istate) {
  for (std::size_t i = 0; i < state.size(); ++i) {
    if (!std::isnan(state[i])) continue;
    if (istate < 0) return;
    const int k = static_cast<int>(i) + 1;
    const std::string name = SpeciesNames.allocated() && k <= SpeciesNames.ubound() ? Trim(SpeciesNames(k)) : "";
    SetError("NO NUMBER (NaN) IN ODE SYSTEM FOR " + (name.empty() ? "UNKNOWN " + std::to_string(k) : name));
    return;
  }
  SetError("OVERFLOW IN ODE SYSTEM");
}

// The temperature at time T when it is not an unknown of the system.
double TemperatureAt(double T) {
  return TimeTempTables.Temp().N > 0 ? TableTemperature(T) : RunParameters.TEMP;
}

// Index of NAME among NAMES(lo..hi) compared whole and with their letter
// case (trailing blanks never count); 0 when absent.
int FindName(const Array1<std::string>& names, int lo, int hi, const std::string& name) {
  const std::string key = Trim(name);
  if (!names.allocated()) return 0;
  hi = std::min(hi, names.ubound());
  for (int i = std::max(lo, names.lbound()); i <= hi; ++i)
    if (Trim(names(i)) == key) return i;
  return 0;
}

// Leading count of a list that is really filled.
int ListCount(int count, const Array1<std::string>& list) {
  return list.allocated() ? std::clamp(count, 0, list.size()) : 0;
}

// Plot expressions stored (the count is lowered by their reader; an empty
// record after them is never compiled).
int PlotExpressionCount() {
  int n = std::min(RunParameters.PELineCount, PECode.allocated() ? PECode.size() : 0);
  while (n > 0 && Trim(PECode(n).Text).empty()) --n;
  return n;
}

// The solver's message channel stays open for the integration only.
struct MessageChannelGuard {
  ~MessageChannelGuard() { CH(DLSODA_MESSAGE).close(); }
};

// Set-up step 6: every name of the print lists must exist.
bool NamesKnown(int nu) {
  const auto& rp = RunParameters;
  struct Check {
    int count;
    const Array1<std::string>& list;
    const Array1<std::string>& names;
    int hi;
    const char* message;
  };
  const Check checks[] = {
      {rp.PrintOnlyCount, PrintOnlyList, SpeciesNames, nu, "UNKNOWN OR MISSING SPECIES IN PRINTONLY COMMAND:"},
      {rp.DerivativeCount, DerivativeList, SpeciesNames, nu, "UNKNOWN OR MISSING SPECIES IN DERIVATIVE COMMAND:"},
      {rp.MaxconCount, MaxconList, SpeciesNames, rp.SpeciesCount, "UNKNOWN OR MISSING SPECIES IN MAXCON COMMAND:"},
      {rp.PrintOnlyRPCount, PrintOnlyRPList, RPNames, rp.RPCount, "UNKNOWN OR MISSING RP IN PRINTONLY_RP COMMAND:"},
  };
  for (const Check& c : checks) {
    if (c.count <= 0) continue;
    const int n = ListCount(c.count, c.list);
    for (int k = 1; k <= n; ++k) {
      if (FindName(c.names, 1, c.hi, c.list(k)) == 0) {
        SetError(c.message, Trim(c.list(k)));
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void CheckIntegrationInput() {
  const auto& rp = RunParameters;
  const int nu = rp.UnknownCount;
  Array1<int> marks(1, nu);
  if (const int pe = PlotExpressionCount(); pe > 0) {
    ATOMIC(KIND_PLOT, PECode, pe, marks);
    if (ErrorSet()) return;
  }
  if (const int exchanges = ExchangeEquationCount(); exchanges > 0) {
    ATOMIC(KIND_EXCHANGE, ExchangeCode, exchanges, marks);
    if (ErrorSet()) return;
  }
  RPANALYS(marks);
  if (ErrorSet()) return;
  if (!NamesKnown(nu)) return;
  if (const std::string refusal = PrintTimesCheck(rp); !refusal.empty()) {
    SetError(refusal);
    return;
  }
  // What the compiler lets through and the evaluator refuses at the first
  // step: the refreshable parameters (evaluated first by F), the exchange
  // equations (with F's prefix), the plot expressions (the graphics table).
  if (rp.RPCount > 0 && RPOrder.allocated())
    for (int k = 1; k <= RPOrder.ubound(); ++k)
      if (!EXPRESSION_SYNTAX(KIND_RP, RPOrder(k))) return;
  for (int j = 1; j <= ExchangeEquationCount(); ++j) {
    if (!EXPRESSION_SYNTAX(KIND_EXCHANGE, j)) {
      ErrorText = ExchangeErrorText(ErrorText);
      return;
    }
  }
  for (int i = 1; i <= PlotExpressionCount(); ++i)
    if (!EXPRESSION_SYNTAX(KIND_PLOT, i)) return;
}

void INTEGRAT() {
  auto& rp = RunParameters;
  const int nu = rp.UnknownCount;
  FinalState.release();
  SolutionSamples.clearResults();
  MaxconPeaks.clear();

  // 1-2: plot expressions and the unknowns whose derivatives they use.
  Array1<int> peMarks(1, nu);
  const int pe = PlotExpressionCount();
  if (pe > 0) {
    ATOMIC(KIND_PLOT, PECode, pe, peMarks);
    if (ErrorSet()) return;
  }
  std::vector<int> plotDerivativeUnknowns;
  PEDerivativeIndex.allocate(1, nu);
  for (int i = 1; i <= nu; ++i) {
    if (peMarks(i) == 0) continue;
    plotDerivativeUnknowns.push_back(i);
    PEDerivativeIndex(i) = static_cast<int>(plotDerivativeUnknowns.size());
  }
  const int np = static_cast<int>(plotDerivativeUnknowns.size());

  // 3: exchange equations (they may not use derivatives).
  Array1<int> exchangeMarks(1, nu);
  const int exchanges = ExchangeEquationCount();
  if (exchanges > 0) {
    ATOMIC(KIND_EXCHANGE, ExchangeCode, exchanges, exchangeMarks);
    if (ErrorSet()) return;
  }

  // 4-5: refreshable parameters and the derivatives they use.
  Array1<int> rpMarks(1, nu);
  RPANALYS(rpMarks);
  if (ErrorSet()) return;
  int nd = 0;
  for (int i = 1; i <= nu; ++i)
    if (rpMarks(i) != 0) ++nd;
  RPDerivativeUnknowns.allocate(1, nd);
  RPDerivativeIndex.allocate(1, nu);
  for (int i = 1, m = 0; i <= nu; ++i) {
    if (rpMarks(i) == 0) continue;
    RPDerivativeUnknowns(++m) = i;
    RPDerivativeIndex(i) = m;
  }

  // 6-7: the print lists.
  if (!NamesKnown(nu)) return;
  const int nder = ListCount(rp.DerivativeCount, DerivativeList);
  std::vector<int> derivativeUnknowns(static_cast<std::size_t>(nder) + 1, 0);
  for (int d = 1; d <= nder; ++d) derivativeUnknowns[d] = FindName(SpeciesNames, 1, nu, DerivativeList(d));

  // 8: the solver's work arrays and the state buffers. Large systems keep
  // the iteration matrix sparse, by the pattern of the rate terms (difference
  // quotients only where refreshable parameters cannot hide dependencies).
  const int solverJT = ((rp.JT - 1) % 2 + 2) % 2 + 1;
  const bool sparse = nu >= IntegrationTuning.SparseMatrixThreshold && (solverJT == 1 || rp.RPCount == 0);
  // Sizes in 64 bits: (NU + 9) * NU overflows an int long before memory ends.
  const long long nuWide = nu;
  const long long lrwWide = sparse ? 16 * nuWide + 20 : std::max((nuWide + 9) * nuWide + 22, 16 * nuWide + 20);
  if (lrwWide > INT_MAX) {
    SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
    return;
  }
  DlsodaWork work;
  std::vector<double> state, interpolated, derivatives;
  try {
    RequireMemory(static_cast<double>(lrwWide) + 3.0 * nu, sizeof(double));
    if (sparse) {
      SparseJacobianLayout layout = SparseJacobianSetUp(nu);
      SparsePattern pattern = std::move(layout.Pattern);
      OdeSparseJac sparseJac;
      if (solverJT == 1) {
        sparseJac = [positions = std::make_shared<const SparseJacobianLayout>(std::move(layout))](
                        int n, double t, double* y, double* values) { SparseJAC(n, t, y, *positions, values); };
      }
      work = DlsodaWork(nu, std::move(pattern), std::move(sparseJac));
    } else {
      work = DlsodaWork(nu, solverJT);
    }
    state.assign(static_cast<std::size_t>(nu), 0.0);
    interpolated.assign(static_cast<std::size_t>(nu), 0.0);
    derivatives.assign(static_cast<std::size_t>(nu), 0.0);
  } catch (const std::bad_alloc&) {
    SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
    return;
  }

  // 9: solver messages to their channel. A failed open ends the set-up here,
  // before the start derivatives could wrap its message in their own.
  XSETF(1);
  OPENCH(DLSODA_MESSAGE);
  if (ErrorSet()) return;
  XSETUN(DLSODA_MESSAGE);
  MessageChannelGuard messageChannel;

  // 10: solver options.
  const int itol = 1;
  const double rtol = rp.EPS;
  const double atol = AbsoluteTolerance;
  const int itask = 5;
  const int iopt = 1;
  work.setSwitchMessages(1);  // a message at every method switch
  work.setInitStep(rp.FSTSTP);
  work.setMaxStep(rp.HMAX);

  // 11.
  if (const std::string refusal = PrintTimesCheck(rp); !refusal.empty()) {
    SetError(refusal);
    return;
  }

  // 12: result stores. The plot rows keep only the columns that are read
  // after the integration: with thousands of unknowns and no plot
  // expression on them, that is the time alone. Room for MAXPLOTSTEPS rows
  // at even spacing, as many again for logarithmic time axes (the first
  // step, rows spread evenly over the decades of time), the start and end
  // of every pulse (always kept) and TEND.
  const int prints = std::max(rp.PRINTS, 0);
  const int maxPlot = std::max(rp.MAXPLOTSTEPS, 0);
  const int extraRows = std::min(maxPlot, INT_MAX - 1 - maxPlot);
  std::vector<IntegrationSegment> segments;
  int plotRows = maxPlot;
  try {
    if (nu > 0) {
      segments = ShiftedIntegrationSegments();
      const long long rows = static_cast<long long>(maxPlot) + extraRows + static_cast<long long>(segments.size()) + 1;
      if (rows > INT_MAX - 1) throw std::bad_alloc();
      plotRows = static_cast<int>(rows);
    }
    DerivativeTable.allocate(1, nder, 0, prints);
    RPDerivativeValues.allocate(1, nd);
    PlotDerivativeStore.allocate(0, plotRows, 1, np);
    PlotStepStore.allocate(0, plotRows, 0, nu, PlotStepColumns(nu, pe));
    PrintTable.allocate(0, nu, 0, prints);
  } catch (const std::bad_alloc&) {
    SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
    return;
  }

  // The kept columns of a plot row from the state (column 0 is the time);
  // the start row keeps its values as given, the later rows round values
  // below TinyValue to 0.0.
  const std::vector<int>& plotColumns = PlotStepStore.kept();
  auto storePlotRow = [&](int r, double t, bool rounded, const double* values) {
    double* row = PlotStepStore.row(r);
    row[0] = t;
    for (std::size_t k = 1; k < plotColumns.size(); ++k) {
      const double v = values[static_cast<std::size_t>(plotColumns[k] - 1)];
      row[k] = rounded && std::fabs(v) < TinyValue ? 0.0 : v;
    }
  };

  // 13: start values.
  double T = rp.TSTART;
  PrintTable(0, 0) = T;
  rp.SimulationTime = T;
  const int species = std::min(rp.SpeciesCount, nu);
  for (int i = 1; i <= species; ++i) {
    const double c = StartConcentrations.allocated() && i <= StartConcentrations.ubound() ? StartConcentrations(i) : 0.0;
    state[i - 1] = c;
    PrintTable(i, 0) = c;
  }
  if (nu > rp.SpeciesCount) {
    // An integrated temperature under a time-temperature table starts on the
    // table's curve, not at the TEMP left unset by the table option.
    const double temp0 = TimeTempTables.Temp().N > 0 ? TableTemperature(rp.TSTART) : rp.TEMP;
    state[nu - 1] = temp0;
    PrintTable(nu, 0) = temp0;
  }
  storePlotRow(0, T, false, state.data());
  rp.BeamOn = rp.RADTIME > 0.0;

  // The MAXCON species see the start and every step.
  const std::vector<int> maxconSpecies = MaxconSpecies(nu);
  MaxconPeaks.assign(maxconSpecies.size(), PeakWindow());
  // The elapsed time (from TSTART) of the last state fed.
  double lastPeakElapsed = 0.0;
  auto feedPeaks = [&](double t) {
    for (std::size_t e = 1; e < maxconSpecies.size(); ++e)
      if (maxconSpecies[e] > 0) MaxconPeaks[e].add(t, state[static_cast<std::size_t>(maxconSpecies[e] - 1)], true);
  };
  feedPeaks(T);

  // 14: derivatives at the start.
  F(nu, rp.TSTART, state.data(), derivatives.data());
  if (ErrorSet()) return;
  for (int d = 1; d <= nder; ++d) DerivativeTable(d, 0) = derivatives[derivativeUnknowns[d] - 1];
  for (int m = 1; m <= np; ++m) PlotDerivativeStore(0, m) = derivatives[plotDerivativeUnknowns[m - 1] - 1];
  for (int m = 1; m <= nd; ++m) RPDerivativeValues(m) = derivatives[RPDerivativeUnknowns(m) - 1];

  // Samples of the solution at the requested times within [TSTART, TEND]:
  // the plot rows' columns and the derivatives plot expressions use.
  std::vector<double> sampleTimes, sampleElapsed;
  try {
    // A reading a rounding error outside the run takes the state at that end.
    for (const double t : SolutionSamples.RequestedTimes)
      if (WithinRun(t)) sampleTimes.push_back(t);
    std::sort(sampleTimes.begin(), sampleTimes.end());
    sampleTimes.erase(std::unique(sampleTimes.begin(), sampleTimes.end()), sampleTimes.end());
    // Compared with the solver's time, measured from TSTART: at a late start
    // the time of day cannot tell apart steps that the solver resolves.
    for (const double t : sampleTimes) sampleElapsed.push_back(t - rp.TSTART);
    RequireMemory(static_cast<double>(sampleTimes.size()) * static_cast<double>(plotColumns.size() + np),
                  sizeof(double));
  } catch (const std::bad_alloc&) {
    SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
    return;
  }
  SolutionSamples.Columns = plotColumns;
  SolutionSamples.DerivativeCount = np;
  std::size_t nextSample = 0;
  std::vector<double> sampleDerivatives(static_cast<std::size_t>(nu), 0.0);
  auto storeSample = [&](double t, double* values) {
    SolutionSamples.Times.push_back(t);
    for (std::size_t k = 0; k < plotColumns.size(); ++k) {
      const double v = k == 0 ? t : values[static_cast<std::size_t>(plotColumns[k] - 1)];
      SolutionSamples.Values.push_back(k > 0 && std::fabs(v) < TinyValue ? 0.0 : v);
    }
    if (np > 0) {
      F(nu, t, values, sampleDerivatives.data());
      for (int m = 1; m <= np; ++m)
        SolutionSamples.Derivatives.push_back(sampleDerivatives[plotDerivativeUnknowns[m - 1] - 1]);
    }
  };
  while (nu > 0 && nextSample < sampleTimes.size() && sampleElapsed[nextSample] <= 0.0) {
    interpolated = state;
    storeSample(sampleTimes[nextSample++], interpolated.data());
    if (ErrorSet()) return;
  }

  // Without unknowns nothing is integrated: only the time axes are filled.
  if (nu == 0) {
    for (int k = 1; k <= prints; ++k) PrintTable(0, k) = rp.TSTART + (rp.TEND - rp.TSTART) * k / prints;
    rp.PlotStepCount = maxPlot;
    for (int k = 1; k <= maxPlot; ++k) PlotStepStore(k, 0) = rp.TSTART + (rp.TEND - rp.TSTART) * k / maxPlot;
    FinalState.Valid = true;
    FinalState.Time = rp.TEND;
    FinalState.Values.allocate(1, 0);
    FinalState.Temperature = TemperatureAt(rp.TEND);
    rp.SimulationTime = -1.0;
    return;
  }

  std::vector<double> pt, ps;
  try {
    pt = PrintTimes();
    ps = ShiftedPrintTimes();
  } catch (const std::bad_alloc&) {
    SetError("PROBLEM TOO BIG FOR MACHINE SIZE");
    return;
  }
  int pi = prints > 0 ? 1 : 0;
  double tp = prints > 0 ? pt[1] : NoPrintTime;
  double tps = prints > 0 ? ps[1] : NoPrintTime;  // tp measured from TSTART
  rp.PlotStepCount = 0;
  double lastInterval = 0.0;  // J
  double plotInterval = 0.0;  // delta
  double largestStep = 0.0, firstStep = 0.0;
  bool stepped = false;
  double lastLogBin = -HUGE_VAL;  // the bin (1/rowsPerDecade decade) of the last row kept for it
  // Rows per decade for log time axes: 16, fewer where the decades from
  // the first step at a positive time to TEND would need more rows than
  // the room for them, so that every decade gets its share (decided at
  // that step; 0 before, negative for none).
  double rowsPerDecade = 0.0;
  int extraRowsUsed = 0;
  double segmentEnd = rp.TSTART;
  long long stepSum = 0, evaluationSum = 0, jacobianSum = 0;

  // The solver integrates in the time S measured from TSTART, so that a late
  // TSTART resolves steps as a start at 0 does; the right-hand side, the
  // tables and the outputs see the time T = TSTART + S.
  const double t0 = rp.TSTART;
  const double duration = rp.TEND - rp.TSTART;
  auto timeAt = [&](double s) { return s == duration ? rp.TEND : t0 + s; };
  double S = 0.0;
  const OdeRhs rhs = [&](int n, double s, double* yy, double* ydot) { F(n, t0 + s, yy, ydot); };
  const OdeJac jac = [&](int n, double s, double* yy, int ml, int mu, double* pd, int nrowpd) {
    JAC(n, t0 + s, yy, ml, mu, pd, nrowpd);
  };
  // A step or segment below the resolution of the solver's time: the run
  // says so rather than report a result it could not integrate.
  bool unresolved = false;
  double unresolvedAt = 0.0;
  const std::span<double> y(state);
  const std::span<const double> history = work.history();

  // Records every print time the current time has reached; false when the
  // run is to end (stop request or a failed interpolation).
  auto recordPrints = [&]() -> bool {
    while (pi <= prints || pi == 0) {
      if (StopRequest.load()) {
        SetError("Calculation stopped by user");
        return false;
      }
      if (pi == 0) break;  // PRINTS = 0: the stop request is all there is to do
      const double tol = tps * PrintTolerance;
      if (tps - tol > S) break;
      const double* taken = state.data();
      if (!(S < tps + tol)) {
        int iflag = 0;
        DINTDY(tps, 0, history, nu, std::span<double>(interpolated), iflag);
        if (iflag < 0) {
          SetError("INTERPOLATION FAILURE");
          CONCA(ErrorText, Fmt("(I4)", {iflag}));
          return false;
        }
        taken = interpolated.data();
      }
      PrintTable(0, pi) = tp;
      for (int i = 1; i <= nu; ++i) PrintTable(i, pi) = taken[i - 1];
      if (nder > 0) {
        F(nu, tp, &PrintTable(1, pi), derivatives.data());
        for (int d = 1; d <= nder; ++d) DerivativeTable(d, pi) = derivatives[derivativeUnknowns[d] - 1];
      }
      for (int i = 1; i <= nu; ++i)
        if (std::fabs(PrintTable(i, pi)) < TinyValue) PrintTable(i, pi) = 0.0;
      ++pi;
      if (pi <= prints) {
        tp = pt[pi];
        tps = ps[pi];
      }
    }
    return true;
  };

  // Samples at the requested times the current step has reached: its own
  // state at its end, else interpolated from the solver's history.
  auto recordSamples = [&](bool interpolate) -> bool {
    while (nextSample < sampleTimes.size() && sampleElapsed[nextSample] <= S) {
      const double t = sampleTimes[nextSample];
      const double s = sampleElapsed[nextSample++];
      if (!interpolate || s == S) {
        interpolated = state;
      } else {
        int iflag = 0;
        DINTDY(s, 0, history, nu, std::span<double>(interpolated), iflag);
        if (iflag < 0) {
          SetError("INTERPOLATION FAILURE");
          CONCA(ErrorText, Fmt("(I4)", {iflag}));
          return false;
        }
      }
      storeSample(t, interpolated.data());
      if (ErrorSet()) return false;
    }
    return true;
  };

  // A MAXCON species whose interpolant rises at the start of the step just
  // taken (from FROM to T) and falls at its end peaks inside it: the time
  // where its slope is zero (bisection on the interpolant's derivative) and
  // the interpolant's value there join its peak window, so that the
  // maximum is the solution's own, not a parabola's through step ends.
  std::vector<double> slopeFrom, slopeTo, probe;
  if (std::any_of(maxconSpecies.begin(), maxconSpecies.end(), [](int s) { return s > 0; })) {
    slopeFrom.assign(static_cast<std::size_t>(nu), 0.0);
    slopeTo.assign(slopeFrom.size(), 0.0);
    probe.assign(slopeFrom.size(), 0.0);
  }
  auto feedInteriorPeaks = [&](double from) {
    if (slopeFrom.empty() || !(from < S)) return;
    int iflag = 0;
    DINTDY(from, 1, history, nu, std::span<double>(slopeFrom), iflag);
    if (iflag < 0) return;
    DINTDY(S, 1, history, nu, std::span<double>(slopeTo), iflag);
    if (iflag < 0) return;
    for (std::size_t e = 1; e < maxconSpecies.size(); ++e) {
      if (maxconSpecies[e] <= 0) continue;
      const auto i = static_cast<std::size_t>(maxconSpecies[e] - 1);
      if (!(slopeFrom[i] > 0.0 && slopeTo[i] < 0.0)) continue;
      double lo = from, hi = S;
      for (int n = 0; n < 200; ++n) {
        const double mid = lo + 0.5 * (hi - lo);
        if (!(mid > lo && mid < hi)) break;
        DINTDY(mid, 1, history, nu, std::span<double>(probe), iflag);
        if (iflag < 0) return;
        (probe[i] > 0.0 ? lo : hi) = mid;
      }
      const double tm = lo + 0.5 * (hi - lo);
      DINTDY(tm, 0, history, nu, std::span<double>(probe), iflag);
      if (iflag < 0) return;
      if (tm > from && tm < S) MaxconPeaks[e].add(t0 + tm, probe[i], true);
    }
  };

  for (const IntegrationSegment& segment : segments) {
    double sout = segment.TOUT;
    const double tout = timeAt(sout);
    segmentEnd = tout;
    rp.BeamOn = segment.BeamOn;

    // A segment shorter than the solver can resolve (pulses back to back, a
    // train ending within rounding of TEND) is done as it stands: the solver
    // would refuse it as illegal input.
    const double span = std::fabs(sout - S);
    if (span < 2.0 * DUMACH() * std::max(std::fabs(S), std::fabs(sout))) {
      if (segment.BeamOn && span > 0.0 && !unresolved) {
        unresolved = true;
        unresolvedAt = T;
      }
      S = sout;
      T = tout;
      rp.SimulationTime = T;
      if (!recordSamples(false)) return;
      // The run still ends at TEND in the graphics table and the maxima.
      if (T == rp.TEND && S > lastPeakElapsed) {
        lastPeakElapsed = S;
        feedPeaks(T);
      }
      if (T == rp.TEND && plotInterval > 0.0 && rp.PlotStepCount < plotRows &&
          T > PlotStepStore(rp.PlotStepCount, 0)) {
        const int r = ++rp.PlotStepCount;
        storePlotRow(r, T, true, state.data());
        if (np > 0) {
          F(nu, T, state.data(), derivatives.data());
          for (int m = 1; m <= np; ++m) PlotDerivativeStore(r, m) = derivatives[plotDerivativeUnknowns[m - 1] - 1];
        }
      }
      PROGRESSBAR(T);
      if (!recordPrints()) return;
      continue;
    }

    work.setCriticalTime(sout);
    int istate = 1;
    // Steps that leave the time where it was (a step below the roundoff of
    // the segment's times) are work without progress: as many in a row as
    // the solver allows steps per call end the run as excess work, where the
    // one-step mode would otherwise loop for ever.
    const double roundoff = 2.0 * DUMACH() * std::max(std::fabs(S), std::fabs(sout));
    int stalled = 0;
    while (true) {
      if (rp.NEGTEST) NEGMONIT(T, state.data());
      const double before = T;
      const double beforeS = S;
      DLSODA(rhs, nu, y, S, sout, itol, std::span<const double>(&rtol, 1), std::span<const double>(&atol, 1), itask,
             istate, iopt, work, jac, solverJT);
      T = timeAt(S);
      if (SolverState.tPlusHWarnings > 0 && !unresolved) {
        unresolved = true;
        unresolvedAt = T;
      }
      if (istate >= 0 && S != sout && !(std::fabs(S - beforeS) > roundoff)) {
        if (++stalled >= StallLimit) istate = -1;
      } else {
        stalled = 0;
      }
      if (Overflowed(state)) OverflowError(state, istate);
      if (ErrorSet()) return;
      if (nu > rp.SpeciesCount && !(state[nu - 1] > 0.0)) {
        // The step crossed 0 K: the time of the crossing from its interpolant.
        double lo = beforeS, hi = S;
        for (int n = 0; n < 200 && lo < hi; ++n) {
          const double mid = lo + 0.5 * (hi - lo);
          if (!(mid > lo && mid < hi)) break;
          int iflag = 0;
          DINTDY(mid, 0, history, nu, std::span<double>(interpolated), iflag);
          if (iflag < 0) break;
          (interpolated[static_cast<std::size_t>(nu - 1)] > 0.0 ? lo : hi) = mid;
        }
        StopBelowZeroKelvin(timeAt(hi), 0.0);
      }
      rp.SimulationTime = T;
      if (istate < 0) {
        SetError("INTEGRATION FAILURE");
        CONCA(ErrorText, Fmt("(I4,':',1X)", {istate}));
        const int reason = std::min(-istate, 7);
        CONCA(ErrorText, " " + IntegrationFailureReasons[static_cast<std::size_t>(reason)]);
        // A heat balance the solver could not follow: where it was says why
        // (a rate law that grows without bound as the temperature nears 0 K).
        if (nu > rp.SpeciesCount)
          CONCA(ErrorText, "&AT TIME T =" + FmtKeepingLetter("(ES16.8)", {T}) + ", TEMPERATURE" + FmtKeepingLetter("(ES12.4)", {state[nu - 1]}) + " K");
        return;
      }

      // Step statistics.
      const double hu = work.lastStep();
      largestStep = std::max(largestStep, hu);
      if (!stepped) {
        stepped = true;
        firstStep = hu;
        plotInterval = (rp.TEND - rp.TSTART) / maxPlot;
      }

      if (!recordSamples(true)) return;
      if (S > lastPeakElapsed && !(T > rp.TEND)) {
        feedInteriorPeaks(std::max(lastPeakElapsed, S - hu));
        lastPeakElapsed = S;
        feedPeaks(T);
      }

      // Plot rows: at most one per interval of (TEND - TSTART) / MAXPLOTSTEPS;
      // the ends of the segments (pulse starts and ends) always; for
      // logarithmic time axes the first step and the first step in every bin
      // of 1/rowsPerDecade decade, at most MAXPLOTSTEPS such rows; and the
      // step that reaches TEND.
      bool evenRow = false;
      if (plotInterval > 0.0) {
        const double j = std::trunc(S / plotInterval);
        if (j > lastInterval) {
          lastInterval = j;
          if (T > rp.TEND) {
            sout = S;
          } else {
            evenRow = true;
          }
        }
      }
      if (rowsPerDecade == 0.0 && T > 0.0) {
        const double decades = std::log10(rp.TEND) - std::log10(T);
        rowsPerDecade = decades > 0.0 ? std::min(LogRowsPerDecade, (extraRows - 3) / decades) : LogRowsPerDecade;
        if (!(rowsPerDecade > 0.0)) rowsPerDecade = -1.0;
      }
      const bool logRows = rowsPerDecade > 0.0;
      const double logBin = T > 0.0 && logRows ? std::floor(rowsPerDecade * std::log10(T)) : -HUGE_VAL;
      // A step across whole sixteenths of a decade (a smooth stretch the
      // solver crosses in one step) gets rows at their starts, from its own
      // interpolant, so that a log time axis has points in every decade.
      if (before > 0.0 && logRows && !(T > rp.TEND) && plotInterval > 0.0) {
        for (double b = std::max(std::floor(rowsPerDecade * std::log10(before)), lastLogBin) + 1.0; b < logBin; ++b) {
          if (extraRowsUsed >= extraRows || rp.PlotStepCount >= plotRows) break;
          const double tb = std::pow(10.0, b / rowsPerDecade);
          if (!(tb > before && tb < T && tb > PlotStepStore(rp.PlotStepCount, 0))) continue;
          int iflag = 0;
          DINTDY(tb - t0, 0, history, nu, std::span<double>(interpolated), iflag);
          if (iflag < 0) break;
          const int r = ++rp.PlotStepCount;
          ++extraRowsUsed;
          storePlotRow(r, tb, true, interpolated.data());
          lastLogBin = b;
          if (np > 0) {
            F(nu, tb, interpolated.data(), derivatives.data());
            for (int m = 1; m <= np; ++m) PlotDerivativeStore(r, m) = derivatives[plotDerivativeUnknowns[m - 1] - 1];
          }
        }
      }
      const int last = rp.PlotStepCount;
      auto storeStepRow = [&](int r) {
        storePlotRow(r, T, true, state.data());
        if (np > 0) {
          F(nu, T, state.data(), derivatives.data());
          for (int m = 1; m <= np; ++m) PlotDerivativeStore(r, m) = derivatives[plotDerivativeUnknowns[m - 1] - 1];
        }
      };
      // At a late start a pulse may end at a time of day that an earlier step
      // already shows (the clock's resolution is coarser than the pulse):
      // the row of that time shows the pulse's end, its peak, and the row of
      // TEND the run's end. A pulse's start keeps the row before it.
      const bool endsSegment = S == sout && T == segmentEnd;
      if (endsSegment && (segment.BeamOn || T == rp.TEND) && last > 0 && T == PlotStepStore(last, 0) &&
          plotInterval > 0.0)
        storeStepRow(last);
      if (!(T > rp.TEND) && T > PlotStepStore(last, 0) && plotInterval > 0.0) {
        const bool extra = last == 0 || logBin > lastLogBin;
        // The start and end of a pulse are kept whatever room the others left.
        bool keep = evenRow || T == rp.TEND || endsSegment;
        if (!keep && extra && extraRowsUsed < extraRows) {
          keep = true;
          ++extraRowsUsed;
        }
        if (keep && last < plotRows) {
          storeStepRow(++rp.PlotStepCount);
          if (T > 0.0) lastLogBin = std::max(lastLogBin, logBin);
        }
      }

      PROGRESSBAR(T);
      if (!recordPrints()) return;

      if (S == sout) {
        stepSum += work.numSteps();
        evaluationSum += work.numRhsEvals();
        jacobianSum += work.numJacEvals();
        break;
      }
    }
  }

  // Readings a rounding error after the end take the end's state.
  while (nextSample < sampleTimes.size()) {
    storeSample(sampleTimes[nextSample++], state.data());
    if (ErrorSet()) return;
  }

  if (unresolved)
    RUNWARNING("WARNING: STEPS BELOW THE RESOLUTION OF THE TIME FROM T =" + FmtKeepingLetter("(ES12.4)", {unresolvedAt}) +
               " S:&RESULTS AFTER IT MAY BE INACCURATE");

  // The state after the last step: the monitor sees it too, and the save
  // file and job runs take it whatever PRINTS is.
  if (rp.NEGTEST) NEGMONIT(T, state.data());
  FinalState.Valid = true;
  FinalState.Time = T;
  FinalState.Values.allocate(1, nu);
  for (int i = 1; i <= nu; ++i) FinalState.Values(i) = state[i - 1];
  FinalState.Temperature = nu > rp.SpeciesCount ? state[nu - 1] : TemperatureAt(T);

  if (rp.MATHINFO) {
    Channel& out = CH(OUTPUT);
    out.write("(/,/,1X,10('='),' INTEGRATION STATISTICS FOR ODE SOLVER ',10('='))");
    out.write(
        "(/,' TOTAL NUMBER OF INTEGRATION STEPS   =',I11,/,' TOTAL NUMBER OF FUNCTION EVALUATIONS=',I11,/,' TOTAL "
        "NUMBER OF JACOBIAN EVALUATIONS=',I11)",
        {stepSum, evaluationSum, jacobianSum});
    out.write("(T2,A,T38,'=',ES11.4)", {"MAXIMUM STEP USED", largestStep});
    out.write("(T2,A,T38,'=',ES11.4)", {"FIRST STEP USED", firstStep});
    out.write("(T2,A,T38,'=',I11)", {"ACTUAL NUMBER OF PLOTTER STEPS", rp.PlotStepCount});
  }
  rp.SimulationTime = -1.0;
}

}  // namespace solvarion
