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
// When LEFT is given and the merging leaves the verdict open, it receives the
// reactions not yet met, over the classes of species numbered 1..LEFT->n
// (each class weighing a positive multiple of its species); empty rows when
// the coefficients outgrew 64 bits.
struct MergedSystem {
  int n = 0;
  std::vector<std::vector<std::pair<int, long long>>> rows;
};
int BalanceByMerging(int n, const std::vector<std::vector<std::pair<int, int>>>& rows, MergedSystem* left = nullptr);

// SYSTEM without the reactions a species of their own meets whatever the
// others weigh (a species of that one reaction only, the others all on its
// other side), repeated while any is found, its species renumbered from 1:
// balanced when nothing is left, unbalanced when a reaction's species all
// stand on one side, else BalanceUndecided.
int BalanceByPeeling(MergedSystem& system);

// The quick verdict of the simplex method in floating point on the M reactions
// ROWS (as for BalanceExactly): balanced (0), unbalanced (1), undecided (2:
// no end within its bound of exchanges) or BalanceStopped. Its rounding can
// drift on large systems (a balanced one called unbalanced): its verdict is
// only a guess. BASIS, when given, receives the basis it ended with: by row
// (0..m-1) the species basic in it, 0 for the row's artificial variable.
int BalanceByTableau(int m, int n, std::vector<std::vector<std::pair<int, double>>> rows,
                     std::vector<int>* basis = nullptr);

// The verdict proven exactly from a basis of the tableau (BASIS as
// BalanceByTableau gives it, ROWS as for BalanceExactly, in the tableau's
// order): balanced when the weights of that basis are positive and meet every
// reaction, unbalanced when its multipliers combine the reactions into a net
// change of one sign, else BalanceUndecided.
int BalanceByBasis(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows,
                   const std::vector<int>& basis);

// The verdict from the weights that meet every reaction (ROWS as for
// BalanceExactly), found by exact elimination as combinations of the weights
// of the species it leaves free: balanced or unbalanced, each proven on the
// reactions in whole numbers whatever the size of the weights, or
// BalanceUndecided when more than a few species stay free or the
// elimination fills in.
int BalanceByKernel(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows);

// The exact verdict on ROWS (species 1..n, any integer coefficients):
// balanced, unbalanced, or BalanceStopped when the run asked to stop.
int BalanceExactly(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows);

// The same verdict, the pivoting started from BASIS (as BalanceByTableau
// gives it for ROWS in its order): its species made basic exactly where they
// can be with values not negative, the other rows left to their artificial
// variables. A basis near the end spares most of the exchanges.
int BalanceExactlyFrom(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows,
                       const std::vector<int>& basis);

// The same verdict, the pivoting started from the reactions that equal
// weights already meet (those keeping the sum of their species): each takes
// a basic species by exact elimination, which leaves every right-hand side
// as it is, so only the other reactions' artificial variables are to be
// driven out.
int BalanceExactlyFromKept(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows);

}  // namespace solvarion
