// Full and banded LU factorisation with partial pivoting and the matching
// solves. The vector work (y += a x, the scaling, the pivot search, the dot
// products) is the engine's own, not the BLAS library's: a library picks its
// kernel by the processor (fused multiply-add on some, other orders of
// summation), and these results must be the same bits on every x86-64
// processor.
#include "engine/kinetics/lu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace solvarion {

namespace {

// 1-based column-major element (i, j) of a matrix with leading dimension lda.
inline double& at(double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}
inline const double& at(const double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}
// y(i) += a x(i): a product, then a sum, each rounded (never one fused
// multiply-add, which some processors lack), so every x86-64 processor and
// every vector width below give the same bits.
[[gnu::always_inline]] inline void AxpyOne(double a, double x, double& y) { y = y + a * x; }

// y += a x on n values, y[0] at position PHASE of its group of four (groups
// counted from the start of the vector): whole groups four at a time, the
// ragged ends one by one. The elimination's successive calls on shorter and
// shorter ends of one vector then read each group as it was last written,
// which the processor forwards from the store at once (a wide load across
// two earlier stores waits for them to reach the cache).
[[gnu::always_inline]] inline void AxpyShort(int n, double a, const double* __restrict x, double* __restrict y,
                                             int phase) {
  int i = 0;
  for (const int head = std::min(n, (4 - phase) & 3); i < head; ++i) AxpyOne(a, x[i], y[i]);
  for (; i + 4 <= n; i += 4)
    for (int j = i; j < i + 4; ++j) AxpyOne(a, x[j], y[j]);
  for (; i < n; ++i) AxpyOne(a, x[i], y[i]);
}

// Vectors longer than this take one plain loop, which the compiler unrolls
// over the full vector width (measured: twice as fast on 120 rows with AVX);
// the shorter ones the groups of four above.
constexpr int ShortVector = 32;

// y += a x on a long vector.
[[gnu::always_inline]] inline void AxpyLong(int n, double a, const double* __restrict x, double* __restrict y) {
  for (int i = 0; i < n; ++i) AxpyOne(a, x[i], y[i]);
}

// y += a x, leaving y alone when a is 0 (as BLAS does: a NaN or an infinity
// in x then does not spread).
[[gnu::always_inline]] inline void daxpy(int n, double a, const double* __restrict x, double* __restrict y,
                                         int phase) {
  if (n <= 0 || a == 0.0) return;
  if (n > ShortVector) {
    AxpyLong(n, a, x, y);
  } else {
    AxpyShort(n, a, x, y, phase);
  }
}

// The sum of x(i) y(i) for i = 1..n, in ascending order.
inline double ddot(int n, const double* x, const double* y) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum = sum + x[i] * y[i];
  return sum;
}

// x := a x; a = 0 (the pivot was infinite) clears x whatever it holds, as
// the BLAS libraries do.
inline void dscal(int n, double a, double* __restrict x) {
  if (a == 0.0) {
    std::fill(x, x + std::max(n, 0), 0.0);
    return;
  }
  for (int i = 0; i < n; ++i) x[i] *= a;
}

// 1-based position of the first entry of largest magnitude among n values,
// 0 for none: the reference BLAS's answer (ties go to the first; a NaN is
// passed over, unless it comes first, which then stays). The largest
// magnitude is found first, two values at a time, then the first position
// holding it.
inline int idamax(int n, const double* x) {
  if (n < 1) return 0;
  if (x[0] != x[0]) return 1;
  double largest = 0.0;
  int i = 0;
#ifdef __SSE2__
  // maxpd(p, m) is m when p is NaN.
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d m = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2) m = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + i)), m);
  double lanes[2];
  _mm_storeu_pd(lanes, m);
  largest = std::max(lanes[0], lanes[1]);
#endif
  for (; i < n; ++i) largest = std::max(largest, std::abs(x[i]));  // std::max(l, NaN) is l
  int first = 0;
  while (std::abs(x[first]) != largest) ++first;
  return first + 1;
}

// The factorisation and the solve of A x = b, written once and compiled for
// every vector width (no call per column).
[[gnu::always_inline]] inline void FactorFull(double* A, int LDA, int N, int* IPVT, int& INFO) {
  INFO = 0;
  for (int k = 1; k <= N - 1; ++k) {
    const int l = idamax(N - k + 1, &at(A, LDA, k, k)) + k - 1;
    IPVT[k - 1] = l;
    if (at(A, LDA, l, k) == 0.0) {
      INFO = k;
      continue;
    }
    if (l != k) std::swap(at(A, LDA, l, k), at(A, LDA, k, k));
    dscal(N - k, -1.0 / at(A, LDA, k, k), &at(A, LDA, k + 1, k));
    const double* multipliers = &at(A, LDA, k + 1, k);
    for (int j = k + 1; j <= N; ++j) {
      const double t = at(A, LDA, l, j);
      if (l != k) {
        at(A, LDA, l, j) = at(A, LDA, k, j);
        at(A, LDA, k, j) = t;
      }
      daxpy(N - k, t, multipliers, &at(A, LDA, k + 1, j), k & 3);
    }
  }
  if (N >= 1) {
    IPVT[N - 1] = N;
    if (at(A, LDA, N, N) == 0.0) INFO = N;
  }
}

