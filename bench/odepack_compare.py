#!/usr/bin/env python3
"""The benchmark problems through scipy's LSODA (ODEPACK, via odeint) with the
difference-quotient Jacobian. Prints one line per problem and tolerance:
RESULT name rtol steps f_evals jac_evals digits seconds_per_run
(same problem definitions, tolerances and digit measure as solver_bench).

Further arguments name mass-action systems exported by solver_bench from
case files (species with start values and beam-on sources, rate constants,
rate terms, segments, tolerances). For each, a reference end state is
computed first (LSODA at rtol 1e-13, atol 1e-30, analytic Jacobian; checked
against the BDF method of solve_ivp) and printed as
REFERENCE name y1 ... yn
NOTE text"""
import math
import sys
import time

try:
    import numpy as np
    from scipy.integrate import odeint, solve_ivp
except ImportError:
    print("scipy is not installed: no ODEPACK comparison (apt-get install python3-scipy)")
    sys.exit(0)


# Case components at or below this concentration (M) are left out of the
# correct-digits measure (solver_bench uses the same floor).
CASE_DIGITS_FLOOR = 1e-12


def mass_action(n, reactions):
    """reactions: (k, a, b, [(species, coefficient), ...]), 0-based, b = -1 for none."""
    def f(y, t):
        yd = np.zeros(n)
        for k, a, b, prods in reactions:
            rate = k * y[a] * (y[b] if b >= 0 else 1.0)
            yd[a] -= rate
            if b >= 0:
                yd[b] -= rate
            for s, c in prods:
                yd[s] += c * rate
        return yd
    return f


def robertson():
    r = [(0.04, 0, -1, [(1, 1.0)]), (1e4, 1, 2, [(0, 1.0), (2, 1.0)]), (3e7, 1, 1, [(2, 1.0), (1, 1.0)])]
    ref = [0.2083340149701255e-07, 0.8333360770334713e-13, 0.9999999791665050]
    return "ROBER", mass_action(3, r), [1.0, 0.0, 0.0], 1e11, ref, 1e-6


def hires():
    def f(y, t):
        f7 = 280.0 * y[5] * y[7] - 1.81 * y[6]
        return np.array([
            -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007,
            1.71 * y[0] - 8.75 * y[1],
            -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4],
            8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3],
            -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6],
            -280.0 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6],
            f7, -f7])
    ref = [0.7371312573325668e-3, 0.1442485726316185e-3, 0.5888729740967575e-4, 0.1175651343283149e-2,
           0.2386356198831331e-2, 0.6238968252742796e-2, 0.2849998395185769e-2, 0.2850001604814231e-2]
    return "HIRES", f, [1.0, 0, 0, 0, 0, 0, 0, 0.0057], 321.8122, ref, 1e-4


def orego():
    s, w, q = 77.27, 0.161, 8.375e-6

    def f(y, t):
        return np.array([s * (y[1] - y[0] * y[1] + y[0] - q * y[0] * y[0]),
                         (-y[1] - y[0] * y[1] + y[2]) / s,
                         w * (y[0] - y[2])])
    ref = [0.1000814870318523e1, 0.1228178521549917e4, 0.1320554942846706e3]
    return "OREGO", f, [1.0, 2.0, 3.0], 360.0, ref, 1.0


