// Scaling benchmark: generated cases (reaction chains of 1000 to 20000
// species, a random network of 2000 species and 20000 reactions, a train of
// 1000 pulses on the water radiolysis system) run through the headless
// runner as a user would run them, measured from outside (wall time, CPU
// time and peak memory of the runner process, the solver statistics of its
// report), set beside CVODE with the matching linear solver, with the end
// concentrations checked against the chain's closed form and against CVODE,
// and the speed goals printed beside the numbers.
// Not part of the tests (only --smoke is, with tiny sizes): run
// build/bench/scale_bench by hand; --help lists the options.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/kinetics/lu.h"
#include "engine/kinetics/lu_sparse.h"
#include "bench_args.h"
#include "runner_row.h"
#include "scale_cases.h"
#ifdef SOLVARION_HAVE_CVODE_KLU
#include "cvode_rows.h"
#endif

namespace {

namespace fs = std::filesystem;
using bench::ScaleCase;

constexpr std::uint64_t kSeed = 20261212;
constexpr int kDenseLimit = 2000;

struct Options {
  bool smoke = false;
  bool keep = false;
  bool cvode = true;
  int repeat = 3;
  int threads = 0;  // BLAS threads for the full LU; 0: as the engine chooses
  double timeout = 120.0;
  std::string runner = SOLVARION_RUNNER;
  std::string only;  // chain, network or pulses; empty: all
};

constexpr const char* kUsage =
    "usage: scale_bench [--smoke] [--repeat N] [--timeout SECONDS] [--runner PATH] [--only chain|network|pulses] [--threads N] [--no-cvode] [--keep]\n"
    "  --smoke    tiny sizes, one run each; exit status 1 when a run fails or disagrees with its references\n"
    "  --repeat   runs per row, the fastest (by wall time) is shown (default 3)\n"
    "  --timeout  a runner run still going after this is stopped (default 120 s)\n"
    "  --runner   the headless runner to measure (default: the one of this build)\n"
    "  --threads  BLAS threads for the full LU of large matrices, runner and CVODE alike (default: as the engine\n"
    "             chooses at the start: the idle cores, at most 8)\n"
    "  --no-cvode the runner only\n"
    "  --keep     keep the generated cases and the runner's files (their folder is printed)\n";

struct Row {
  ScaleCase c;
  fs::path casePath;
  bench::RunnerResult runner;
  std::vector<double> closedForm;  // chains only
  double neglected = 0.0;          // bound of what the closed form leaves out
#ifdef SOLVARION_HAVE_CVODE_KLU
  // CVODE with KLU (the sparse rows) and with LAPACK's dense LU (up to
  // kDenseLimit species); MATCHING is the one of the runner's own kind of
  // factorisation, which the goal and the cross-check use.
  bench::CvodeResult klu, dense;
  bench::CvodeMatrix matching = bench::CvodeMatrix::Sparse;
  const bench::CvodeResult& cvode() const { return matching == bench::CvodeMatrix::Sparse ? klu : dense; }
#endif
  double diffClosed = NAN, diffCvode = NAN, cvodeVsClosed = NAN;
  std::string worst;  // species of the largest runner difference
};

// Largest |a - b| / max(|b|, atol/rtol) over the species: relative where the
// solver controls the relative error, against atol/rtol below that.
double MaxRelativeDifference(const std::vector<double>& a, const std::vector<double>& b, double floor, int* where = nullptr) {
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const double d = std::abs(a[i] - b[i]) / std::max(std::abs(b[i]), floor);
    if (d > worst || std::isnan(d)) {
      worst = d;
      if (where) *where = static_cast<int>(i);
    }
  }
  return worst;
}

std::vector<double> RunnerEnd(const Row& row, bool& complete) {
  std::vector<double> y;
  complete = true;
  for (const std::string& s : row.c.species) {
    const auto it = row.runner.end.find(s);
    complete = complete && it != row.runner.end.end();
    y.push_back(it == row.runner.end.end() ? NAN : it->second);
  }
  return y;
}

// A run this long is measured once: the spread between repeats matters
// only for short runs.
constexpr double kNoRepeatSeconds = 5.0;

// The best of REPEAT runs of RUN by wall time (a failed run ends the series).
template <typename Run>
auto BestOf(int repeat, Run run) {
  decltype(run()) best;
  for (int k = 0; k < repeat; ++k) {
    auto r = run();
    if (!r.ok) return r;
    if (k == 0 || r.wallSeconds < best.wallSeconds) best = std::move(r);
    if (best.wallSeconds > kNoRepeatSeconds) break;
  }
  return best;
}

