// Solver benchmark: the standard stiff problems at several tolerances and
// the water radiolysis examples (read and translated by the engine,
// integrated through the engine's own F and JAC), printed side by side with
// scipy's LSODA (ODEPACK) and, when SUNDIALS is available, CVODE (BDF,
// dense, the same analytic Jacobian); then a scaling run on generated
// reaction chains with dense and banded Jacobians.
// Not part of the tests: run build/bench/solver_bench by hand.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/messages.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/ode_solver_work.h"
#include "engine/kinetics/solver_messages.h"
#include "engine_case.h"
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
  bool counted = true;  // false: only time and digits are known
  long nst = 0, nfe = 0, nje = 0, nlu = 0;
  double digits = 0.0;
  double seconds = 0.0;  // per run
  std::size_t workBytes = 0;
};

// Correct significant digits: -log10 of the largest relative error over the
// components whose reference value is not negligible (above the problem's
// floor, 1e-15 unless it says otherwise).
double Digits(const Problem& p, const std::vector<double>& y) {
  if (p.reference.empty()) return std::nan("");
  double worst = 0.0;
  for (int i = 0; i < p.n; ++i) {
    if (std::abs(p.reference[i]) <= p.digitsFloor) continue;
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

// A segment too short for the solver (within rounding of its start) is
// stepped over, as the engine's integration driver does.
bool Negligible(double t, double tout) {
  return std::abs(tout - t) < 2.0 * solvarion::DUMACH() * std::max(std::abs(t), std::abs(tout));
}

// DLSODA over the problem's segments (a fresh start in each, never past its
// end); counts summed over the segments.
Result RunSolvarion(const Problem& p, double rtol, double atol, int jt, std::vector<double>* yEnd = nullptr) {
  const bool banded = jt >= 4;
  const int ml = banded ? p.ml : 0, mu = banded ? p.mu : 0;
  solvarion::OdeRhs f = [&p](int, double t, double* y, double* yd) { p.f(t, y, yd); };
  solvarion::OdeJac jac = [&p, banded](int, double t, double* y, int, int, double* pd, int ld) {
    p.jacobian(t, y, pd, ld, banded);
  };
  const std::vector<bench::Segment> segments = p.Segments();
  const int itask = p.segments.empty() ? 1 : 4;
  solvarion::DlsodaWork work(p.n, jt, ml, mu);
  std::vector<double> y;
  Result r;
  auto once = [&] {
    std::fill(work.rwork.begin(), work.rwork.end(), 0.0);
    std::fill(work.iwork.begin(), work.iwork.end(), 0);
    work.setBandwidths(ml, mu);
    work.setMaxNumSteps(1000000);
    y = p.y0;
    double t = p.t0;
    r.ok = true;
    r.nst = r.nfe = r.nje = 0;
    for (const bench::Segment& s : segments) {
      if (p.beam) p.beam(s.beamOn);
      if (Negligible(t, s.tout)) {
        t = s.tout;
        continue;
      }
      work.setCriticalTime(s.tout);
      int istate = 1;
      solvarion::DLSODA(f, p.n, y, t, s.tout, 1, std::span<const double>(&rtol, 1), std::span<const double>(&atol, 1),
                        itask, istate, 1, work, jac, jt);
      r.nst += work.numSteps();
      r.nfe += work.numRhsEvals();
      r.nje += work.numJacEvals();
      if (istate != 2) {
        r.ok = false;
        return;
      }
    }
  };
  r.seconds = TimePerRun(once);
  r.nlu = r.nje;  // every iteration-matrix evaluation is factored once
  r.digits = Digits(p, y);
  r.workBytes = work.rwork.size() * sizeof(double) + work.iwork.size() * sizeof(int);
  if (yEnd) *yEnd = y;
  return r;
}

Result RunSolvarion(const Problem& p, double rtol, int jt, std::vector<double>* yEnd = nullptr) {
  return RunSolvarion(p, rtol, rtol * p.atolFactor, jt, yEnd);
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

Result RunCvode(const Problem& p, double rtol, double atol, bool banded, std::vector<double>* yEnd = nullptr) {
  Result r;
  SUNContext ctx;
  SUNContext_Create(nullptr, &ctx);
  const std::vector<bench::Segment> segments = p.Segments();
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
    r.ok = true;
    r.nst = r.nfe = r.nje = r.nlu = 0;
    bool started = false;
    for (const bench::Segment& s : segments) {
      if (p.beam) p.beam(s.beamOn);
      if (Negligible(t, s.tout)) {
        t = s.tout;
        continue;
      }
      // A new segment starts afresh (its sources switched): the counters of
      // the finished one are kept first, as a restart clears them.
      if (started) CVodeReInit(mem, t, y);
      started = true;
      if (!p.segments.empty()) CVodeSetStopTime(mem, s.tout);
      const int flag = CVode(mem, s.tout, y, &t, CV_NORMAL);
      long v = 0;
      CVodeGetNumSteps(mem, &v); r.nst += v;
      CVodeGetNumRhsEvals(mem, &v); r.nfe += v;
      CVodeGetNumJacEvals(mem, &v); r.nje += v;
      CVodeGetNumLinSolvSetups(mem, &v); r.nlu += v;
      if (flag < 0) {
        r.ok = false;
        return;
      }
    }
  };
  r.seconds = TimePerRun(once);
  const double* yd = N_VGetArrayPointer(y);
  r.digits = Digits(p, std::vector<double>(yd, yd + p.n));
  if (yEnd) yEnd->assign(yd, yd + p.n);
  CVodeFree(&mem);
  SUNLinSolFree(LS);
  SUNMatDestroy(A);
  N_VDestroy(y);
  SUNContext_Free(&ctx);
  return r;
}

Result RunCvode(const Problem& p, double rtol, bool banded) { return RunCvode(p, rtol, rtol * p.atolFactor, banded); }
#endif

// What the scipy script reports: results keyed by "PROBLEM rtol", and the
// reference end states it computed for the exported cases.
struct OdepackOutput {
  std::map<std::string, Result> results;
  std::map<std::string, std::vector<double>> references;
  std::map<std::string, std::string> notes;  // how each reference was computed
};

std::string Key(const std::string& name, double rtol) {
  char key[64];
  std::snprintf(key, sizeof key, "%s %.0e", name.c_str(), rtol);
  return key;
}

OdepackOutput RunOdepack(const std::vector<std::string>& exports) {
  OdepackOutput out;
  // Debian's interpreter carries python3-scipy; prefer it to one on the PATH.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string cmd = std::string(python) + " '" + SOLVARION_BENCH_DIR + "/odepack_compare.py'";
  for (const std::string& e : exports) cmd += " '" + e + "'";
  cmd += " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  std::vector<char> line(1 << 16);
  while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
    std::istringstream in(line.data());
    std::string tag, name;
    in >> tag >> name;
    if (tag == "REFERENCE") {
      std::vector<double> ref;
      for (double v; in >> v;) ref.push_back(v);
      out.references[name] = ref;
    } else if (tag == "NOTE") {
      std::string rest;
      std::getline(in, rest);
      out.notes[name] = name + rest;
    } else if (tag == "RESULT") {
      double rtol = 0;
      Result r;
      in >> rtol >> r.nst >> r.nfe >> r.nje >> r.digits >> r.seconds;
      r.nlu = r.nje;
      r.ok = true;
      out.results[Key(name, rtol)] = r;
    } else {
      std::fputs(line.data(), stdout);  // a note from the script (e.g. scipy missing)
    }
  }
  pclose(pipe);
  return out;
}

void PrintRow(const char* who, const Result& r) {
  if (!r.ok) {
    std::printf("  %-18s failed\n", who);
    return;
  }
  if (r.counted)
    std::printf("  %-18s %8ld %9ld %7ld %7ld", who, r.nst, r.nfe, r.nje, r.nlu);
  else
    std::printf("  %-18s %8s %9s %7s %7s", who, "-", "-", "-", "-");
  std::printf(" %7.2f %12.3f\n", r.digits, r.seconds * 1e3);
  std::fflush(stdout);
}

void PrintHeader() {
  std::printf("  %-18s %8s %9s %7s %7s %7s %12s\n", "solver", "steps", "F evals", "J evals", "LU", "digits",
              "time ms");
}

// A case example with the tolerances it is run at and the published figures
// its end state is checked against.
struct CaseBench {
  std::string file, name;
  std::vector<std::pair<std::string, double>> published;
  bench::EngineCase c;
  std::string exportPath;
};

std::string Sci(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4e", v);
  return b;
}

void RunCase(CaseBench& cb, const OdepackOutput& odepack, const std::vector<double>& rtols) {
  std::string error;
  if (!bench::LoadEngineCase(cb.file, cb.name, cb.c, error)) {
    std::printf("%s: the engine rejects %s: %s\n\n", cb.name.c_str(), cb.file.c_str(), error.c_str());
    return;
  }
  Problem& p = cb.c.problem;
  p.digitsFloor = 1e-12;
  if (auto it = odepack.references.find(cb.name); it != odepack.references.end() && it->second.size() == p.y0.size())
    p.reference = it->second;
  int beamOn = 0;
  for (const bench::Segment& s : p.segments) beamOn += s.beamOn ? 1 : 0;
  std::printf("%s  %s: n=%d unknowns, %zu reactions, t=[%g, %g], %zu segment(s), %d with the beam on\n",
              cb.name.c_str(), cb.file.c_str(), p.n, cb.c.rateConstants.size(), p.t0, p.tend, p.segments.size(),
              beamOn);
  std::printf("  the engine's F and JAC; atol=%.3g (the engine's) in every row, so the radicals near 1e-9 M\n"
              "  keep about six correct digits whatever rtol; digits over components above %g M;\n"
              "  INTEGRAT: the engine's integration driver (print and plot rows included)\n",
              cb.c.atol, p.digitsFloor);
  if (p.reference.empty()) std::printf("  (no reference solution: scipy missing, digits not measured)\n");
  if (auto it = odepack.notes.find(cb.name); it != odepack.notes.end()) std::printf("  %s\n", it->second.c_str());

  std::vector<double> yOurs, yCvode;
  for (double rtol : rtols) {
    const bool caseTol = rtol == cb.c.rtol;
    std::printf("%s  rtol=%.0e%s\n", cb.name.c_str(), rtol, caseTol ? " (the case's EPS)" : "");
    PrintHeader();
    PrintRow("Solvarion JT=1", RunSolvarion(p, rtol, cb.c.atol, 1, caseTol ? &yOurs : nullptr));
    PrintRow("Solvarion JT=2", RunSolvarion(p, rtol, cb.c.atol, 2));
    if (caseTol) {
      // The engine's whole integration driver on the same case.
      bench::IntegratRun last;
      Result r;
      r.seconds = TimePerRun([&] { last = bench::RunIntegrat(); });
      r.ok = last.ok;
      r.counted = p.segments.size() == 1;  // the solver keeps the counts of its last segment only
      r.nst = last.nst;
      r.nfe = last.nfe;
      r.nje = r.nlu = last.nje;
      r.digits = Digits(p, last.yEnd);
      PrintRow("Solvarion INTEGRAT", r);
    }
    if (auto it = odepack.results.find(Key(cb.name, rtol)); it != odepack.results.end())
      PrintRow("scipy LSODA JT=2", it->second);
#ifdef SOLVARION_HAVE_CVODE
    PrintRow("CVODE dense", RunCvode(p, rtol, cb.c.atol, false, caseTol ? &yCvode : nullptr));
#endif
    std::printf("\n");
  }

  // The end state against the published figures.
  std::printf("%s end point (t=%g) against the published figures (rtol=%.0e runs):\n", cb.name.c_str(), p.tend,
              cb.c.rtol);
  std::printf("  %-8s %12s %12s %12s %12s %10s\n", "species", "published", "reference", "Solvarion", "CVODE",
              "ref/publ");
  for (const auto& [species, value] : cb.published) {
    const int i = cb.c.Index(species);
    if (i < 0) {
      std::printf("  %-8s not among the unknowns\n", species.c_str());
      continue;
    }
    const std::string ref = p.reference.empty() ? "-" : Sci(p.reference[i]);
    const std::string ours = yOurs.empty() ? "-" : Sci(yOurs[i]);
    const std::string cv = yCvode.empty() ? "-" : Sci(yCvode[i]);
    const double ratio = p.reference.empty() ? std::nan("") : p.reference[i] / value;
    std::printf("  %-8s %12.4e %12s %12s %12s %10.4f\n", species.c_str(), value, ref.c_str(), ours.c_str(),
                cv.c_str(), ratio);
  }
  // An independent look at the reference: our solver at a much tighter tolerance.
  if (!p.reference.empty()) {
    const Result tight = RunSolvarion(p, 1e-12, 1e-30, 1);
    std::printf("  reference check: Solvarion JT=1 at rtol=1e-12, atol=1e-30 agrees to %.2f digits\n", tight.digits);
  }
  std::printf("\n");
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  solvarion::XSETF(0);  // switch messages are not wanted here
  solvarion::SetMessagePort(nullptr);
  std::printf("Solver benchmark: steps, F evaluations, Jacobian evaluations, LU factorisations,\n"
              "correct significant digits at the end point, wall time per run (ms).\n"
              "atol = rtol x factor per problem (ROBER 1e-6, HIRES 1e-4, OREGO 1, POLLU 1e-6).\n"
              "scipy's times include its Python right-hand side (numpy): not comparable to the compiled ones.\n\n");

  // The case examples: translated by the engine, exported for scipy.
  const std::string examples =
      (std::filesystem::path(SOLVARION_BENCH_DIR) / ".." / "examples").lexically_normal().string() + "/";
  std::vector<CaseBench> cases{
      {examples + "water-gamma-steady.slc", "WATER-GAMMA", {{"H2", 8.8e-7}, {"H2O2", 3.5e-7}, {"e[-]", 2.2e-11}}, {}, {}},
      {examples + "water-electron-pulse.slc", "WATER-PULSE", {{"H2", 1.22e-6}, {"H2O2", 1.20e-6}}, {}, {}},
  };
  const std::vector<double> caseRtols{1e-6, 1e-8, 1e-10};
  std::vector<std::string> exports;
  const auto tmp = std::filesystem::temp_directory_path();
  for (CaseBench& cb : cases) {
    std::string error;
    if (!bench::LoadEngineCase(cb.file, cb.name, cb.c, error)) continue;
    std::vector<double> rtols{cb.c.rtol};
    for (double r : caseRtols)
      if (r != cb.c.rtol) rtols.push_back(r);
    cb.exportPath = (tmp / ("solvarion-bench-" + std::to_string(::getpid()) + "-" + cb.name + ".txt")).string();
    if (bench::ExportMassAction(cb.c, rtols, cb.exportPath)) exports.push_back(cb.exportPath);
  }

  std::printf("Running scipy's LSODA (ODEPACK) ...\n");
  const OdepackOutput odepack = RunOdepack(exports);
  // SOLVARION_BENCH_KEEP_EXPORTS set: the exported systems stay for a look.
  if (std::getenv("SOLVARION_BENCH_KEEP_EXPORTS"))
    for (const std::string& e : exports) std::printf("exported: %s\n", e.c_str());
  else
    for (const std::string& e : exports) std::filesystem::remove(e);

  const std::vector<double> tolerances{1e-4, 1e-7, 1e-10};
  for (const Problem& p : bench::StandardProblems()) {
    for (double rtol : tolerances) {
      std::printf("%s  n=%d  t=[%g, %g]  rtol=%.0e\n", p.name.c_str(), p.n, p.t0, p.tend, rtol);
      PrintHeader();
      PrintRow("Solvarion JT=1", RunSolvarion(p, rtol, 1));
      PrintRow("Solvarion JT=2", RunSolvarion(p, rtol, 2));
      if (auto it = odepack.results.find(Key(p.name, rtol)); it != odepack.results.end())
        PrintRow("scipy LSODA JT=2", it->second);
#ifdef SOLVARION_HAVE_CVODE
      PrintRow("CVODE dense", RunCvode(p, rtol, false));
#endif
      std::printf("\n");
    }
  }

  for (CaseBench& cb : cases) {
    std::vector<double> rtols{1e-6};
    if (!cb.c.problem.y0.empty()) {
      rtols = {cb.c.rtol};
      for (double r : caseRtols)
        if (r != cb.c.rtol) rtols.push_back(r);
    }
    RunCase(cb, odepack, rtols);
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
