// A quick exact proof that a large reaction system is balanced: positive
// integer weights w with M w = 0, found numerically and checked in integer
// arithmetic. Where it finds none the balance test's pivoting decides.
#pragma once
#include <utility>
#include <vector>

namespace solvarion {

// ROWS[r]: the nonzero (species 1..n, net change) of reaction r + 1, species
// ascending. The weights of species 1..n (at 0..n-1), every one positive and
// every reaction's weighted sum exactly 0; empty when none were found.
std::vector<long long> BalanceWeights(int n, const std::vector<std::vector<std::pair<int, int>>>& rows);

// The exact verdict of merging species tied by reactions of two species (ROWS
// as above): balanced, unbalanced, or undecided (the pivoting decides).
inline constexpr int BalanceBalanced = 0, BalanceUnbalanced = 1, BalanceUndecided = -1;
int BalanceByMerging(int n, const std::vector<std::vector<std::pair<int, int>>>& rows);

}  // namespace solvarion
