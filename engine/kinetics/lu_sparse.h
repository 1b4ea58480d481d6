// LU factorisation of a square matrix whose sparsity pattern stays fixed
// while its values change. SuiteSparse KLU: the ordering is analysed once
// per pattern, later factorisations reuse the pivot sequence and start
// afresh only when it has become poor. A pattern whose factors would fill
// in to nearly full (densely coupled networks) is factorised as a full
// matrix by blocked LAPACK instead, which is then much faster.
#pragma once
#include <memory>
#include <utility>
#include <vector>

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
  int freshFactorisations() const { return fresh_; }
  int refactorisations() const { return refactored_; }

 private:
  struct Klu;
  SparsePattern pattern_;
  std::unique_ptr<Klu> klu_;
  std::vector<double> full_;  // full factors (column storage), or empty
  std::vector<int> pivots_;
  bool valid_ = false;  // the numeric factors belong to the last factor() call
  int fresh_ = 0, refactored_ = 0;
};

}  // namespace solvarion
