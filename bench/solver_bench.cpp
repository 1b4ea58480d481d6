// Solver benchmark: the standard stiff problems at several tolerances,
// printed side by side with scipy's LSODA (ODEPACK) and, when SUNDIALS is
// available, CVODE (BDF, dense, the same analytic Jacobian); then a scaling
// run on generated reaction chains with dense and banded Jacobians.
// Not part of the tests: run build/bench/solver_bench by hand.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/solver_messages.h"
#include "problems.h"

#ifdef SOLVARION_HAVE_CVODE
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_band.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_band.h>
#include <sunmatrix/sunmatrix_dense.h>
#endif

namespace {

using bench::Problem;
using Clock = std::chrono::steady_clock;

struct Result {
  bool ok = false;
  long nst = 0, nfe = 0, nje = 0, nlu = 0;
  double digits = 0.0;
  double seconds = 0.0;  // per run
  std::size_t workBytes = 0;
};

// Correct significant digits: -log10 of the largest relative error over the
// components whose reference value is not negligible (above 1e-15).
double Digits(const Problem& p, const std::vector<double>& y) {
  if (p.reference.empty()) return std::nan("");
  double worst = 0.0;
  for (int i = 0; i < p.n; ++i) {
    if (std::abs(p.reference[i]) <= 1e-15) continue;
    worst = std::max(worst, std::abs(y[i] - p.reference[i]) / std::abs(p.reference[i]));
  }
  return worst > 0.0 ? -std::log10(worst) : 16.0;
}

// Runs FN repeatedly for at least 0.25 s (at least once) and returns the
// time of one run.
template <class Fn>
double TimePerRun(Fn&& fn) {
  int reps = 0;
  const auto start = Clock::now();
  double elapsed = 0.0;
  do {
    fn();
    ++reps;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.25 && reps < 1000);
  return elapsed / reps;
}

Result RunSolvarion(const Problem& p, double rtol, int jt, std::vector<double>* yEnd = nullptr) {
  const bool banded = jt >= 4;
  const int ml = banded ? p.ml : 0, mu = banded ? p.mu : 0;
  solvarion::OdeRhs f = [&p](int, double t, double* y, double* yd) { p.f(t, y, yd); };
  solvarion::OdeJac jac = [&p, banded](int, double t, double* y, int, int, double* pd, int ld) {
    p.jacobian(t, y, pd, ld, banded);
  };
  const double atol = rtol * p.atolFactor;
  std::vector<double> rwork(solvarion::DlsodaRworkLength(p.n, jt, ml, mu));
  std::vector<int> iwork(solvarion::DlsodaIworkLength(p.n));
  std::vector<double> y;
  Result r;
  auto once = [&] {
    std::fill(rwork.begin(), rwork.end(), 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    iwork[0] = ml;
    iwork[1] = mu;
    iwork[5] = 1000000;  // MXSTEP
    y = p.y0;
    double t = p.t0;
    int istate = 1;
    solvarion::DLSODA(f, p.n, y, t, p.tend, 1, std::span<const double>(&rtol, 1), std::span<const double>(&atol, 1), 1,
                      istate, 1, rwork, static_cast<int>(rwork.size()), iwork, static_cast<int>(iwork.size()), jac, jt);
    r.ok = istate == 2;
  };
  r.seconds = TimePerRun(once);
  r.nst = iwork[10];
  r.nfe = iwork[11];
  r.nje = iwork[12];
  r.nlu = iwork[12];  // every iteration-matrix evaluation is factored once
  r.digits = Digits(p, y);
  r.workBytes = rwork.size() * sizeof(double) + iwork.size() * sizeof(int);
  if (yEnd) *yEnd = y;
  return r;
}

#ifdef SOLVARION_HAVE_CVODE
int CvRhs(sunrealtype t, N_Vector y, N_Vector yd, void* data) {
  static_cast<const Problem*>(data)->f(t, N_VGetArrayPointer(y), N_VGetArrayPointer(yd));
  return 0;
}
int CvJacDense(sunrealtype t, N_Vector y, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector, N_Vector) {
  const Problem* p = static_cast<const Problem*>(data);
  SUNMatZero(J);
  p->jacobian(t, N_VGetArrayPointer(y), SUNDenseMatrix_Data(J), static_cast<int>(SUNDenseMatrix_LData(J) / p->n), false);
  return 0;
}
int CvJacBand(sunrealtype t, N_Vector y, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector, N_Vector) {
  const Problem* p = static_cast<const Problem*>(data);
  const int m = p->ml + p->mu + 1;
  static thread_local std::vector<double> buf;
  buf.assign(static_cast<std::size_t>(m) * p->n, 0.0);
  p->jacobian(t, N_VGetArrayPointer(y), buf.data(), m, true);
  for (int j = 0; j < p->n; ++j) {
    sunrealtype* col = SUNBandMatrix_Column(J, j);
    for (int i = std::max(0, j - p->mu); i <= std::min(p->n - 1, j + p->ml); ++i)
      col[i - j] = buf[(i - j + p->mu) + static_cast<std::size_t>(j) * m];
  }
  return 0;
}

Result RunCvode(const Problem& p, double rtol, bool banded) {
  Result r;
  SUNContext ctx;
  SUNContext_Create(nullptr, &ctx);
  const double atol = rtol * p.atolFactor;
  N_Vector y = N_VNew_Serial(p.n, ctx);
  void* mem = nullptr;
  SUNMatrix A = nullptr;
  SUNLinearSolver LS = nullptr;
  auto once = [&] {
    if (mem) CVodeFree(&mem);
    if (LS) SUNLinSolFree(LS);
    if (A) SUNMatDestroy(A);
    std::copy(p.y0.begin(), p.y0.end(), N_VGetArrayPointer(y));
    mem = CVodeCreate(CV_BDF, ctx);
    CVodeInit(mem, CvRhs, p.t0, y);
    CVodeSStolerances(mem, rtol, atol);
    CVodeSetUserData(mem, const_cast<Problem*>(&p));
    CVodeSetMaxNumSteps(mem, 1000000);
    if (banded) {
      A = SUNBandMatrix(p.n, p.mu, p.ml, ctx);
      LS = SUNLinSol_Band(y, A, ctx);
      CVodeSetLinearSolver(mem, LS, A);
      CVodeSetJacFn(mem, CvJacBand);
    } else {
      A = SUNDenseMatrix(p.n, p.n, ctx);
      LS = SUNLinSol_Dense(y, A, ctx);
      CVodeSetLinearSolver(mem, LS, A);
      CVodeSetJacFn(mem, CvJacDense);
    }
    sunrealtype t = p.t0;
    r.ok = CVode(mem, p.tend, y, &t, CV_NORMAL) >= 0;
  };
  r.seconds = TimePerRun(once);
  long v = 0;
  CVodeGetNumSteps(mem, &v); r.nst = v;
  CVodeGetNumRhsEvals(mem, &v); r.nfe = v;
  CVodeGetNumJacEvals(mem, &v); r.nje = v;
  CVodeGetNumLinSolvSetups(mem, &v); r.nlu = v;
  const double* yd = N_VGetArrayPointer(y);
  r.digits = Digits(p, std::vector<double>(yd, yd + p.n));
  CVodeFree(&mem);
  SUNLinSolFree(LS);
  SUNMatDestroy(A);
  N_VDestroy(y);
  SUNContext_Free(&ctx);
  return r;
}
#endif

// Results of the scipy LSODA run, keyed by "PROBLEM rtol".
std::map<std::string, Result> RunOdepack() {
  std::map<std::string, Result> out;
  // Debian's interpreter carries python3-scipy; prefer it to one on the PATH.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string cmd = std::string(python) + " '" + SOLVARION_BENCH_DIR + "/odepack_compare.py' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string tag, name;
    double rtol = 0;
    Result r;
    if (!(in >> tag) || tag != "RESULT") {
      std::fputs(line, stdout);  // a note from the script (e.g. scipy missing)
      continue;
    }
    in >> name >> rtol >> r.nst >> r.nfe >> r.nje >> r.digits;
    r.nlu = r.nje;
    r.ok = true;
    char key[64];
    std::snprintf(key, sizeof key, "%s %.0e", name.c_str(), rtol);
    out[key] = r;
  }
  pclose(pipe);
  return out;
}

void PrintRow(const char* who, const Result& r, bool timed) {
  if (!r.ok) {
    std::printf("  %-18s failed\n", who);
    return;
  }
  std::printf("  %-18s %8ld %9ld %7ld %7ld %7.2f", who, r.nst, r.nfe, r.nje, r.nlu, r.digits);
  if (timed) std::printf(" %12.3f", r.seconds * 1e3);
  std::printf("\n");
  std::fflush(stdout);
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  solvarion::XSETF(0);  // switch messages are not wanted here
  std::printf("Solver benchmark: steps, F evaluations, Jacobian evaluations, LU factorisations,\n"
              "correct significant digits at the end point, wall time per run (ms).\n"
              "atol = rtol x factor per problem (ROBER 1e-6, HIRES 1e-4, OREGO 1, POLLU 1e-6).\n\n");
  std::printf("Running scipy's LSODA (ODEPACK) ...\n");
  const auto odepack = RunOdepack();
  const std::vector<double> tolerances{1e-4, 1e-7, 1e-10};
  for (const Problem& p : bench::StandardProblems()) {
    for (double rtol : tolerances) {
      std::printf("%s  n=%d  t=[%g, %g]  rtol=%.0e\n", p.name.c_str(), p.n, p.t0, p.tend, rtol);
      std::printf("  %-18s %8s %9s %7s %7s %7s %12s\n", "solver", "steps", "F evals", "J evals", "LU", "digits",
                  "time ms");
      PrintRow("Solvarion JT=1", RunSolvarion(p, rtol, 1), true);
      PrintRow("Solvarion JT=2", RunSolvarion(p, rtol, 2), true);
      char key[64];
      std::snprintf(key, sizeof key, "%s %.0e", p.name.c_str(), rtol);
      if (auto it = odepack.find(key); it != odepack.end()) PrintRow("scipy LSODA JT=2", it->second, false);
#ifdef SOLVARION_HAVE_CVODE
      PrintRow("CVODE dense", RunCvode(p, rtol, false), true);
#endif
      std::printf("\n");
    }
  }

  std::printf("Scaling: reaction chain, rtol=1e-6, atol=1e-12, t=[0, 100]\n");
  std::printf("  %-22s %8s %9s %7s %10s %12s %12s\n", "run", "steps", "F evals", "LU", "time ms", "work KiB",
              "peak RSS KiB");
  for (int n : {50, 200, 1000}) {
    const Problem p = bench::ReactionChain(n);
    for (int jt : {1, 4}) {
      const Result r = RunSolvarion(p, 1e-6, jt);
      char who[64];
      std::snprintf(who, sizeof who, "Solvarion n=%d %s", n, jt == 1 ? "dense" : "band");
      if (!r.ok) {
        std::printf("  %-22s failed\n", who);
        continue;
      }
      std::printf("  %-22s %8ld %9ld %7ld %10.2f %12zu %12ld\n", who, r.nst, r.nfe, r.nlu, r.seconds * 1e3,
                  r.workBytes / 1024, PeakRssKb());
    }
#ifdef SOLVARION_HAVE_CVODE
    for (bool banded : {false, true}) {
      const Result r = RunCvode(p, 1e-6, banded);
      char who[64];
      std::snprintf(who, sizeof who, "CVODE n=%d %s", n, banded ? "band" : "dense");
      std::printf("  %-22s %8ld %9ld %7ld %10.2f %12s %12ld\n", who, r.nst, r.nfe, r.nlu, r.seconds * 1e3, "-",
                  PeakRssKb());
    }
#endif
  }
  return 0;
}
