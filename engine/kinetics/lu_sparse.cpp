// Sparse LU through SuiteSparse KLU: one symbolic analysis per pattern, a
// numeric refactorisation with the old pivot sequence while it stays sound,
// a fresh factorisation (new pivots) otherwise; blocked LAPACK for the full
// factors, with the BLAS library's threads around it.
#include "engine/kinetics/lu_sparse.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <thread>

#include <cblas.h>
#include <klu.h>

#include "engine/base/memory_limit.h"

namespace solvarion {

int SparsePattern::find(int i, int j) const {
  if (j < 0 || j >= N) return -1;
  const auto first = RowIndices.begin() + ColumnStarts[j];
  const auto last = RowIndices.begin() + ColumnStarts[j + 1];
  const auto it = std::lower_bound(first, last, i);
  return it != last && *it == i ? static_cast<int>(it - RowIndices.begin()) : -1;
}

SparsePattern SparsePattern::withDiagonal(int n, std::vector<std::pair<int, int>> entries) {
  for (const auto& [i, j] : entries)
    if (i < 0 || i >= n || j < 0 || j >= n) throw std::out_of_range("sparse pattern entry outside the matrix");
  // The rows of each column (the diagonal included), bucketed by column and
  // then sorted and made unique within it: the whole list sorted at once
  // costs n log n where most columns hold a few entries.
  const std::size_t columns = static_cast<std::size_t>(std::max(n, 0));
  std::vector<int> start(columns + 1, 0);
  for (const auto& e : entries) ++start[static_cast<std::size_t>(e.second) + 1];
  for (std::size_t j = 0; j < columns; ++j) start[j + 1] += start[j] + 1;
  std::vector<int> rows(entries.size() + columns);
  std::vector<int> next(start.begin(), start.end() - 1);
  for (std::size_t j = 0; j < columns; ++j) rows[static_cast<std::size_t>(next[j]++)] = static_cast<int>(j);
  for (const auto& [i, j] : entries) rows[static_cast<std::size_t>(next[static_cast<std::size_t>(j)]++)] = i;
  SparsePattern p;
  p.N = n;
  p.ColumnStarts.assign(columns + 1, 0);
  p.RowIndices.reserve(rows.size());
  for (std::size_t j = 0; j < columns; ++j) {
    const auto first = rows.begin() + start[j], last = rows.begin() + start[j + 1];
    std::sort(first, last);
    p.RowIndices.insert(p.RowIndices.end(), first, std::unique(first, last));
    p.ColumnStarts[j + 1] = static_cast<int>(p.RowIndices.size());
  }
  return p;
}

extern "C" {
// LAPACK (from the BLAS library): blocked LU with partial pivoting, and its solve.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t transLength);
}

namespace {

// Full factors are chosen for matrices of this order and more when the
// sparse factorisation is expected to take at least this share of the full
// one's flops (2/3 n^3). Measured on random networks (2 reactions per
// species): KLU stays ahead up to some 600 species whatever the fill; from
// 1000 on the blocked full factorisation (20 to 40 GFlop/s on one core
// against KLU's 1 to 3) wins from about a tenth, and by ten times on a
// network of 2000 species and 20000 reactions.
constexpr double FullFactorMinimumOrder = 800;
constexpr double FullFactorShare = 0.1;

// A refactorisation whose pivots fall below this reciprocal condition
// estimate (the smallest over the largest diagonal entry of U) is redone
// with fresh pivoting: roundoff^(2/3).
const double PoorPivotLimit = std::pow(std::numeric_limits<double>::epsilon(), 2.0 / 3.0);

// More BLAS threads than this gain little on the full LU of a few thousand
// rows (measured, n = 2000: 1/2/4/8 threads 0.122/0.073/0.037/0.03 s).
constexpr int MaxFullLuThreads = 8;

// Columns per block of the threaded triangular solves: each block is one
// small triangular solve and one matrix-vector product the library shares
// out by rows.
constexpr int SolveBlock = 128;

// The BLAS library runs THREADS threads while this lives, as many as before
// afterwards.
class BlasThreads {
 public:
  explicit BlasThreads(int threads) {
#ifdef SOLVARION_OPENBLAS
    const int before = openblas_get_num_threads();
    if (before != threads) {
      openblas_set_num_threads(threads);
      before_ = before;
    }
#else
    (void)threads;
#endif
  }
  ~BlasThreads() {
#ifdef SOLVARION_OPENBLAS
    if (before_ > 0) openblas_set_num_threads(before_);
#endif
  }
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

