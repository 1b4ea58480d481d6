// Error weights, weighted max-norms and the method coefficients of the
// Adams and BDF families.
#include <algorithm>
#include <cmath>
#include <vector>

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
  // Two running maxima side by side (any order of comparison gives the same
  // maximum, see MaxNorm).
  MaxNorm m0, m1;
  int i = 0;
  for (; i + 4 <= N; i += 4) {
    m0.add(LoadPair(V + i), LoadPair(W + i));
    m1.add(LoadPair(V + i + 2), LoadPair(W + i + 2));
  }
  for (; i < N; ++i) m0.addOne(V[i], W[i]);
  return std::max(m0.result(), m1.result());
}

double DFNORM(int N, const double* A, const double* W) {
  // The row sums are formed column by column (each row still adds its terms
  // in ascending column order), which reads the matrix as it is stored.
  constexpr int OnStack = 160;  // full matrices are for small systems
  double local[OnStack];
  std::vector<double> heap;
  double* __restrict s = local;
  if (N > OnStack) {
    heap.resize(static_cast<std::size_t>(N));
    s = heap.data();
  }
  std::fill(s, s + std::max(N, 0), 0.0);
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
