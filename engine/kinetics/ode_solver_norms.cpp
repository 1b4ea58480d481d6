// Error weights, weighted max-norms and the method coefficients of the
// Adams and BDF families.
#include <algorithm>
#include <cmath>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/kinetics/ode_solver_internal.h"
#include "engine/kinetics/ode_solver_vectors.h"

namespace solvarion {

void DEWSET(int N, int ITOL, std::span<const double> RTOL, std::span<const double> ATOL,
            const double* YCUR, double* EWT) {
  const bool rtolArray = ITOL == 3 || ITOL == 4;
  const bool atolArray = ITOL == 2 || ITOL == 4;
  for (int i = 0; i < N; ++i) {
    const double rtol = rtolArray ? RTOL[i] : RTOL[0];
    const double atol = atolArray ? ATOL[i] : ATOL[0];
    EWT[i] = rtol * std::abs(YCUR[i]) + atol;
  }
}

int InvertWeights(int N, double* __restrict EWT) {
  // The common case, every weight positive, as one vector pass without an
  // exit in the middle.
  bool anyBad = false;
  for (int i = 0; i < N; ++i) anyBad |= EWT[i] <= 0.0;
  if (!anyBad) {
    for (int i = 0; i < N; ++i) EWT[i] = 1.0 / EWT[i];
    return 0;
  }
  for (int i = 0; i < N; ++i) {
    if (EWT[i] <= 0.0) return i + 1;
    EWT[i] = 1.0 / EWT[i];
  }
  return 0;
}

int WeightsAndNorm(int N, int ITOL, std::span<const double> RTOL, std::span<const double> ATOL,
                   const double* __restrict YCUR, double* __restrict EWT, double& NORM) {
  if (ITOL != 1) {
    DEWSET(N, ITOL, RTOL, ATOL, YCUR, EWT);
    const int bad = InvertWeights(N, EWT);
    if (bad == 0) NORM = DMNORM(N, YCUR, EWT);
    return bad;
  }
  // Scalar tolerances: weight, inverse and norm element by element, the
  // same operations as the three routines; a weight <= 0 anywhere redoes it
  // their way, which leaves the weights as they would.
  const double rtol = RTOL[0], atol = ATOL[0];
  MaxNorm norm;
  bool anyBad = false;
  int i = 0;
  for (; i + 2 <= N; i += 2) {
    const Pair y = LoadPair(YCUR + i);
    const Pair e = rtol * AbsPair(y) + atol;
    anyBad |= (e[0] <= 0.0) | (e[1] <= 0.0);
    const Pair inverse = 1.0 / e;
    StorePair(EWT + i, inverse);
    norm.add(y, inverse);
  }
  for (; i < N; ++i) {
    const double e = rtol * std::abs(YCUR[i]) + atol;
    anyBad |= e <= 0.0;
    EWT[i] = 1.0 / e;
    norm.addOne(YCUR[i], EWT[i]);
  }
  if (anyBad) {
    DEWSET(N, ITOL, RTOL, ATOL, YCUR, EWT);
    return InvertWeights(N, EWT);
  }
  NORM = norm.result();
  return 0;
}

double DMNORM(int N, const double* V, const double* W) {
  // Partial maxima side by side: the largest product is the same in any
  // order of comparison, and a NaN product is passed over by each of them as
  // by a single running maximum (none of them ever holds a NaN or a -0).
  double vm = 0.0;
  int i = 0;
#ifdef __SSE2__
  if (N >= 4) {
    // maxpd(p, m) is p > m ? p : m, m when p is NaN: std::max(m, p).
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d m0 = _mm_setzero_pd(), m1 = _mm_setzero_pd();
    for (; i + 4 <= N; i += 4) {
      const __m128d p0 = _mm_mul_pd(_mm_andnot_pd(sign, _mm_loadu_pd(V + i)), _mm_loadu_pd(W + i));
      const __m128d p1 = _mm_mul_pd(_mm_andnot_pd(sign, _mm_loadu_pd(V + i + 2)), _mm_loadu_pd(W + i + 2));
      m0 = _mm_max_pd(p0, m0);
      m1 = _mm_max_pd(p1, m1);
    }
    double lanes[2];
    _mm_storeu_pd(lanes, _mm_max_pd(m0, m1));
    vm = std::max(lanes[0], lanes[1]);
  }
#endif
  for (; i < N; ++i) vm = std::max(vm, std::abs(V[i]) * W[i]);
  return vm;
}

double DFNORM(int N, const double* A, const double* W) {
  // The row sums are formed column by column (each row still adds its terms
  // in ascending column order), which reads the matrix as it is stored.
  std::vector<double> sums(static_cast<std::size_t>(std::max(N, 0)), 0.0);
  double* __restrict s = sums.data();
  for (int j = 0; j < N; ++j) {
    const double* __restrict a = A + static_cast<long>(j) * N;
    const double wj = W[j];
    for (int i = 0; i < N; ++i) s[i] += std::abs(a[i]) / wj;
  }
  double an = 0.0;
  for (int i = 0; i < N; ++i) an = std::max(an, s[i] * W[i]);
  return an;
}

double DBNORM(int N, const double* A, int NRA, int ML, int MU, const double* W) {
  double an = 0.0;
  const int mu1 = MU + 1;
  for (int i = 1; i <= N; ++i) {
    double sum = 0.0;
    const int j1 = std::max(i - ML, 1);
    const int j2 = std::min(i + MU, N);
    for (int j = j1; j <= j2; ++j) {
      const int row = i - j + mu1;
      sum += std::abs(A[(row - 1) + static_cast<long>(j - 1) * NRA]) / W[j - 1];
    }
    an = std::max(an, sum * W[i - 1]);
  }
  return an;
}

void DCFODE(int METH, std::array<std::array<double, 14>, 13>& ELCO,
            std::array<std::array<double, 4>, 13>& TESCO) {
  double pc[13] = {};  // pc[1..12]: polynomial coefficients, pc[i] of x^(i-1)
  if (METH == 1) {
    ELCO[1][1] = 1.0;
    ELCO[1][2] = 1.0;
    TESCO[1][1] = 0.0;
    TESCO[1][2] = 2.0;
    TESCO[2][1] = 1.0;
    TESCO[12][3] = 0.0;
    pc[1] = 1.0;
    double rqfac = 1.0;
    for (int nq = 2; nq <= 12; ++nq) {
      const double rq1fac = rqfac;
      rqfac /= nq;
      const int nqm1 = nq - 1;
      const double fnqm1 = nqm1;
      // p(x) * (x + nq - 1)
      pc[nq] = 0.0;
      for (int i = nq; i >= 2; --i) pc[i] = pc[i - 1] + fnqm1 * pc[i];
      pc[1] = fnqm1 * pc[1];
      // Integrals over -1..0 of p(x) and x*p(x).
      double pint = pc[1];
      double xpin = pc[1] / 2.0;
      double tsign = 1.0;
      for (int i = 2; i <= nq; ++i) {
        tsign = -tsign;
        pint += tsign * pc[i] / i;
        xpin += tsign * pc[i] / (i + 1);
      }
      ELCO[nq][1] = pint * rq1fac;
      ELCO[nq][2] = 1.0;
      for (int i = 2; i <= nq; ++i) ELCO[nq][i + 1] = rq1fac * pc[i] / i;
      const double agamq = rqfac * xpin;
      const double ragq = 1.0 / agamq;
      TESCO[nq][2] = ragq;
      if (nq < 12) TESCO[nq + 1][1] = ragq * rqfac / (nq + 1);
      TESCO[nqm1][3] = ragq;
    }
    return;
  }
  pc[1] = 1.0;
  double rq1fac = 1.0;
  for (int nq = 1; nq <= 5; ++nq) {
    const double fnq = nq;
    const int nqp1 = nq + 1;
    pc[nqp1] = 0.0;
    for (int i = nq + 1; i >= 2; --i) pc[i] = pc[i - 1] + fnq * pc[i];
    pc[1] = fnq * pc[1];
    for (int i = 1; i <= nqp1; ++i) ELCO[nq][i] = pc[i] / pc[2];
    ELCO[nq][2] = 1.0;
    TESCO[nq][1] = rq1fac;
    TESCO[nq][2] = nqp1 / ELCO[nq][1];
    TESCO[nq][3] = (nq + 2) / ELCO[nq][1];
    rq1fac /= fnq;
  }
}

}  // namespace solvarion
