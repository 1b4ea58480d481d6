// LU factorisation of a square matrix whose sparsity pattern stays fixed
// while its values change. SuiteSparse KLU: the ordering is analysed once
// per pattern, later factorisations reuse the pivot sequence and start
// afresh only when it has become poor. A pattern whose factors would fill
// in to nearly full (densely coupled networks) is factorised as a full
// matrix by the engine's blocked LU instead, which is then much faster, and
// on several cores when there are idle ones - with the same results on any
// number of them.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/kinetics/lu.h"

namespace solvarion {

// A pattern by compressed columns, 0-based: the rows of column j are
// RowIndices[ColumnStarts[j] .. ColumnStarts[j+1]-1], ascending.
struct SparsePattern {
  int N = 0;
  std::vector<int> ColumnStarts;  // N + 1 entries
  std::vector<int> RowIndices;    // one per stored entry

  int nonzeros() const { return static_cast<int>(RowIndices.size()); }
  // Position of entry (i, j) (0-based) in the value array, -1 when not stored.
  int find(int i, int j) const;
  // The pattern of the (row, column) pairs given (0-based, repeats allowed)
  // plus the whole diagonal.
  static SparsePattern withDiagonal(int n, std::vector<std::pair<int, int>> entries);
};

class SparseLu {
 public:
  enum class Factors { Choose, Sparse, Full };
  // Analyses the pattern; CHOOSE takes full factors when the analysis
  // expects them to be cheaper and the full matrix fits in memory.
  explicit SparseLu(SparsePattern pattern, Factors factors = Factors::Choose);
  ~SparseLu();
  SparseLu(const SparseLu&) = delete;
  SparseLu& operator=(const SparseLu&) = delete;

  const SparsePattern& pattern() const { return pattern_; }

  // Factorises the matrix with VALUES (one per pattern entry). False when it
  // is singular or the factors do not fit in memory; the next call starts
  // afresh then.
  bool factor(const double* values);
  // Solves A x = b in place with the last successful factorisation.
  bool solve(double* b);

  // How the factorisations went (for tests and measurements).
  bool fullFactors() const { return !full_.empty(); }
  // Threads for the full factors (a matter of speed only: the results are
  // the same on any count). Chosen by FullLuThreads() and then
  // tuned by the factorisations' times (see factor()), unless set here or
  // through OPENBLAS_NUM_THREADS / OMP_NUM_THREADS: then exactly that many.
  int threads() const { return threads_; }
  void setThreads(int threads) {
    threads_ = threads < 1 ? 1 : threads;
    tuning_ = Tuning::Off;
  }
  // Takes the time of one full factorisation on threads() into the tuning
  // (factor() calls it; public for tests).
  void tuneThreads(double seconds);
  // Tuning as without setThreads() from COUNT threads on.
  void tuneThreadsFrom(int count) {
    threads_ = count < 1 ? 1 : count;
    tuning_ = Tuning::WarmingUp;
    previousThreads_ = 0;
    fastest_ = 0.0;
  }
  int freshFactorisations() const { return fresh_; }
  int refactorisations() const { return refactored_; }

 private:
  struct Klu;
  SparsePattern pattern_;
  std::unique_ptr<Klu> klu_;
  std::vector<double> full_;  // full factors (column storage), or empty
  std::vector<int> pivots_;
  enum class Tuning { Off, WarmingUp, Halving, Watching };
  int threads_ = 1;
  Tuning tuning_ = Tuning::Off;
  int previousThreads_ = 0;
  double previousSeconds_ = 0.0;  // of the factorisation on previousThreads_
  double fastest_ = 0.0;          // seconds, on threads_ (0: none yet)
  bool valid_ = false;  // the numeric factors belong to the last factor() call
  int fresh_ = 0, refactored_ = 0;
};

// Below this order the full LU stays on one thread: the threads' start and
// hand-over would cost more than they save.
constexpr int ThreadedLuMinimumOrder = 500;

// The full LU of an n x n matrix (column storage, leading dimension n) with
// partial pivoting (the first largest magnitude, as LAPACK's dgetrf), blocked
// by a fixed panel width and on THREADS threads (below
// ThreadedLuMinimumOrder on one). Every element gets the operations of plain
// right-looking elimination in the same order, so the factors and the
// solutions are the same bits for any thread count and on either vector
// width. PIVOTS are 1-based rows as LAPACK gives them. False for a singular
// matrix (a zero pivot; the factorisation still runs to its end).
bool FullLuFactor(int n, double* a, int* pivots, int threads);
// Solves A x = b in place with those factors (one thread: the count is kept
// for the callers).
bool FullLuSolve(int n, const double* lu, const int* pivots, double* b, int threads);
// Both on the given vector width (FullLuFactor and FullLuSolve take the
// active one); THREADS as given, at least 1.
bool FullLuFactorOn(KernelPath path, int n, double* a, int* pivots, int threads);
void FullLuSolveOn(KernelPath path, int n, const double* lu, const int* pivots, double* b);

// Threads worth giving the full LU of a large matrix: the cores this process
// may run on (at most 8), less those the load says others keep busy
// (waiting on a core taken by another process costs the threaded LU far more
// than it gains), at least 1. OPENBLAS_NUM_THREADS or OMP_NUM_THREADS, when
// set, is taken instead of the load estimate (still at most the cores).
int FullLuThreads();
// The count OPENBLAS_NUM_THREADS or OMP_NUM_THREADS asks for, 0 when neither
// is set to a positive count.
int ThreadsAskedFor();
// The cores this process may run on (its affinity mask).
int AvailableCores();

}  // namespace solvarion
