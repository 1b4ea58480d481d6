// Sparse LU through SuiteSparse KLU: one symbolic analysis per pattern, a
// numeric refactorisation with the old pivot sequence while it stays sound,
// a fresh factorisation (new pivots) otherwise.
#include "engine/kinetics/lu_sparse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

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
  entries.reserve(entries.size() + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) entries.emplace_back(i, i);
  // By column, then row.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  SparsePattern p;
  p.N = n;
  p.ColumnStarts.assign(static_cast<std::size_t>(n) + 1, 0);
  p.RowIndices.reserve(entries.size());
  for (const auto& [i, j] : entries) {
    if (i < 0 || i >= n || j < 0 || j >= n) throw std::out_of_range("sparse pattern entry outside the matrix");
    p.RowIndices.push_back(i);
    ++p.ColumnStarts[static_cast<std::size_t>(j) + 1];
  }
  for (int j = 0; j < n; ++j) p.ColumnStarts[j + 1] += p.ColumnStarts[j];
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

}  // namespace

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
  }
}

SparseLu::~SparseLu() = default;

bool SparseLu::factor(const double* values) {
  if (!full_.empty()) {
    const int n = pattern_.N;
    std::fill(full_.begin(), full_.end(), 0.0);
    for (int j = 0; j < n; ++j) {
      double* column = full_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
      for (int k = pattern_.ColumnStarts[j]; k < pattern_.ColumnStarts[j + 1]; ++k)
        column[pattern_.RowIndices[k]] = values[k];
    }
    int info = 0;
    dgetrf_(&n, &n, full_.data(), &n, pivots_.data(), &info);
    valid_ = info == 0;
    if (valid_) ++fresh_;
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

bool SparseLu::solve(double* b) {
  if (!valid_) return false;
  if (!full_.empty()) {
    const int n = pattern_.N, one = 1;
    int info = 0;
    dgetrs_("N", &n, &one, full_.data(), &n, pivots_.data(), b, &n, &info, 1);
    return info == 0;
  }
  return klu_solve(klu_->symbolic, klu_->numeric, pattern_.N, 1, b, &klu_->common) != 0;
}

}  // namespace solvarion