[[gnu::always_inline]] inline void SolveFull(const double* A, int LDA, int N, const int* IPVT, double* B) {
  // Each step's multiplier is the element the step before updated first: it
  // is updated on its own and kept in a register for the next step, which
  // then need not wait for it to come back from memory.
  double first = 0.0;  // B(k) as the previous step left it, when that step set it
  bool haveFirst = false;
  for (int k = 1; k <= N - 1; ++k) {
    const int l = IPVT[k - 1];
    const double t = (haveFirst && l == k) ? first : B[l - 1];
    if (l != k) {
      B[l - 1] = B[k - 1];
      B[k - 1] = t;
    }
    haveFirst = false;
    const int m = N - k;
    if (t == 0.0) continue;
    if (m > ShortVector) {
      AxpyLong(m, t, &at(A, LDA, k + 1, k), &B[k]);
      continue;
    }
    AxpyOne(t, at(A, LDA, k + 1, k), B[k]);
    first = B[k];
    haveFirst = true;
    AxpyShort(m - 1, t, &at(A, LDA, k + 2, k), &B[k + 1], (k + 1) & 3);
  }
  // Back substitution: the element divided next is likewise updated first.
  double next = N >= 1 ? B[N - 1] : 0.0;
  for (int k = N; k >= 1; --k) {
    const double bk = next / at(A, LDA, k, k);
    B[k - 1] = bk;
    const int m = k - 1;
    if (m == 0) break;
    const double a = -bk;
    if (a == 0.0) {
      next = B[m - 1];
      continue;
    }
    if (m > ShortVector) {
      AxpyLong(m, a, &at(A, LDA, 1, k), B);
      next = B[m - 1];
      continue;
    }
    next = B[m - 1];
    AxpyOne(a, at(A, LDA, m, k), next);
    B[m - 1] = next;
    AxpyShort(m - 1, a, &at(A, LDA, 1, k), B, 0);
  }
}

[[gnu::target("avx")]] void FactorFullAvx(double* A, int LDA, int N, int* IPVT, int& INFO) {
  FactorFull(A, LDA, N, IPVT, INFO);
}
[[gnu::target("avx512f")]] void FactorFullAvx512(double* A, int LDA, int N, int* IPVT, int& INFO) {
  FactorFull(A, LDA, N, IPVT, INFO);
}
void FactorFullSse2(double* A, int LDA, int N, int* IPVT, int& INFO) { FactorFull(A, LDA, N, IPVT, INFO); }
[[gnu::target("avx")]] void SolveFullAvx(const double* A, int LDA, int N, const int* IPVT, double* B) {
  SolveFull(A, LDA, N, IPVT, B);
}
[[gnu::target("avx512f")]] void SolveFullAvx512(const double* A, int LDA, int N, const int* IPVT, double* B) {
  SolveFull(A, LDA, N, IPVT, B);
}
void SolveFullSse2(const double* A, int LDA, int N, const int* IPVT, double* B) { SolveFull(A, LDA, N, IPVT, B); }

bool Supports(KernelPath path) {
  __builtin_cpu_init();
  switch (path) {
    case KernelPath::Avx512:
      return __builtin_cpu_supports("avx512f") != 0;
    case KernelPath::Avx:
      return __builtin_cpu_supports("avx") != 0;
    case KernelPath::Sse2:
      break;
  }
  return true;
}

// The path this process takes: SOLVARION_KERNELS=sse2, avx or avx512 when set
// (and the processor has it), otherwise the widest the processor has.
KernelPath ChoosePath() {
  if (const char* forced = std::getenv("SOLVARION_KERNELS")) {
    for (KernelPath path : {KernelPath::Sse2, KernelPath::Avx, KernelPath::Avx512})
      if (std::strcmp(forced, KernelPathName(path)) == 0 && Supports(path)) return path;
  }
  for (KernelPath path : {KernelPath::Avx512, KernelPath::Avx})
    if (Supports(path)) return path;
  return KernelPath::Sse2;
}

}  // namespace

KernelPath ActiveKernelPath() {
  static const KernelPath path = ChoosePath();
  return path;
}

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Avx512:
      return "avx512";
    case KernelPath::Avx:
      return "avx";
    case KernelPath::Sse2:
      break;
  }
  return "sse2";
}

bool KernelPathAvailable(KernelPath path) { return Supports(path); }

void FactorFullOn(KernelPath path, double* A, int LDA, int N, int* IPVT, int& INFO) {
  switch (path) {
    case KernelPath::Avx512:
      return FactorFullAvx512(A, LDA, N, IPVT, INFO);
    case KernelPath::Avx:
      return FactorFullAvx(A, LDA, N, IPVT, INFO);
    case KernelPath::Sse2:
      break;
  }
  FactorFullSse2(A, LDA, N, IPVT, INFO);
}

