// The full LU of a large matrix, blocked and on several threads, with every
// result the same bits whatever the thread count and the processor: each
// element of the factors gets exactly the operations of plain right-looking
// elimination (a product, then a difference, the steps k = 1, 2, ... in
// order, never a fused multiply-add), only grouped by blocks of columns so
// the trailing update runs from cache and the threads share its columns.
// A BLAS library gives none of this: its kernel and its sums depend on the
// processor and on its threads.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "engine/kinetics/lu.h"
#include "engine/kinetics/lu_sparse.h"

namespace solvarion {
namespace {

// Columns per panel: fixed, so that nothing in the arithmetic depends on the
// threads or the processor (the grouping only decides what is in cache).
constexpr int PanelWidth = 64;
// Rows of the trailing matrix updated together: their share of the panel
// (RowChunk x PanelWidth) stays in the second-level cache for every column.
constexpr int RowChunk = 256;
// The register block of the trailing update: 4 columns by 8 rows in four
// AVX registers each, or by 4 rows in two SSE2 registers each (sixteen
// accumulators would not fit in SSE2's registers), or 8 columns by 16 rows in
// sixteen AVX-512 registers. Each lane does the same arithmetic, so the
// block's shape changes no bit.
template <class V>
constexpr int BlockColumns = 4;
// Threads share the columns in slices of whole blocks of every path.
constexpr int SliceColumns = 32;
typedef double Eight __attribute__((vector_size(64)));
typedef double Four __attribute__((vector_size(32)));
typedef double Two __attribute__((vector_size(16)));
template <>
constexpr int BlockColumns<Eight> = 8;

struct Matrix {
  double* a;
  int n;
  double& operator()(int i, int j) const { return a[i + static_cast<std::ptrdiff_t>(j) * n]; }
  double* column(int j) const { return a + static_cast<std::ptrdiff_t>(j) * n; }
};

template <class V>
[[gnu::always_inline]] inline void Load(V& v, const double* p) {
  std::memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void Store(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// C(rows r0.., columns c0..) -= L(rows r0.., columns k0..k0+kb-1) * U(rows
// k0..k0+kb-1, columns c0..) for one block of 2 V's rows by 4 columns, each
// element starting from its own value and taking the products in ascending k.
template <class V>
constexpr int Lanes = sizeof(V) / sizeof(double);
template <class V>
[[gnu::always_inline]] inline void UpdateBlock(const Matrix& m, int r0, int c0, int k0, int kb) {
  constexpr int lanes = Lanes<V>, columns = BlockColumns<V>;
  const double* u[columns];
  V c[columns][2];
  for (int j = 0; j < columns; ++j) {
    u[j] = m.column(c0 + j) + k0;
    Load(c[j][0], m.column(c0 + j) + r0);
    Load(c[j][1], m.column(c0 + j) + r0 + lanes);
  }
  for (int k = 0; k < kb; ++k) {
    const double* l = m.column(k0 + k) + r0;
    V l0, l1;
    Load(l0, l);
    Load(l1, l + lanes);
    for (int j = 0; j < columns; ++j) {
      const V bb = u[j][k] - V{};  // broadcast: b - 0 is b, -0 too
      c[j][0] = c[j][0] - l0 * bb;
      c[j][1] = c[j][1] - l1 * bb;
    }
  }
  for (int j = 0; j < columns; ++j) {
    Store(m.column(c0 + j) + r0, c[j][0]);
    Store(m.column(c0 + j) + r0 + lanes, c[j][1]);
  }
}

// The same arithmetic element by element, for the ragged edges.
[[gnu::always_inline]] inline void UpdateOne(const Matrix& m, int i, int j, int k0, int kb) {
  const double* u = m.column(j) + k0;
  double c = m(i, j);
  for (int k = 0; k < kb; ++k) c = c - m(i, k0 + k) * u[k];
  m(i, j) = c;
}

// Unblocked elimination of the panel, columns k0..k0+kb-1 and rows k0..n-1:
// pivot the first largest magnitude (as LAPACK's idamax), swap within the
// panel, scale the column, update the panel's later columns. The first zero
// pivot (1-based step) goes to INFO; the elimination goes on past it.
[[gnu::always_inline]] inline void FactorPanel(const Matrix& m, int k0, int kb, int* pivots, int& info) {
  const int n = m.n;
  for (int k = k0; k < k0 + kb; ++k) {
    int p = k;
    double largest = std::fabs(m(k, k));
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(m(i, k)) > largest) {
        largest = std::fabs(m(i, k));
        p = i;
      }
    pivots[k] = p + 1;
    const double pivot = m(p, k);
    if (pivot != 0.0) {
      if (p != k)
        for (int j = k0; j < k0 + kb; ++j) std::swap(m(k, j), m(p, j));
      double* l = m.column(k);
      if (std::fabs(pivot) >= std::numeric_limits<double>::min()) {
        const double r = 1.0 / pivot;
        for (int i = k + 1; i < n; ++i) l[i] = l[i] * r;
      } else {
        for (int i = k + 1; i < n; ++i) l[i] = l[i] / pivot;
      }
    } else if (info == 0) {
      info = k + 1;
    }
    for (int j = k + 1; j < k0 + kb; ++j) {
      double* c = m.column(j);
      const double u = c[k];
      const double* l = m.column(k);
      for (int i = k + 1; i < n; ++i) c[i] = c[i] - l[i] * u;
    }
  }
}

// Everything the panel k0..k0+kb-1 brings to columns c0..c1-1 right of it:
// its row swaps, the unit lower triangular solve for the block row of U, and
// the trailing update. Columns are independent, so any split of them among
// threads gives the same bits.
template <class V>
[[gnu::always_inline]] inline void UpdateColumns(const Matrix& m, int k0, int kb, const int* pivots, int c0, int c1) {
  const int n = m.n;
  for (int j = c0; j < c1; ++j) {
    double* c = m.column(j);
    for (int k = k0; k < k0 + kb; ++k)
      if (pivots[k] - 1 != k) std::swap(c[k], c[pivots[k] - 1]);
    for (int k = k0; k < k0 + kb; ++k) {
      const double u = c[k];
      const double* l = m.column(k);
      for (int i = k + 1; i < k0 + kb; ++i) c[i] = c[i] - l[i] * u;
    }
  }
  constexpr int blockRows = 2 * Lanes<V>, blockColumns = BlockColumns<V>;
  const int r0 = k0 + kb;
  for (int rc = r0; rc < n; rc += RowChunk) {
    const int rEnd = std::min(n, rc + RowChunk);
    const int rBlocks = rc + (rEnd - rc) / blockRows * blockRows;
    int j = c0;
    for (; j + blockColumns <= c1; j += blockColumns) {
      for (int i = rc; i < rBlocks; i += blockRows) UpdateBlock<V>(m, i, j, k0, kb);
      for (int jj = j; jj < j + blockColumns; ++jj)
        for (int i = rBlocks; i < rEnd; ++i) UpdateOne(m, i, jj, k0, kb);
    }
    for (; j < c1; ++j)
      for (int i = rc; i < rEnd; ++i) UpdateOne(m, i, j, k0, kb);
  }
}

[[gnu::target("avx512f")]] void FactorPanelAvx512(const Matrix& m, int k0, int kb, int* pivots, int& info) {
  FactorPanel(m, k0, kb, pivots, info);
}
[[gnu::target("avx")]] void FactorPanelAvx(const Matrix& m, int k0, int kb, int* pivots, int& info) {
  FactorPanel(m, k0, kb, pivots, info);
}
void FactorPanelSse2(const Matrix& m, int k0, int kb, int* pivots, int& info) { FactorPanel(m, k0, kb, pivots, info); }
[[gnu::target("avx512f")]] void UpdateColumnsAvx512(const Matrix& m, int k0, int kb, const int* pivots, int c0,
                                                    int c1) {
  UpdateColumns<Eight>(m, k0, kb, pivots, c0, c1);
}
[[gnu::target("avx")]] void UpdateColumnsAvx(const Matrix& m, int k0, int kb, const int* pivots, int c0, int c1) {
  UpdateColumns<Four>(m, k0, kb, pivots, c0, c1);
}
void UpdateColumnsSse2(const Matrix& m, int k0, int kb, const int* pivots, int c0, int c1) {
  UpdateColumns<Two>(m, k0, kb, pivots, c0, c1);
}

// x := U \ (L \ (P x)): the interchanges in LAPACK's order, then both
// substitutions column by column in a fixed order.
[[gnu::always_inline]] inline void Solve(int n, const double* lu, const int* pivots, double* x) {
  const Matrix m{const_cast<double*>(lu), n};
  for (int i = 0; i < n; ++i)
    if (pivots[i] - 1 != i) std::swap(x[i], x[pivots[i] - 1]);
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
    const double* l = m.column(j);
    for (int i = j + 1; i < n; ++i) x[i] = x[i] - l[i] * xj;
  }
  for (int j = n - 1; j >= 0; --j) {
    const double* u = m.column(j);
    x[j] = x[j] / u[j];
    const double xj = x[j];
    for (int i = 0; i < j; ++i) x[i] = x[i] - u[i] * xj;
  }
}

[[gnu::target("avx512f")]] void SolveAvx512(int n, const double* lu, const int* pivots, double* x) {
  Solve(n, lu, pivots, x);
}
[[gnu::target("avx")]] void SolveAvx(int n, const double* lu, const int* pivots, double* x) { Solve(n, lu, pivots, x); }
void SolveSse2(int n, const double* lu, const int* pivots, double* x) { Solve(n, lu, pivots, x); }

// Trailing columns per thread below which another thread is not worth its
// start (a thread costs some tens of microseconds).
constexpr int MinimumColumnsPerThread = 32;

}  // namespace

bool FullLuFactorOn(KernelPath path, int n, double* a, int* pivots, int threads) {
  const auto factorPanel = path == KernelPath::Avx512 ? FactorPanelAvx512
                           : path == KernelPath::Avx  ? FactorPanelAvx
                                                      : FactorPanelSse2;
  const auto update = path == KernelPath::Avx512 ? UpdateColumnsAvx512
                      : path == KernelPath::Avx  ? UpdateColumnsAvx
                                                 : UpdateColumnsSse2;
  const Matrix m{a, n};
  int info = 0;
  std::vector<std::thread> helpers;
  if (n > 0) factorPanel(m, 0, std::min(PanelWidth, n), pivots, info);
  for (int k0 = 0; k0 < n; k0 += PanelWidth) {
    // Panel k0 is factored. Its interchanges on the columns left of it
    // (which nothing below reads or writes).
    const int kb = std::min(PanelWidth, n - k0);
    for (int k = k0; k < k0 + kb; ++k)
      if (pivots[k] - 1 != k)
        for (int j = 0; j < k0; ++j) std::swap(m(k, j), m(pivots[k] - 1, j));
    const int first = k0 + kb, columns = n - first;
    if (columns <= 0) continue;
    // Look-ahead: this thread brings the panel's update to the next panel's
    // columns and factors that panel while the others update the rest. Each
    // column still gets panel k0's update before the next panel's, and the
    // next panel's interchanges reach the columns left of it only once the
    // others are done with panel k0's columns.
    const int next = std::min(PanelWidth, columns), rest = first + next;
    const int parts = std::clamp(std::min(threads, columns / MinimumColumnsPerThread), 1, threads < 1 ? 1 : threads);
    // The rest is shared in slices of whole register blocks, taken in turn
    // by whichever thread is free.
    const int slices = (n - rest + SliceColumns - 1) / SliceColumns;
    std::atomic<int> taken{0};
    const auto share = [&] {
      for (int s; (s = taken.fetch_add(1, std::memory_order_relaxed)) < slices;)
        update(m, k0, kb, pivots, rest + s * SliceColumns, std::min(n, rest + (s + 1) * SliceColumns));
    };
    helpers.clear();
    for (int part = 1; part < parts; ++part) helpers.emplace_back(share);
    update(m, k0, kb, pivots, first, rest);
    factorPanel(m, first, next, pivots, info);
    share();
    for (auto& t : helpers) t.join();
  }
  return info == 0;
}

void FullLuSolveOn(KernelPath path, int n, const double* lu, const int* pivots, double* b) {
  const auto solve = path == KernelPath::Avx512 ? SolveAvx512 : path == KernelPath::Avx ? SolveAvx : SolveSse2;
  solve(n, lu, pivots, b);
}

}  // namespace solvarion
