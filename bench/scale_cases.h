// Generated cases for the scaling benchmark: reaction chains, a random
// mass-conserving network and a pulse train on the water radiolysis system,
// each written as a case file for the headless runner and kept as a
// mass-action system for the comparison solvers. Every number is written
// into the case as text and read back from that text, so the runner and the
// comparison work on bit-identical rate constants and start values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "problems.h"

namespace bench {

struct ScaleCase {
  std::string label;                 // row label, e.g. "chain 5000"
  std::string kind;                  // "chain", "network", "pulses"
  std::vector<std::string> species;  // unknown i (0-based) by name
  std::vector<double> y0;
  std::vector<Reaction> reactions;   // mass action; both reactants the same = 2X
  std::vector<double> source;        // dy/dt added while the beam is on (M/s)
  std::vector<Segment> segments;     // the beam-on/beam-off schedule (empty: one)
  double tstart = 0.0, tend = 0.0, rtol = 1e-6;
  std::string text;                  // the case file
  int size() const { return static_cast<int>(species.size()); }
  std::vector<Segment> Segments() const {
    return segments.empty() ? std::vector<Segment>{{tend, false}} : segments;
  }
};

// The engine's absolute tolerance (single-precision 1E-15 widened).
constexpr double kEngineAtol = 1.0000000036274937e-15;

// A1 -> A2 -> ... -> An, first order, every species starting with some
// millimolar amount. The rate constants repeat with period kChainPeriod and
// are distinct (by factors of two or more) within any period, spread over
// seven decades: stiff, and its closed form stays well conditioned.
constexpr int kChainPeriod = 24;
ScaleCase ChainCase(int n, std::uint64_t seed);

// NS species with mass numbers, NR reactions of the kinds A -> B, A -> B + C,
// A + B -> C and A + B -> C + D that conserve mass (so the solution stays
// bounded), random reactants, log-uniform rate constants.
ScaleCase NetworkCase(int species, int reactions, std::uint64_t seed);

// The water radiolysis system of WATER_CASE (its reactions, concentrations,
// primary yields and miscellaneous lines) under a train of PULSES electron
// pulses of 1 us, 1 Gy each, at 1 kHz, followed for 100 ms after the train.
// False with ERROR when the example cannot be read.
bool PulseTrainCase(const std::string& waterCase, int pulses, ScaleCase& out, std::string& error);

// Exact end concentrations of a chain case (Bateman's solution summed over
// the sources within one period upstream) and a bound on what the sources
// further upstream could add, relative to their start amount.
std::vector<double> ChainClosedForm(const ScaleCase& chain, double* neglected = nullptr);

// dy/dt of the mass-action system (with the sources when BEAM is on).
void MassActionRhs(const ScaleCase& c, bool beam, const double* y, double* ydot);

// One reaction line "lhs = rhs; A=value" of a case split into reactants
// and products (names with stoichiometric factors) and its rate constant.
struct ParsedReaction {
  std::vector<std::pair<std::string, int>> reactants, products;
  double k = 0.0;
};
bool ParseReactionLine(const std::string& line, ParsedReaction& out, std::string& error);

}  // namespace bench
