#!/usr/bin/env python3
"""Reference concentrations of the two water examples, computed with scipy's
stiff integrators from the example case files themselves, independently of
Solvarion's own reader, rate equations, Jacobian and solver.

Model (mass action, as the case files state it): reaction
"REn: a*A + b*B = ...; A=k" has the rate k [A]^a [B]^b and changes every
species by its coefficient times that rate (products +, reactants -). While
the beam is on, species X gains G(X) * D * C per second, with D the dose
rate in Gy/s (TOTALDOSE / RADTIME for one pulse) and C = 1.0364268652044064E-7
mol/L per (molecule/100 eV) and Gy (the conversion factor for DOSEUNIT = G).

Settings: Radau (order 5) with the analytic Jacobian, rtol 1e-10,
atol 1e-22 mol/L, one integration per beam segment (beam on 0..RADTIME,
then off to TEND), checked against BDF at the same tolerances; the larger
of the two relative differences is printed as the agreement.

Run: /usr/bin/python3 tests/data/reference/water_references.py
Output: water_references.txt beside this script (name, time, species, value).
"""
import os
import re
import sys

import numpy as np
from scipy.integrate import solve_ivp

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "..", "examples")
CONVERT = 1.0364268652044064e-7
RTOL, ATOL = 1e-10, 1e-22


def read_case(path):
    reactions, con, gval, irr = [], {}, {}, {}
    for raw in open(path, encoding="latin-1"):
        line = raw.split("!")[0].strip()
        if line.upper().startswith("RE") and ":" in line:
            body = line.split(":", 1)[1].replace(" ", "")
            eq, params = body.split(";")
            k = float(re.match(r"A=([0-9.Ee+-]+)$", params, re.I).group(1))
            lhs, rhs = eq.split("=")
            reactions.append((k, side_list(lhs), side_list(rhs)))
        m = re.match(r"CON\((.+)\)=(.+)$", line.replace(" ", ""), re.I)
        if m:
            con[m.group(1)] = float(m.group(2))
        m = re.match(r"G\((.+)\)=(.+)$", line.replace(" ", ""), re.I)
        if m:
            gval[m.group(1)] = float(m.group(2))
        m = re.match(r"(RADTIME|TOTALDOSE|TEND)=(.+)$", line.replace(" ", ""), re.I)
        if m:
            irr[m.group(1).upper()] = float(m.group(2))
    return reactions, con, gval, irr


def side_list(text):
    """'2*e[-]+H[+]' -> {'e[-]': 2, 'H[+]': 1}: a '+' ends a term only
    outside brackets."""
    terms, cur, depth = [], "", 0
    for ch in text:
        if ch == "[":
            depth += 1
        elif ch == "]":
            depth -= 1
        if ch == "+" and depth == 0:
            terms.append(cur)
            cur = ""
        else:
            cur += ch
    if cur:
        terms.append(cur)
    out = {}
    for t in terms:
        m = re.match(r"(\d)\*(.+)$", t)
        c, s = (int(m.group(1)), m.group(2)) if m else (1, t)
        out[s] = out.get(s, 0) + c
    return out


def system(reactions, gval, dose_rate):
    names = []
    for _, lhs, rhs in reactions:
        for s in list(lhs) + list(rhs):
            if s not in names:
                names.append(s)
    index = {s: i for i, s in enumerate(names)}
    n = len(names)
    rx = [(k, [(index[s], c) for s, c in lhs.items()], [(index[s], c) for s, c in rhs.items()])
          for k, lhs, rhs in reactions]

    def sources(on):
        src = np.zeros(n)
        if on:
            for s, g in gval.items():
                src[index[s]] += g * dose_rate * CONVERT
        return src

    def f_for(on):
        src = sources(on)

        def f(t, y):
            dy = src.copy()
            for k, lhs, rhs in rx:
                r = k
                for i, c in lhs:
                    r *= y[i] ** c
                for i, c in lhs:
                    dy[i] -= c * r
                for i, c in rhs:
                    dy[i] += c * r
            return dy
        return f

    def jac(t, y):
        J = np.zeros((n, n))
        for k, lhs, rhs in rx:
            for j, cj in lhs:
                # d(rate)/d(y_j)
                d = k * cj * y[j] ** (cj - 1)
                for i, c in lhs:
                    if i != j:
                        d *= y[i] ** c
                for i, c in lhs:
                    J[i, j] -= c * d
                for i, c in rhs:
                    J[i, j] += c * d
        return J
    return names, index, f_for, jac


def integrate(path, times):
    reactions, con, gval, irr = read_case(path)
    radtime, dose, tend = irr["RADTIME"], irr["TOTALDOSE"], irr["TEND"]
    names, index, f_for, jac = system(reactions, gval, dose / radtime)
    y0 = np.zeros(len(names))
    for s, c in con.items():
        y0[index[s]] = c
    results = {}
    for method in ("Radau", "BDF"):
        segments = [(0.0, radtime, True)] + ([(radtime, tend, False)] if tend > radtime else [])
        y = y0.copy()
        values = {}
        for t0, t1, on in segments:
            inside = [t for t in times if t0 < t <= t1]
            sol = solve_ivp(f_for(on), (t0, t1), y, method=method, jac=jac, rtol=RTOL, atol=ATOL,
                            t_eval=inside if inside else None, dense_output=False)
            if not sol.success:
                sys.exit(f"{method} failed on {path}: {sol.message}")
            for j, t in enumerate(inside):
                values[t] = sol.y[:, j]
            y = sol.y[:, -1]
        results[method] = values
    return names, index, results


def main():
    wanted = {
        "water-gamma-steady": ([100.0, 300.0], ["H2", "H2O2", "e[-]", "OH", "O2"]),
        "water-electron-pulse": ([1.0e-6, 1.0e-6 + (1.0e-2 - 1.0e-6) / 10, 1.0e-2], ["H2", "H2O2", "e[-]", "OH", "H"]),
    }
    lines = ["# Reference concentrations (mol/L) of the water examples: scipy Radau with the analytic",
             "# Jacobian, rtol 1e-10, atol 1e-22, one integration per beam segment; BDF at the same",
             "# tolerances agrees to the relative difference in the last column.",
             "# Written by water_references.py from examples/<name>.slc (see the script for the model).",
             "# name time species value agreement"]
    for name, (times, species) in wanted.items():
        names, index, res = integrate(os.path.join(EXAMPLES, name + ".slc"), times)
        for t in times:
            for s in species:
                a, b = res["Radau"][t][index[s]], res["BDF"][t][index[s]]
                agreement = abs(a - b) / abs(a) if a != 0 else 0.0
                lines.append(f"{name} {t:.9g} {s} {a:.5e} {agreement:.1e}")
    out = os.path.join(HERE, "water_references.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