bench::RunnerResult MeasureRunner(const Options& o, const fs::path& casePath) {
  return BestOf(o.repeat, [&] { return bench::RunRunner(o.runner, casePath.string(), o.timeout); });
}

#ifdef SOLVARION_HAVE_CVODE_KLU
bench::CvodeResult MeasureCvode(const Options& o, const ScaleCase& c, bench::CvodeMatrix m) {
  return BestOf(o.repeat, [&] { return bench::RunCvodeCase(c, m, bench::kEngineAtol, o.threads); });
}
#endif

using bench::Num;
std::string Count(long v) { return v < 0 ? "-" : std::to_string(v); }

struct Goal {
  std::string what;
  double measured;
  std::string unit;
  double limit;
  std::string relation;  // "<" or "<="
};

void PrintGoals(const std::vector<Goal>& goals) {
  std::printf("\nGoals\n  %-52s %10s %12s  %s\n", "", "measured", "goal", "");
  for (const Goal& g : goals) {
    const bool known = !std::isnan(g.measured);
    const bool met = known && (g.relation == "<" ? g.measured < g.limit : g.measured <= g.limit);
    char goal[32];
    std::snprintf(goal, sizeof goal, "%s %g%s%s", g.relation.c_str(), g.limit, g.unit.empty() ? "" : " ", g.unit.c_str());
    std::printf("  %-52s %10s %12s  %s\n", g.what.c_str(), known ? Num(g.measured).c_str() : "-", goal,
                known ? (met ? "met" : "NOT MET") : "not measured");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::StartLauncher();
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&] { return bench::OptionValue(argc, argv, i, kUsage); };
    if (a == "--smoke") o.smoke = true;
    else if (a == "--keep") o.keep = true;
    else if (a == "--no-cvode") o.cvode = false;
    else if (a == "--repeat") o.repeat = std::max(1, std::atoi(value().c_str()));
    else if (a == "--timeout") o.timeout = std::max(1.0, std::atof(value().c_str()));
    else if (a == "--runner") o.runner = value();
    else if (a == "--only") o.only = value();
    else if (a == "--threads") o.threads = std::max(1, std::atoi(value().c_str()));
    else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (o.smoke) o.repeat = 1;
  // One thread count for the full LU of both sides, fixed for the whole
  // benchmark: the runners get it through the variable the engine reads.
  if (o.threads == 0) o.threads = solvarion::FullLuThreads();
  setenv("OPENBLAS_NUM_THREADS", std::to_string(o.threads).c_str(), 1);
  if (access(o.runner.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "scale_bench: no runner at %s (build solvarion-run first)\n", o.runner.c_str());
    return 1;
  }

  // The rows, generated from fixed seeds.
  const std::vector<int> chainSizes = o.smoke ? std::vector<int>{50, 100, 200} : std::vector<int>{1000, 5000, 20000};
  const int networkSpecies = o.smoke ? 60 : 2000, networkReactions = o.smoke ? 300 : 20000;
  const int pulses = o.smoke ? 5 : 1000;
  std::vector<Row> rows;
  if (o.only.empty() || o.only == "chain")
    for (int n : chainSizes) {
      Row row;
      row.c = bench::ChainCase(n, kSeed);
      rows.push_back(std::move(row));
    }
  if (o.only.empty() || o.only == "network") {
    Row row;
    row.c = bench::NetworkCase(networkSpecies, networkReactions, kSeed);
    rows.push_back(std::move(row));
  }
  if (o.only.empty() || o.only == "pulses") {
    Row row;
    std::string error;
    const std::string water = std::string(SOLVARION_BENCH_DIR) + "/../examples/water-electron-pulse.slc";
    if (!bench::PulseTrainCase(fs::path(water).lexically_normal().string(), pulses, row.c, error)) {
      std::fprintf(stderr, "scale_bench: %s\n", error.c_str());
      return 1;
    }
    rows.push_back(std::move(row));
  }

  std::string folderTemplate = (fs::temp_directory_path() / "solvarion-scale-XXXXXX").string();
  if (!mkdtemp(folderTemplate.data())) {
    std::perror("scale_bench: work folder");
    return 1;
  }
  const fs::path work = folderTemplate;

  std::printf("Scaling benchmark: generated cases run through %s\n", o.runner.c_str());
  std::printf("BLAS threads for the full LU of matrices of %d rows and more: %d (runner and CVODE alike; %d cores\n"
              "available to this process)\n",
              solvarion::ThreadedLuMinimumOrder, o.threads, solvarion::AvailableCores());
  std::printf("runner: wall and CPU time (s) and peak memory (MB, ru_maxrss) of the runner process, best of %d by\n"
              "wall time (one run when it takes over 5 s); steps and Jacobian evaluations as its report prints them.\n"
              "Every case: EPS (rtol) 1e-6, the engine's atol 1e-15, reports without tables (PRINTONLY()), end state\n"
              "from the save file.\n",
              o.repeat);
#ifdef SOLVARION_HAVE_CVODE_KLU
  std::printf("CVODE: SUNDIALS BDF with Newton, analytic Jacobian, same rtol/atol and segments, in-process (no reading or\n"
              "report); KLU on the sparse Jacobian, and the engine's blocked LU on the dense one up to %d species.\n",
              kDenseLimit);
#else
  std::printf("CVODE: not built (SUNDIALS with KLU missing): the comparison columns stay empty.\n");
#endif
  std::fflush(stdout);

  bool failed = false;
  for (Row& row : rows) {
    const fs::path folder = work / (row.c.kind + "-" + std::to_string(row.c.size()));
    fs::create_directories(folder);
    row.casePath = folder / (row.c.kind + ".slc");
    std::ofstream(row.casePath) << row.c.text;
    std::fprintf(stderr, "%s: runner ...\n", row.c.label.c_str());
    row.runner = MeasureRunner(o, row.casePath);
    if (!row.runner.ok) failed = true;
    if (row.c.kind == "chain") row.closedForm = bench::ChainClosedForm(row.c, &row.neglected);
#ifdef SOLVARION_HAVE_CVODE_KLU
    // The runner factorises the chains' iteration matrices sparsely, the
    // network's (which fill in) and the 16-species system's fully.
    row.matching = row.c.kind == "chain" ? bench::CvodeMatrix::Sparse : bench::CvodeMatrix::Dense;
    if (o.cvode) {
      if (row.c.kind != "pulses") {
        std::fprintf(stderr, "%s: CVODE with KLU ...\n", row.c.label.c_str());
        row.klu = MeasureCvode(o, row.c, bench::CvodeMatrix::Sparse);
        if (!row.klu.ok) failed = true;
      }
      if (row.c.size() <= kDenseLimit) {
        std::fprintf(stderr, "%s: CVODE with LAPACK ...\n", row.c.label.c_str());
        row.dense = MeasureCvode(o, row.c, bench::CvodeMatrix::Dense);
        if (!row.dense.ok) failed = true;
      }
    }
#endif
    const double floor = bench::kEngineAtol / row.c.rtol;
    bool complete = false;
    const std::vector<double> ours = row.runner.ok ? RunnerEnd(row, complete) : std::vector<double>{};
    if (row.runner.ok && !complete) {
      row.runner.ok = false;
      row.runner.problem = "the save file lacks species";
      failed = true;
    }
    int where = -1;
    if (row.runner.ok && !row.closedForm.empty()) row.diffClosed = MaxRelativeDifference(ours, row.closedForm, floor, &where);
#ifdef SOLVARION_HAVE_CVODE_KLU
    if (row.cvode().ok && row.runner.ok) {
      int w = -1;
      row.diffCvode = MaxRelativeDifference(ours, row.cvode().yEnd, floor, &w);
      if (where < 0) where = w;
    }
    if (row.cvode().ok && !row.closedForm.empty())
      row.cvodeVsClosed = MaxRelativeDifference(row.cvode().yEnd, row.closedForm, floor);
#endif
    if (where >= 0) row.worst = row.c.species[static_cast<std::size_t>(where)];
  }

  std::printf("\n%-20s %7s %6s | %7s %7s %7s %7s %5s | %8s %6s %5s | %8s %6s %5s | %6s\n", "", "", "", "runner",
              "", "", "", "", "CVODE", "KLU", "", "CVODE", "LAPACK", "", "");
  std::printf("%-20s %7s %6s | %7s %7s %7s %7s %5s | %8s %6s %5s | %8s %6s %5s | %6s\n", "row", "species", "reacts",
              "wall s", "CPU s", "peak MB", "steps", "Jacs", "wall s", "steps", "Jacs", "wall s", "steps", "Jacs", "ratio");
#ifdef SOLVARION_HAVE_CVODE_KLU
  auto cvodeColumns = [&](const bench::CvodeResult& r, bool ran) {
    if (r.ok)
      std::printf("%8.3f %6ld %5ld | ", r.wallSeconds, r.steps, r.jacobians);
    else
      std::printf("%-22s | ", ran ? "failed" : "");
  };
#endif
  for (const Row& row : rows) {
    const auto& r = row.runner;
    std::printf("%-20s %7d %6zu | ", row.c.label.c_str(), row.c.size(), row.c.reactions.size());
    if (r.ok)
      std::printf("%7.3f %7.3f %7.1f %7s %5s | ", r.wallSeconds, r.cpuSeconds, r.peakKb / 1024.0, Count(r.steps).c_str(),
                  Count(r.jacobians).c_str());
    else
      std::printf("%-39s | ", "failed");
    double ratio = NAN;
#ifdef SOLVARION_HAVE_CVODE_KLU
    cvodeColumns(row.klu, o.cvode && row.c.kind != "pulses");
    cvodeColumns(row.dense, o.cvode && row.c.size() <= kDenseLimit);
    if (r.ok && row.cvode().ok) ratio = r.wallSeconds / row.cvode().wallSeconds;
#else
    std::printf("%-22s | %-22s | ", "", "");
#endif
    std::printf("%6s\n", Num(ratio, "%.2f").c_str());
  }
  for (const Row& row : rows)
    if (!row.runner.ok)
      std::printf("  %s: runner failed after %.1f s wall, %.1f s CPU, peak %.1f MB: %s\n", row.c.label.c_str(),
                  row.runner.wallSeconds, row.runner.cpuSeconds, row.runner.peakKb / 1024.0, row.runner.problem.c_str());
#ifdef SOLVARION_HAVE_CVODE_KLU
  for (const Row& row : rows)
    if (row.klu.ok)
      std::printf("  %s: CVODE's Jacobian has %ld nonzeros, its KLU factors %ld (L+U+off-diagonal blocks)\n",
                  row.c.label.c_str(), row.klu.nonzeros, row.klu.factorNonzeros);
#endif
  std::printf("ratio: runner wall time / CVODE wall time with the runner's kind of factorisation (KLU for the\n"
              "chains; LAPACK's full LU for the network, whose LU fills in, and for the 16-species pulse train).\n");

  std::printf("\nEnd concentrations: max relative difference |a-b|/max(|b|, atol/rtol) over all species\n");
  std::printf("%-20s %16s %16s %16s  %s\n", "row", "runner-closed", "runner-CVODE", "CVODE-closed", "worst species");
  for (const Row& row : rows)
    std::printf("%-20s %16s %16s %16s  %s\n", row.c.label.c_str(), Num(row.diffClosed, "%.2e").c_str(),
                Num(row.diffCvode, "%.2e").c_str(), Num(row.cvodeVsClosed, "%.2e").c_str(), row.worst.c_str());
  for (const Row& row : rows)
    if (!row.closedForm.empty()) {
      std::printf("closed form: Bateman's solution over the %d sources upstream; the sources further up add at most\n"
                  "%.1e of their start amount.\n",
                  bench::kChainPeriod, row.neglected);
      break;
    }

  // The progress line: the pulse train (a plot row at every step) run under
  // a terminal with its messages piped into a file and drawn on the
  // terminal, by turns, the fastest of each.
  double pipedWall = NAN, terminalWall = NAN;
  for (const Row& row : rows) {
    if (row.c.kind != "pulses" || !row.runner.ok) continue;
    for (int k = 0; k < std::max(o.repeat, 1); ++k) {
      const auto piped = bench::RunRunner(o.runner, row.casePath.string(), o.timeout, bench::Output::FileUnderTerminal);
      const auto terminal = bench::RunRunner(o.runner, row.casePath.string(), o.timeout, bench::Output::Terminal);
      if (!piped.ok || !terminal.ok) {
        std::printf("  %s: the run %s failed: %s\n", row.c.label.c_str(), piped.ok ? "on a terminal" : "piped",
                    (piped.ok ? terminal : piped).problem.c_str());
        pipedWall = terminalWall = NAN;
        break;
      }
      if (k == 0 || piped.wallSeconds < pipedWall) pipedWall = piped.wallSeconds;
      if (k == 0 || terminal.wallSeconds < terminalWall) terminalWall = terminal.wallSeconds;
    }
    std::printf("\nProgress line: %s piped %s s, on a terminal (script -qec) %s s\n", row.c.label.c_str(),
                Num(pipedWall).c_str(), Num(terminalWall).c_str());
  }

  // The goals beside the numbers.
  auto find = [&](const std::string& label) -> const Row* {
    for (const Row& r : rows)
      if (r.c.label == label) return &r;
    return nullptr;
  };
  auto wall = [&](const std::string& label) {
    const Row* r = find(label);
    return r && r->runner.ok ? r->runner.wallSeconds : NAN;
  };
  std::vector<Goal> goals;
  if (const Row* c5 = find("chain 5000")) {
    goals.push_back({"chain 5000: wall time", wall("chain 5000"), "s", 2.0, "<"});
    goals.push_back({"chain 5000: peak memory", c5->runner.ok ? c5->runner.peakKb / 1024.0 : NAN, "MB", 40.0, "<"});
  }
  if (const Row* c20 = find("chain 20000")) {
    goals.push_back({"chain 20000: wall time", wall("chain 20000"), "s", 10.0, "<"});
    goals.push_back({"chain 20000: peak memory", c20->runner.ok ? c20->runner.peakKb / 1024.0 : NAN, "MB", 40.0, "<="});
  }
  // Growth exponent: least-squares slope of log(wall) over log(species).
  if (find("chain " + std::to_string(chainSizes.front()))) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int m = 0;
    for (int n : chainSizes) {
      const double w = wall("chain " + std::to_string(n));
      if (std::isnan(w)) continue;
      const double x = std::log(n), yv = std::log(w);
      sx += x, sy += yv, sxx += x * x, sxy += x * yv, ++m;
    }
    const double slope = m >= 2 && m == static_cast<int>(chainSizes.size()) ? (m * sxy - sx * sy) / (m * sxx - sx * sx) : NAN;
    std::string what = "chain wall time growth exponent (";
    for (std::size_t i = 0; i < chainSizes.size(); ++i) what += (i ? "/" : "") + std::to_string(chainSizes[i]);
    goals.push_back({what + ")", slope, "", 1.2, "<="});
  }
  if (find("network 2000x20000"))
    goals.push_back({"network 2000x20000: wall time", wall("network 2000x20000"), "s", 2.0, "<"});
  if (find("pulses 1000")) goals.push_back({"pulses 1000: wall time", wall("pulses 1000"), "s", 0.3, "<"});
  if (!std::isnan(pipedWall))
    goals.push_back({"pulses: wall time on a terminal / piped", terminalWall / pipedWall, "", 1.05, "<="});
