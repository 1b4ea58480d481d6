/*
 * Supplies stiff test problems and evaluates their right-hand sides and Jacobians. A problem is
 * described either by its own functions or by a list of reactions with mass-action rates; f and
 * jacobian use the functions when set and otherwise walk the list. Both ways of building the
 * Jacobian add into the matrix, so the caller has to hand it over zeroed. The builders fill in
 * start values, end time and reference solution, except that the chain of variable length has no
 * reference.
 */
#include "problems.h"

#include <cmath>

namespace bench {

void Problem::f(double t, const double* y, double* ydot) const {
  if (rhs) {
    rhs(n, t, y, ydot);
    return;
  }
  for (int i = 0; i < n; ++i) ydot[i] = 0.0;
  for (const Reaction& r : reactions) {
    // A negative b marks a first-order reaction. When a equals b both subtractions below hit the
    // same species, so B + B -> C + B takes 2 from B and gives 1 back, a net loss of one rate.
    const double rate = r.k * y[r.a] * (r.b >= 0 ? y[r.b] : 1.0);
    ydot[r.a] -= rate;
    if (r.b >= 0) ydot[r.b] -= rate;
    for (const auto& [s, c] : r.products) ydot[s] += c * rate;
  }
}

void Problem::jacobian(double t, const double* y, double* pd, int ld, bool banded) const {
  // The banded flag isn't passed on, so a problem with its own jac fills the layout that function
  // uses.
  if (jac) {
    jac(n, t, y, pd, ld);
    return;
  }
  auto add = [&](int i, int j, double v) {
    // Storage is by column. In banded form the diagonal lies in row mu: with ml = mu = 1, the
    // entry above it goes to row 0 and the one below to row 2, so ld must be at least 3.
    const int row = banded ? i - j + mu : i;
    pd[row + static_cast<long>(j) * ld] += v;
  };
  for (const Reaction& r : reactions) {
    // d rate / d y[a] and d rate / d y[b]
    const double da = r.k * (r.b >= 0 ? y[r.b] : 1.0);
    const double db = r.b >= 0 ? r.k * y[r.a] : 0.0;
    // Column j receives the derivative d with the same signs and coefficients that f applies to
    // the rate; a change to one must be made in the other. For a equal to b both calls fill the
    // same column, and k*y + k*y gives the 2*k*y expected of a squared term.
    auto spread = [&](int j, double d) {
      add(r.a, j, -d);
      if (r.b >= 0) add(r.b, j, -d);
      for (const auto& [s, c] : r.products) add(s, j, c * d);
    };
    spread(r.a, da);
    if (r.b >= 0) spread(r.b, db);
  }
}

namespace {

void HiresRhs(int, double, const double* y, double* f) {
  f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
  f[1] = 1.71 * y[0] - 8.75 * y[1];
  f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
  f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
  f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
  f[5] = -280.0 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
  f[6] = 280.0 * y[5] * y[7] - 1.81 * y[6];
  // Needs f[6] computed first. The last two components therefore keep a constant sum, 0.0057 from
  // the start values, which the reference values also show.
  f[7] = -f[6];
}

void HiresJac(int, double, const double* y, double* pd, int ld) {
  // Indices here count from 1, unlike y. Entries not listed are zero and are never written.
  auto a = [&](int i, int j, double v) { pd[(i - 1) + (j - 1) * ld] += v; };
  a(1, 1, -1.71); a(1, 2, 0.43); a(1, 3, 8.32);
  a(2, 1, 1.71); a(2, 2, -8.75);
  a(3, 3, -10.03); a(3, 4, 0.43); a(3, 5, 0.035);
  a(4, 2, 8.32); a(4, 3, 1.71); a(4, 4, -1.12);
  a(5, 5, -1.745); a(5, 6, 0.43); a(5, 7, 0.43);
  a(6, 4, 0.69); a(6, 5, 1.71); a(6, 6, -0.43 - 280.0 * y[7]); a(6, 7, 0.69); a(6, 8, -280.0 * y[5]);
  a(7, 6, 280.0 * y[7]); a(7, 7, -1.81); a(7, 8, 280.0 * y[5]);
  a(8, 6, -280.0 * y[7]); a(8, 7, 1.81); a(8, 8, -280.0 * y[5]);
}

// Shared by the right-hand side and its Jacobian, so both stay consistent when a value changes.
constexpr double kS = 77.27, kW = 0.161, kQ = 8.375e-6;

void OregoRhs(int, double, const double* y, double* f) {
  f[0] = kS * (y[1] - y[0] * y[1] + y[0] - kQ * y[0] * y[0]);
  f[1] = (-y[1] - y[0] * y[1] + y[2]) / kS;
  f[2] = kW * (y[0] - y[2]);
}

void OregoJac(int, double, const double* y, double* pd, int ld) {
  auto a = [&](int i, int j, double v) { pd[(i - 1) + (j - 1) * ld] += v; };
  a(1, 1, kS * (-y[1] + 1.0 - 2.0 * kQ * y[0]));
  a(1, 2, kS * (1.0 - y[0]));
  a(2, 1, -y[1] / kS);
  a(2, 2, (-1.0 - y[0]) / kS);
  a(2, 3, 1.0 / kS);
  a(3, 1, kW);
  a(3, 3, -kW);
}

Problem Robertson() {
  Problem p;
  // Each reaction reads k, a, b, products, with species counted from 0. C in the second reaction
  // is consumed and given back, so its net change there is zero, yet it still sets the rate.
  p.name = "ROBER";
  p.n = 3;
  p.tend = 1e11;
  p.y0 = {1.0, 0.0, 0.0};
  p.reference = {0.2083340149701255e-07, 0.8333360770334713e-13, 0.9999999791665050};
  p.atolFactor = 1e-6;
  // A -> B; B + C -> A + C; B + B -> C + B
  p.reactions = {{0.04, 0, -1, {{1, 1.0}}}, {1e4, 1, 2, {{0, 1.0}, {2, 1.0}}}, {3e7, 1, 1, {{2, 1.0}, {1, 1.0}}}};
  return p;
}

Problem Hires() {
  Problem p;
  p.name = "HIRES";
  p.n = 8;
  p.tend = 321.8122;
  p.y0 = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0057};
  p.reference = {0.7371312573325668e-3, 0.1442485726316185e-3, 0.5888729740967575e-4, 0.1175651343283149e-2,
                 0.2386356198831331e-2, 0.6238968252742796e-2, 0.2849998395185769e-2, 0.2850001604814231e-2};
  p.atolFactor = 1e-4;
  p.rhs = HiresRhs;
  p.jac = HiresJac;
  return p;
}

Problem Orego() {
  Problem p;
  p.name = "OREGO";
  p.n = 3;
  p.tend = 360.0;
  p.y0 = {1.0, 2.0, 3.0};
  p.reference = {0.1000814870318523e1, 0.1228178521549917e4, 0.1320554942846706e3};
  p.atolFactor = 1.0;
  p.rhs = OregoRhs;
  p.jac = OregoJac;
  return p;
}

Problem Pollution() {
  Problem p;
  p.name = "POLLU";
  p.n = 20;
  p.tend = 60.0;
  p.y0.assign(20, 0.0);
  p.y0[1] = 0.2;
  p.y0[3] = 0.04;
  p.y0[6] = 0.1;
  p.y0[7] = 0.3;
  p.y0[8] = 0.01;
  p.y0[16] = 0.007;
  p.reference = {0.5646255480022769e-01, 0.1342484130422339e+00, 0.4139734331099427e-08, 0.5523140207484359e-02,
                 0.2018977262302196e-06, 0.1464541863493966e-06, 0.7784249118997964e-01, 0.3245075353396018e+00,
                 0.7494013383880406e-02, 0.1622293157301561e-07, 0.1135863833257075e-07, 0.2230505975721359e-02,
                 0.2087162882798630e-03, 0.1396921016840158e-04, 0.8964884856898295e-02, 0.4352846369330103e-17,
                 0.6899219696263405e-02, 0.1007803037365946e-03, 0.1772146513969984e-05, 0.5682943292316392e-04};
  p.atolFactor = 1e-6;
  // Species 1..20 = NO2 NO O3P O3 HO2 OH HCHO CO ALD MEO2 C2O3 CO2 PAN CH3O HNO3 O1D SO2 SO4 NO3 N2O5
  auto r = [&](double k, int a, int b, std::vector<std::pair<int, double>> prod) {
    // The table below counts species from 1 and writes 0 for no second reactant; here they become
    // 0-based and -1. So r(26.6, 2, 4, {{1, 1}}) is stored with a = 1, b = 3 and product 0.
    for (auto& [s, c] : prod) s -= 1;
    p.reactions.push_back({k, a - 1, b > 0 ? b - 1 : -1, std::move(prod)});
  };
  r(0.35, 1, 0, {{2, 1}, {3, 1}});
  r(26.6, 2, 4, {{1, 1}});
  r(1.23e4, 5, 2, {{1, 1}, {6, 1}});
  r(8.6e-4, 7, 0, {{5, 2}, {8, 1}});
  r(8.2e-4, 7, 0, {{8, 1}});
  r(1.5e4, 7, 6, {{5, 1}, {8, 1}});
  r(1.3e-4, 9, 0, {{10, 1}, {5, 1}, {8, 1}});
  r(2.4e4, 9, 6, {{11, 1}});
  r(1.65e4, 11, 2, {{1, 1}, {10, 1}, {12, 1}});
  r(9.0e3, 11, 1, {{13, 1}});
  r(0.022, 13, 0, {{11, 1}, {1, 1}});
  r(1.2e4, 10, 2, {{14, 1}, {1, 1}});
  r(1.88, 14, 0, {{7, 1}, {5, 1}});
  r(1.63e4, 1, 6, {{15, 1}});
  r(4.8e6, 3, 0, {{4, 1}});
  r(3.5e-4, 4, 0, {{16, 1}});
  r(0.0175, 4, 0, {{3, 1}});
  r(1.0e8, 16, 0, {{6, 2}});
  r(4.44e11, 16, 0, {{3, 1}});
  r(1240.0, 17, 6, {{18, 1}, {5, 1}});
  r(2.1, 19, 0, {{2, 1}});
  r(5.78, 19, 0, {{1, 1}, {3, 1}});
  r(0.0474, 1, 4, {{19, 1}});
  r(1780.0, 19, 1, {{20, 1}});
  r(3.12, 20, 0, {{19, 1}, {1, 1}});
  return p;
}

}  // namespace