void SolveFullOn(KernelPath path, const double* A, int LDA, int N, const int* IPVT, double* B) {
  switch (path) {
    case KernelPath::Avx512:
      return SolveFullAvx512(A, LDA, N, IPVT, B);
    case KernelPath::Avx:
      return SolveFullAvx(A, LDA, N, IPVT, B);
    case KernelPath::Sse2:
      break;
  }
  SolveFullSse2(A, LDA, N, IPVT, B);
}

void DGEFA(double* A, int LDA, int N, int* IPVT, int& INFO) { FactorFullOn(ActiveKernelPath(), A, LDA, N, IPVT, INFO); }

void DGESL(const double* A, int LDA, int N, const int* IPVT, double* B, int JOB) {
  if (JOB == 0) {
    SolveFullOn(ActiveKernelPath(), A, LDA, N, IPVT, B);
    return;
  }
  for (int k = 1; k <= N; ++k) {
    const double t = ddot(k - 1, &at(A, LDA, 1, k), B);
    B[k - 1] = (B[k - 1] - t) / at(A, LDA, k, k);
  }
  for (int k = N - 1; k >= 1; --k) {
    B[k - 1] += ddot(N - k, &at(A, LDA, k + 1, k), &B[k]);
    const int l = IPVT[k - 1];
    if (l != k) std::swap(B[l - 1], B[k - 1]);
  }
}

void DGBFA(double* ABD, int LDA, int N, int ML, int MU, int* IPVT, int& INFO) {
  const int m = ML + MU + 1;
  INFO = 0;
  // Fill-in rows of the first columns start cleared.
  const int j0 = MU + 2;
  const int j1 = std::min(N, m) - 1;
  for (int jz = j0; jz <= j1; ++jz) {
    for (int i = m + 1 - jz; i <= ML; ++i) at(ABD, LDA, i, jz) = 0.0;
  }
  int jz = j1;
  int ju = 0;
  for (int k = 1; k <= N - 1; ++k) {
    ++jz;
    if (jz <= N && ML >= 1) {
      for (int i = 1; i <= ML; ++i) at(ABD, LDA, i, jz) = 0.0;
    }
    const int lm = std::min(ML, N - k);
    int l = idamax(lm + 1, &at(ABD, LDA, m, k)) + m - 1;
    IPVT[k - 1] = l + k - m;
    if (at(ABD, LDA, l, k) == 0.0) {
      INFO = k;
      continue;
    }
    if (l != m) std::swap(at(ABD, LDA, l, k), at(ABD, LDA, m, k));
    dscal(lm, -1.0 / at(ABD, LDA, m, k), &at(ABD, LDA, m + 1, k));
    ju = std::min(std::max(ju, MU + IPVT[k - 1]), N);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      const double t = at(ABD, LDA, l, j);
      if (l != mm) {
        at(ABD, LDA, l, j) = at(ABD, LDA, mm, j);
        at(ABD, LDA, mm, j) = t;
      }
      daxpy(lm, t, &at(ABD, LDA, m + 1, k), &at(ABD, LDA, mm + 1, j), 0);
    }
  }
  if (N >= 1) {
    IPVT[N - 1] = N;
    if (at(ABD, LDA, m, N) == 0.0) INFO = N;
  }
}

void DGBSL(const double* ABD, int LDA, int N, int ML, int MU, const int* IPVT, double* B, int JOB) {
  const int m = MU + ML + 1;
  if (JOB == 0) {
    if (ML != 0) {
      for (int k = 1; k <= N - 1; ++k) {
        const int lm = std::min(ML, N - k);
        const int l = IPVT[k - 1];
        const double t = B[l - 1];
        if (l != k) {
          B[l - 1] = B[k - 1];
          B[k - 1] = t;
        }
        daxpy(lm, t, &at(ABD, LDA, m + 1, k), &B[k], 0);
      }
    }
    for (int k = N; k >= 1; --k) {
      B[k - 1] /= at(ABD, LDA, m, k);
      const int lm = std::min(k, m) - 1;
      const int la = m - lm;
      const int lb = k - lm;
      daxpy(lm, -B[k - 1], &at(ABD, LDA, la, k), &B[lb - 1], 0);
    }
    return;
  }
  for (int k = 1; k <= N; ++k) {
    const int lm = std::min(k, m) - 1;
    const int la = m - lm;
    const int lb = k - lm;
    const double t = ddot(lm, &at(ABD, LDA, la, k), &B[lb - 1]);
    B[k - 1] = (B[k - 1] - t) / at(ABD, LDA, m, k);
  }
  if (ML != 0) {
    for (int k = N - 1; k >= 1; --k) {
      const int lm = std::min(ML, N - k);
      B[k - 1] += ddot(lm, &at(ABD, LDA, m + 1, k), &B[k]);
      const int l = IPVT[k - 1];
      if (l != k) std::swap(B[l - 1], B[k - 1]);
    }
  }
}

}  // namespace solvarion
