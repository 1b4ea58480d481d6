// Random sparse test matrices with a known solution: PER random entries in
// each column (or only the subdiagonal for PER = 0, a chain), a given or a
// dominant diagonal, and b = A x for x = (1, 2, ..., n).
#pragma once

#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "engine/kinetics/lu_sparse.h"

namespace solvarion {

struct RandomSparse {
  SparsePattern pattern;
  std::vector<double> values, b;
  // Without DIAGONAL the diagonal is PER + 3, larger than any column's other
  // entries together; a small DIAGONAL makes the factorisation swap rows.
  RandomSparse(int n, int per, unsigned seed, std::optional<double> diagonal = {}) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> row(0, n - 1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::pair<int, int>> entries;
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < per; ++k) entries.emplace_back(row(gen), j);
      if (per == 0 && j + 1 < n) entries.emplace_back(j + 1, j);
    }
    pattern = SparsePattern::withDiagonal(n, entries);
    values.resize(pattern.RowIndices.size());
    b.assign(n, 0.0);
    const double d = diagonal.value_or(per + 3.0);
    for (int j = 0; j < n; ++j) {
      for (int k = pattern.ColumnStarts[j]; k < pattern.ColumnStarts[j + 1]; ++k) {
        const int i = pattern.RowIndices[k];
        values[k] = i == j ? d : u(gen);
        b[i] += values[k] * (j + 1);
      }
    }
  }
};

}  // namespace solvarion
