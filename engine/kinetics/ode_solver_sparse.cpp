// The stiff corrector's iteration matrix P = I - h*l0*J kept sparse: J by
// the caller's routine or by difference quotients in groups of columns that
// share no row, the matrix norm on the stored values, KLU for the factors.
// Every value is formed by the same operations in the same order as in the
// full matrix, so the two differ only by the rounding of the factorisation.
#include <algorithm>
#include <cmath>

#include "engine/kinetics/ode_solver_internal.h"

namespace solvarion {
namespace {

// Greedy colouring of the columns: column j joins the first group with no
// column that shares a row with it. Groups are listed by ascending column.
void GroupColumns(const SparsePattern& p, std::vector<int>& groups, std::vector<int>& groupStarts) {
  const int n = p.N;
  // Row-wise copy of the pattern: the columns of every row.
  std::vector<int> rowStarts(static_cast<std::size_t>(n) + 1, 0);
  for (int i : p.RowIndices) ++rowStarts[static_cast<std::size_t>(i) + 1];
  for (int i = 0; i < n; ++i) rowStarts[i + 1] += rowStarts[i];
  std::vector<int> rowColumns(p.RowIndices.size());
  std::vector<int> fill(rowStarts.begin(), rowStarts.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int k = p.ColumnStarts[j]; k < p.ColumnStarts[j + 1]; ++k) rowColumns[fill[p.RowIndices[k]]++] = j;

  std::vector<int> groupOf(static_cast<std::size_t>(n), -1);
  std::vector<int> blockedFor(static_cast<std::size_t>(n), -1);  // group g is taken for column blockedFor[g]
  int groupCount = 0;
  for (int j = 0; j < n; ++j) {
    for (int k = p.ColumnStarts[j]; k < p.ColumnStarts[j + 1]; ++k) {
      const int i = p.RowIndices[k];
      for (int c = rowStarts[i]; c < rowStarts[i + 1]; ++c) {
        const int g = groupOf[rowColumns[c]];
        if (g >= 0) blockedFor[g] = j;
      }
    }
    int g = 0;
    while (g < groupCount && blockedFor[g] == j) ++g;
    if (g == groupCount) ++groupCount;
    groupOf[j] = g;
  }
  groupStarts.assign(static_cast<std::size_t>(groupCount) + 1, 0);
  for (int j = 0; j < n; ++j) ++groupStarts[static_cast<std::size_t>(groupOf[j]) + 1];
  for (int g = 0; g < groupCount; ++g) groupStarts[g + 1] += groupStarts[g];
  groups.assign(static_cast<std::size_t>(n), 0);
  std::vector<int> next(groupStarts.begin(), groupStarts.end() - 1);
  for (int j = 0; j < n; ++j) groups[next[groupOf[j]]++] = j;
}

}  // namespace

SparseIterationMatrix::SparseIterationMatrix(SparsePattern pattern, OdeSparseJac jacobian)
    : lu(std::move(pattern)), jac(std::move(jacobian)) {
  const SparsePattern& p = lu.pattern();
  values.assign(static_cast<std::size_t>(p.nonzeros()), 0.0);
  diagonal.resize(static_cast<std::size_t>(p.N));
  for (int j = 0; j < p.N; ++j) diagonal[j] = p.find(j, j);
  rowSums.assign(static_cast<std::size_t>(p.N), 0.0);
}

void SparseDPRJA(int NEQ, StepWorkspace& w, const OdeRhs& F) {
  SolverStateRecord& S = SolverState;
  SparseIterationMatrix& m = *w.sparse;
  const SparsePattern& p = m.lu.pattern();
  const int n = S.equationCount;
  double* y = w.Y;
  double* ftem = w.ACOR;  // scratch
  double* pd = m.values.data();
  const int* cs = p.ColumnStarts.data();
  const int* ri = p.RowIndices.data();
  S.jacobianEvaluations += 1;
  S.matrixFailed = 0;
  S.jacobianCurrent = 1;
  const double hl0 = S.H * S.matrixCoefficient;

  if (S.iterationKind == 1 && m.jac) {
    std::fill(m.values.begin(), m.values.end(), 0.0);
    m.jac(NEQ, S.TCUR, y, pd);
    const double con = -hl0;
    for (double& v : m.values) v *= con;
  } else {
    if (m.groupStarts.empty()) GroupColumns(p, m.groups, m.groupStarts);
    const double fac0 = DMNORM(n, w.SAVF, w.EWT);
    double r0 = 1000.0 * std::abs(S.H) * S.unitRoundoff * n * fac0;
    if (r0 == 0.0) r0 = 1.0;
    const double srur = w.WM[0];
    const int groupCount = static_cast<int>(m.groupStarts.size()) - 1;
    for (int g = 0; g < groupCount; ++g) {
      const int first = m.groupStarts[g], last = m.groupStarts[g + 1];
      for (int c = first; c < last; ++c) {
        const int j = m.groups[c];
        y[j] += std::max(srur * std::abs(y[j]), r0 / w.EWT[j]);
      }
      F(NEQ, S.TCUR, y, ftem);
      for (int c = first; c < last; ++c) {
        const int j = m.groups[c];
        y[j] = w.YH[j];  // Y held the first history column on entry
        const double r = std::max(srur * std::abs(y[j]), r0 / w.EWT[j]);
        const double fac = -hl0 / r;
        for (int k = cs[j]; k < cs[j + 1]; ++k) pd[k] = (ftem[ri[k]] - w.SAVF[ri[k]]) * fac;
      }
    }
    S.functionEvaluations += groupCount;
  }

  // The weighted max-norm of the rows (as for the full matrix: every row
  // sums its columns in ascending order).
  std::fill(m.rowSums.begin(), m.rowSums.end(), 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = cs[j]; k < cs[j + 1]; ++k) m.rowSums[ri[k]] += std::abs(pd[k]) / w.EWT[j];
  double an = 0.0;
  for (int i = 0; i < n; ++i) an = std::max(an, m.rowSums[i] * w.EWT[i]);
  S.jacobianNorm = an / std::abs(hl0);

  for (int j = 0; j < n; ++j) pd[m.diagonal[j]] += 1.0;
  if (!m.lu.factor(pd)) S.matrixFailed = 1;
}

void SparseDSOLSY(StepWorkspace& w, double* X) {
  SolverStateRecord& S = SolverState;
  S.solveFailed = w.sparse->lu.solve(X) ? 0 : 1;
}

}  // namespace solvarion