def pollution():
    table = [(0.35, 1, 0, [(2, 1), (3, 1)]), (26.6, 2, 4, [(1, 1)]), (1.23e4, 5, 2, [(1, 1), (6, 1)]),
            (8.6e-4, 7, 0, [(5, 2), (8, 1)]), (8.2e-4, 7, 0, [(8, 1)]), (1.5e4, 7, 6, [(5, 1), (8, 1)]),
            (1.3e-4, 9, 0, [(10, 1), (5, 1), (8, 1)]), (2.4e4, 9, 6, [(11, 1)]),
            (1.65e4, 11, 2, [(1, 1), (10, 1), (12, 1)]), (9.0e3, 11, 1, [(13, 1)]), (0.022, 13, 0, [(11, 1), (1, 1)]),
            (1.2e4, 10, 2, [(14, 1), (1, 1)]), (1.88, 14, 0, [(7, 1), (5, 1)]), (1.63e4, 1, 6, [(15, 1)]),
            (4.8e6, 3, 0, [(4, 1)]), (3.5e-4, 4, 0, [(16, 1)]), (0.0175, 4, 0, [(3, 1)]), (1.0e8, 16, 0, [(6, 2)]),
            (4.44e11, 16, 0, [(3, 1)]), (1240.0, 17, 6, [(18, 1), (5, 1)]), (2.1, 19, 0, [(2, 1)]),
            (5.78, 19, 0, [(1, 1), (3, 1)]), (0.0474, 1, 4, [(19, 1)]), (1780.0, 19, 1, [(20, 1)]),
            (3.12, 20, 0, [(19, 1), (1, 1)])]
    r = [(k, a - 1, b - 1 if b > 0 else -1, [(s - 1, float(c)) for s, c in p]) for k, a, b, p in table]
    y0 = [0.0] * 20
    y0[1], y0[3], y0[6], y0[7], y0[8], y0[16] = 0.2, 0.04, 0.1, 0.3, 0.01, 0.007
    ref = [0.5646255480022769e-01, 0.1342484130422339e+00, 0.4139734331099427e-08, 0.5523140207484359e-02,
           0.2018977262302196e-06, 0.1464541863493966e-06, 0.7784249118997964e-01, 0.3245075353396018e+00,
           0.7494013383880406e-02, 0.1622293157301561e-07, 0.1135863833257075e-07, 0.2230505975721359e-02,
           0.2087162882798630e-03, 0.1396921016840158e-04, 0.8964884856898295e-02, 0.4352846369330103e-17,
           0.6899219696263405e-02, 0.1007803037365946e-03, 0.1772146513969984e-05, 0.5682943292316392e-04]
    return "POLLU", mass_action(20, r), y0, 60.0, ref, 1e-6


def digits(y, ref, floor=1e-15):
    worst = 0.0
    for yi, ri in zip(y, ref):
        if abs(ri) <= floor:
            continue
        worst = max(worst, abs(yi - ri) / abs(ri))
    return -math.log10(worst) if worst > 0 else 16.0


def per_run(fn):
    """Wall time of one call of FN: repeated for at least 0.25 s."""
    reps, start = 0, time.perf_counter()
    while True:
        fn()
        reps += 1
        elapsed = time.perf_counter() - start
        if elapsed >= 0.25 or reps >= 1000:
            return elapsed / reps