#ifdef SOLVARION_HAVE_CVODE_KLU
  // Every row at most half of CVODE's time; the large chains, whose time
  // outside the solver (reading the case, the reports) CVODE's in-process
  // run does not have, at most 0.6 of it.
  for (const Row& row : rows)
    if (o.cvode)
      goals.push_back({row.c.label + ": wall time / CVODE's (" +
                           (row.matching == bench::CvodeMatrix::Sparse ? "KLU" : "LAPACK") + ")",
                       row.runner.ok && row.cvode().ok ? row.runner.wallSeconds / row.cvode().wallSeconds : NAN, "",
                       row.c.label == "chain 5000" || row.c.label == "chain 20000" ? 0.6 : 0.5, "<="});
#endif
  PrintGoals(goals);

  // The smoke run checks what tiny sizes can show: every run completes and
  // agrees with its references within a generous multiple of the tolerance.
  if (o.smoke) {
    constexpr double kAgreement = 100.0;
    for (const Row& row : rows)
      for (double d : {row.diffClosed, row.diffCvode, row.cvodeVsClosed})
        if (!std::isnan(d) && !(d <= kAgreement * row.c.rtol)) {
          std::printf("smoke: %s disagrees by %.2e (more than %g x EPS)\n", row.c.label.c_str(), d, kAgreement);
          failed = true;
        }
  }

  std::fflush(stdout);
  if (o.keep)
    std::printf("\ncases and the runner's files kept in %s\n", work.c_str());
  else
    fs::remove_all(work);
  return failed ? 1 : 0;
}