 private:
  int before_ = 0;  // to restore, or 0
};

// x := L \ (P x) then U \ x by blocks of columns: the matrix-vector products,
// nearly all of the work, run on the library's threads (a solve reads the
// whole matrix once, so more cores bring more memory bandwidth).
void BlockedSolve(int n, const double* lu, const int* pivots, double* x) {
  for (int i = 0; i < n; ++i)
    if (pivots[i] - 1 != i) std::swap(x[i], x[pivots[i] - 1]);
  const auto at = [lu, n](int i, int j) { return lu + i + static_cast<std::ptrdiff_t>(j) * n; };
  for (int j0 = 0; j0 < n; j0 += SolveBlock) {
    const int k = std::min(SolveBlock, n - j0);
    cblas_dtrsv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, k, at(j0, j0), n, x + j0, 1);
    if (j0 + k < n)
      cblas_dgemv(CblasColMajor, CblasNoTrans, n - j0 - k, k, -1.0, at(j0 + k, j0), n, x + j0, 1, 1.0, x + j0 + k, 1);
  }
  for (int j1 = n; j1 > 0; j1 -= SolveBlock) {
    const int j0 = std::max(0, j1 - SolveBlock);
    cblas_dtrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, j1 - j0, at(j0, j0), n, x + j0, 1);
    if (j0 > 0) cblas_dgemv(CblasColMajor, CblasNoTrans, j0, j1 - j0, -1.0, at(0, j0), n, x + j0, 1, 1.0, x, 1);
  }
}

}  // namespace

bool FullLuFactor(int n, double* a, int* pivots, int threads) {
  BlasThreads use(n >= ThreadedLuMinimumOrder ? threads : 1);
  int info = 0;
  dgetrf_(&n, &n, a, &n, pivots, &info);
  return info == 0;
}

bool FullLuSolve(int n, const double* lu, const int* pivots, double* b, int threads) {
  if (threads > 1 && n >= ThreadedLuMinimumOrder) {
    // dgetrs solves on one thread whatever the library may run.
    BlasThreads use(threads);
    BlockedSolve(n, lu, pivots, b);
    return true;
  }
  BlasThreads use(1);
  const int one = 1;
  int info = 0;
  dgetrs_("N", &n, &one, lu, &n, pivots, b, &n, &info, 1);
  return info == 0;
}

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

// Cores other processes keep busy: the one-minute load average, or the
// threads running right now (this one aside) when fewer - the average still
// remembers processes that have ended, this process's own earlier runs too.
int BusyCores() {
  double load = 0.0;
  if (getloadavg(&load, 1) != 1) return 0;
  int busy = static_cast<int>(std::lround(load));
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    int running = 0;
    if (std::fscanf(f, "%*s %*s %*s %d", &running) == 1) busy = std::min(busy, std::max(0, running - 1));
    std::fclose(f);
  }
  return busy;
}

}  // namespace

