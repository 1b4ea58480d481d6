// Indirect quicksort of integer keys: the permutation, not the keys, is
// rearranged. The smaller part is always sorted first, so the pending-segment
// stack stays at log2 N; a segment found in order ends early.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/splines.h"

namespace solvarion {

void INSORT(int N, const int* key, int* index) {
  if (N < 1) return;
  // 1-based views of the caller's arrays.
  auto idx = [&](int p) -> int& { return index[p - 1]; };
  auto k = [&](int p) { return key[idx(p) - 1]; };
  auto exch = [&](int a, int b) { std::swap(idx(a), idx(b)); };

  for (int i = 1; i <= N; ++i) idx(i) = i;
  if (N < 2) return;

  struct Segment { int lo, hi; };
  std::vector<Segment> stack;
  int L = 1, U = N;

  for (;;) {
    bool finished = false;  // the segment needs no further work
    if (k(L) > k(U)) exch(L, U);
    if (U - L == 1) {
      finished = true;
    } else {
      int lmax = k(L), pl = L;
      int rmin = k(U), pr = U;
      int count = 0;
      int I = L + 1, J = U;
      for (;;) {
        // Left scan.
        bool reached = false;
        while (k(I) < lmax) {
          ++I;
          if (I >= J) { reached = true; break; }
        }
        if (reached) break;
        // Right scan.
        for (;;) {
          --J;
          if (J <= I) { J = I; --I; break; }
          if (k(J) <= rmin) break;
        }
        if (k(I) > k(J)) exch(I, J);
        if (k(I) > lmax) { lmax = k(I); pl = I; ++count; }
        if (k(J) < rmin) { rmin = k(J); pr = J; ++count; }
        ++I;
        if (I >= J) break;
      }
      if (pl != J - 1 && k(J - 1) != lmax) exch(pl, J - 1);
      if (pr != J && k(J) != rmin) exch(pr, J);

      if (count == U - L - 1) {
        finished = true;
      } else {
        const Segment left{L, J - 2}, right{J + 1, U};
        const int nLeft = J - 1 - L, nRight = U - J;
        const Segment smaller = nRight <= nLeft ? right : left;
        const Segment larger = nRight <= nLeft ? left : right;
        const int nSmall = std::min(nLeft, nRight), nLarge = std::max(nLeft, nRight);
        if (nSmall >= 2) {
          stack.push_back(larger);
          L = smaller.lo; U = smaller.hi;
        } else if (nLarge >= 2) {
          L = larger.lo; U = larger.hi;
        } else {
          finished = true;
        }
      }
    }
    if (finished) {
      bool found = false;
      while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        if (s.hi - s.lo + 1 >= 2) { L = s.lo; U = s.hi; found = true; break; }
      }
      if (!found) return;
    }
  }
}

void INSORT(int N, const Array1<int>& KEY, Array1<int>& INDEX) {
  if (N < 1) return;
  // Bounds: both lists must hold entries 1..N.
  (void)KEY(N);
  (void)INDEX(N);
  INSORT(N, &KEY(1), &INDEX(1));
}

}  // namespace solvarion