class MassAction:
    """A system exported by solver_bench: dy/dt = sum of the rate terms
    coefficient * k[reaction] * y[reactant 1] * y[reactant 2 or 1] plus the
    sources while the beam is on."""

    def __init__(self, path):
        lines = [ln.split("#")[0].split() for ln in open(path)]
        lines = [ln for ln in lines if ln]
        pos = 0

        def take():
            nonlocal pos
            pos += 1
            return lines[pos - 1]
        self.name = take()[1]
        self.atol = float(take()[1])
        self.rtols = [float(v) for v in take()[2:]]
        self.t0 = float(take()[1])
        self.segments = [(float(a), b == "1") for a, b in (take() for _ in range(int(take()[1])))]
        n = int(take()[1])
        rows = [take() for _ in range(n)]
        self.n = n
        self.names = [r[1] for r in rows]
        self.y0 = np.array([float(r[2]) for r in rows])
        self.source = np.array([float(r[3]) for r in rows])
        self.k = np.array([float(take()[1]) for _ in range(int(take()[1]))])
        terms = np.array([[int(v) for v in take()] for _ in range(int(take()[1]))], dtype=int)
        self.sp = terms[:, 0] - 1
        self.coef = terms[:, 1].astype(float) * self.k[terms[:, 2] - 1]
        self.r1 = terms[:, 3] - 1
        self.r2 = terms[:, 4] - 1          # -1: none -> the appended 1.0
        self.has2 = terms[:, 4] > 0

    def rhs(self, beam):
        src = self.source if beam else np.zeros(self.n)

        def f(y, t):
            ye = np.append(y, 1.0)
            return src + np.bincount(self.sp, weights=self.coef * y[self.r1] * ye[self.r2], minlength=self.n)
        return f

    def jac(self, y, t):
        ye = np.append(y, 1.0)
        j = np.zeros((self.n, self.n))
        np.add.at(j, (self.sp, self.r1), self.coef * ye[self.r2])
        h = self.has2
        np.add.at(j, (self.sp[h], self.r2[h]), self.coef[h] * y[self.r1[h]])
        return j

    def run(self, rtol, atol, jacobian):
        """odeint over the segments; returns (y_end, steps, f evals, J evals)."""
        y, t, nst, nfe, nje = self.y0.copy(), self.t0, 0, 0, 0
        for tout, beam in self.segments:
            if abs(tout - t) <= 4e-16 * max(abs(t), abs(tout)):
                t = tout
                continue
            sol, info = odeint(self.rhs(beam), y, [t, tout], Dfun=self.jac if jacobian else None, rtol=rtol,
                               atol=atol, mxstep=10000000, tcrit=[tout], full_output=True)
            if info["message"] != "Integration successful.":
                raise RuntimeError(info["message"])
            y, t = sol[-1], tout
            nst, nfe, nje = nst + info["nst"][-1], nfe + info["nfe"][-1], nje + info["nje"][-1]
        return y, nst, nfe, nje

    def reference(self):
        y, _, _, _ = self.run(1e-13, 1e-30, True)
        # An independent check with the BDF method of solve_ivp.
        yb, t = self.y0.copy(), self.t0
        for tout, beam in self.segments:
            if tout > t:
                f = self.rhs(beam)
                r = solve_ivp(lambda tt, yy: f(yy, tt), (t, tout), yb, method="BDF", rtol=1e-11, atol=1e-28,
                              jac=lambda tt, yy: self.jac(yy, tt))
                yb, t = r.y[:, -1], tout
        return y, yb


def run_cases(paths, floor):
    for path in paths:
        m = MassAction(path)
        ref, check = m.reference()
        print("REFERENCE %s %s" % (m.name, " ".join("%.17g" % v for v in ref)))
        print("NOTE %s reference: scipy LSODA rtol=1e-13 atol=1e-30 (analytic Jacobian); solve_ivp BDF at "
              "rtol=1e-11 agrees to %.1f digits (components above %g)" % (m.name, digits(check, ref, floor), floor))
        sys.stdout.flush()
        for rtol in m.rtols:
            y, nst, nfe, nje = m.run(rtol, m.atol, False)
            sec = per_run(lambda: m.run(rtol, m.atol, False))
            print("RESULT %s %.0e %d %d %d %.2f %.6g" % (m.name, rtol, nst, nfe, nje, digits(y, ref, floor), sec))
            sys.stdout.flush()


def main():
    for name, f, y0, tend, ref, factor in (robertson(), hires(), orego(), pollution()):
        for rtol in (1e-4, 1e-7, 1e-10):
            def once():
                return odeint(f, y0, [0.0, tend], rtol=rtol, atol=rtol * factor, mxstep=1000000, full_output=True)
            sol, info = once()
            sec = per_run(once)
            print("RESULT %s %.0e %d %d %d %.2f %.6g" % (name, rtol, info["nst"][-1], info["nfe"][-1],
                                                       info["nje"][-1], digits(sol[-1], ref), sec))
            sys.stdout.flush()
    run_cases(sys.argv[1:], CASE_DIGITS_FLOOR)


if __name__ == "__main__":
    main()