int ThreadsAskedFor() {
  for (const char* name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS"})
    if (const char* set = std::getenv(name); set && std::atoi(set) > 0) return std::atoi(set);
  return 0;
}

int FullLuThreads() {
#ifdef SOLVARION_OPENBLAS
  if (openblas_get_parallel() == 0) return 1;  // a single-threaded build
#else
  return 1;
#endif
  const int available = AvailableCores();
  const int cores = std::min(available, MaxFullLuThreads);
  if (const int asked = ThreadsAskedFor()) return std::min(asked, cores);
  return std::clamp(available - BusyCores(), 1, cores);
}

struct SparseLu::Klu {
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  ~Klu() {
    if (numeric) klu_free_numeric(&numeric, &common);
    if (symbolic) klu_free_symbolic(&symbolic, &common);
  }
};

SparseLu::SparseLu(SparsePattern pattern, Factors factors)
    : pattern_(std::move(pattern)), klu_(std::make_unique<Klu>()) {
  klu_defaults(&klu_->common);
  klu_->symbolic = klu_analyze(pattern_.N, pattern_.ColumnStarts.data(), pattern_.RowIndices.data(), &klu_->common);
  if (!klu_->symbolic) throw ProblemTooBig();
  const double n = pattern_.N;
  const double fullFlops = 2.0 / 3.0 * n * n * n;
  const bool full = factors == Factors::Full ||
                    (factors == Factors::Choose && n >= FullFactorMinimumOrder &&
                     klu_->symbolic->est_flops > FullFactorShare * fullFlops &&
                     FitsInMemory(n * n * sizeof(double)));
  if (full) {
    RequireMemory(n * n, sizeof(double));
    full_.assign(static_cast<std::size_t>(pattern_.N) * static_cast<std::size_t>(pattern_.N), 0.0);
    pivots_.assign(static_cast<std::size_t>(pattern_.N), 0);
    threads_ = FullLuThreads();
    if (threads_ > 1 && ThreadsAskedFor() == 0) tuning_ = Tuning::WarmingUp;
  }
}

SparseLu::~SparseLu() = default;

bool SparseLu::factor(const double* values) {
  if (!full_.empty()) {
    // Column by column, each cleared and given its entries while in cache.
    const int n = pattern_.N;
    for (int j = 0; j < n; ++j) {
      double* column = full_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
      std::fill(column, column + n, 0.0);
      for (int k = pattern_.ColumnStarts[j]; k < pattern_.ColumnStarts[j + 1]; ++k)
        column[pattern_.RowIndices[k]] = values[k];
    }
    const auto start = std::chrono::steady_clock::now();
    valid_ = FullLuFactor(n, full_.data(), pivots_.data(), threads_);
    if (valid_) ++fresh_;
    if (tuning_ != Tuning::Off)
      tuneThreads(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return valid_;
  }
  Klu& k = *klu_;
  int* ap = pattern_.ColumnStarts.data();
  int* ai = pattern_.RowIndices.data();
  double* ax = const_cast<double*>(values);  // KLU does not change its input values
  if (k.numeric && valid_) {
    // Same pivot sequence as last time: cheap, but only while it stays sound.
    if (klu_refactor(ap, ai, ax, k.symbolic, k.numeric, &k.common) && klu_rcond(k.symbolic, k.numeric, &k.common) &&
        k.common.rcond >= PoorPivotLimit) {
      ++refactored_;
      return true;
    }
  }
  valid_ = false;
  if (k.numeric) klu_free_numeric(&k.numeric, &k.common);
  k.numeric = klu_factor(ap, ai, ax, k.symbolic, &k.common);
  if (!k.numeric || k.common.status != KLU_OK) {
    if (k.numeric) klu_free_numeric(&k.numeric, &k.common);
    return false;
  }
  ++fresh_;
  valid_ = true;
  return true;
}

// Every full factorisation of one pattern costs the same flops, so their
// times compare the thread counts directly. The first ones (after the very
// first) halve the count
// while that makes them faster (threads that wait on cores other processes
// hold cost far more than they bring); afterwards a factorisation taking
// more than twice the fastest one (another process has started) halves it
// again.
void SparseLu::tuneThreads(double seconds) {
  if (tuning_ == Tuning::Off) return;
  if (tuning_ == Tuning::WarmingUp) {
    // The first one also starts the threads and maps their buffers (some
    // 20 % more): no measure of the count.
    tuning_ = Tuning::Halving;
    return;
  }
  if (tuning_ == Tuning::Halving) {
    if (previousThreads_ > 0 && seconds >= previousSeconds_) {
      threads_ = previousThreads_;  // fewer were no faster
      fastest_ = previousSeconds_;
      tuning_ = Tuning::Watching;
      return;
    }
    previousThreads_ = threads_;
    previousSeconds_ = seconds;
    fastest_ = seconds;
    if (threads_ > 1)
      threads_ /= 2;
    else
      tuning_ = Tuning::Watching;
    return;
  }
  if (fastest_ > 0.0 && seconds > 2.0 * fastest_ && threads_ > 1) {
    threads_ /= 2;
    fastest_ = 0.0;
    return;
  }
  if (fastest_ == 0.0 || seconds < fastest_) fastest_ = seconds;
}

bool SparseLu::solve(double* b) {
  if (!valid_) return false;
  if (!full_.empty()) return FullLuSolve(pattern_.N, full_.data(), pivots_.data(), b, threads_);
  return klu_solve(klu_->symbolic, klu_->numeric, pattern_.N, 1, b, &klu_->common) != 0;
}

}  // namespace solvarion