std::vector<Problem> StandardProblems() { return {Robertson(), Hires(), Orego(), Pollution()}; }

Problem ReactionChain(int n) {
  // A(i) -> A(i+1) with rate constants spread over eight decades, and a
  // second-order back reaction A(i+1) + A(i+1) -> A(i) + A(i+1): stiff,
  // nonlinear, tridiagonal Jacobian.
  Problem p;
  p.name = "CHAIN" + std::to_string(n);
  p.n = n;
  p.tend = 100.0;
  // n must be at least 1, since the first species receives all the starting amount; n = 1 gives a
  // problem without reactions.
  p.y0.assign(n, 0.0);
  p.y0[0] = 1.0;
  p.atolFactor = 1e-6;
  // Each reaction touches only neighbours i and i + 1, so one diagonal on either side is enough. A
  // reaction reaching further would write outside the band.
  p.ml = 1;
  p.mu = 1;
  for (int i = 0; i + 1 < n; ++i) {
    // As 7 and 13 share no factor, 13 successive i visit each remainder 0 to 12 once, in scattered
    // order, so fast and slow steps sit side by side. i = 0 gives 1e-2, i = 1 about 464, i = 2
    // about 0.046 and i = 11 the largest, 1e6.
    const double k = std::pow(10.0, -2.0 + 8.0 * ((i * 7) % 13) / 12.0);
    p.reactions.push_back({k, i, -1, {{i + 1, 1.0}}});
    // Two A(i+1) go in, one comes back and one A(i) is made, so the total over the chain stays at
    // 1.
    p.reactions.push_back({1e3, i + 1, i + 1, {{i, 1.0}, {i + 1, 1.0}}});
  }
  return p;
}

}  // namespace bench
