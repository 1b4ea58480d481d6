/*
 * Turns a case file into a benchmark problem by letting the engine translate it and then copying
 * the results out of the engine's global state. The problem's function pointers still run the
 * engine itself, so they act on whichever case the engine holds at that moment. Loading therefore
 * comes first: the export takes its rate terms and the integration run its whole case from those
 * globals, not from the EngineCase. Engine arrays count from 1 and the copies from 0, which is why
 * indices shift by one throughout.
 */
#include "engine_case.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/temp_tables.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

namespace bench {

namespace {

using namespace solvarion;

// The engine's F and JAC take a writable Y (JAC perturbs exchange rows and
// restores them); the benchmark's problems hand a read-only one.
void EngineF(int n, double t, const double* y, double* yd) { F(n, t, const_cast<double*>(y), yd); }
void EngineJac(int n, double t, const double* y, double* pd, int ld) {
  JAC(n, t, const_cast<double*>(y), 0, 0, pd, ld);
}
// The flag is global to the engine and stays as last set, so a run must set it for each segment.
void EngineBeam(bool on) { RunParameters.BeamOn = on; }

}  // namespace

// The match is exact and species names were trimmed on loading, so a name padded with blanks
// yields -1.
int EngineCase::Index(const std::string& name) const {
  const auto it = std::find(species.begin(), species.end(), name);
  return it == species.end() ? -1 : static_cast<int>(it - species.begin());
}

bool LoadEngineCase(const std::string& path, const std::string& name, EngineCase& out, std::string& error) {
  out = EngineCase{};
  out.path = path;
  try {
    TranslateCase(path);
  } catch (const EngineErrorExit&) {
    // An exit that left no text would pass the ErrorSet test below as success, so a text is put
    // in.
    if (!ErrorSet()) ErrorText = "error exit";
  }
  CH(INPUT).close();
  if (ErrorSet()) {
    error = Trim(ErrorText) + " " + Trim(ErrorLine);
    return false;
  }

  const auto& rp = RunParameters;
  const int n = rp.UnknownCount;
  Problem& p = out.problem;
  p.name = name;
  p.n = n;
  p.t0 = rp.TSTART;
  p.tend = rp.TEND;
  p.y0.assign(static_cast<std::size_t>(n), 0.0);
  // Unknowns beyond the species count, or beyond the end of the start table, keep the 0.0 assigned
  // above.
  for (int i = 1; i <= std::min(rp.SpeciesCount, n); ++i)
    if (StartConcentrations.allocated() && i <= StartConcentrations.ubound()) p.y0[i - 1] = StartConcentrations(i);
  for (int i = 1; i <= n; ++i) out.species.push_back(Trim(SpeciesNames(i)));
  for (const IntegrationSegment& s : IntegrationSegments()) p.segments.push_back({s.TOUT, s.BeamOn});
  p.rhs = EngineF;
  p.jac = EngineJac;
  p.beam = EngineBeam;
  out.rtol = rp.EPS;
  out.atol = AbsoluteTolerance;
  // Folds JT onto 1 or 2 by parity: 1 and 5 give 1, 2 and 4 give 2. Adding 2 before the second
  // remainder covers JT below 1, where C++ yields a negative one: 0 gives -1, then 1, so 2.
  out.jt = ((rp.JT - 1) % 2 + 2) % 2 + 1;

  // The sources: F at y = 0 with the beam on, less F with it off (every
  // mass-action term vanishes at y = 0). The call also sets RateConstants.
  std::vector<double> zero(static_cast<std::size_t>(n), 0.0), on(zero), off(zero);
  RunParameters.BeamOn = true;
  F(n, p.t0, zero.data(), on.data());
  // The beam is left off after this, whatever state translation had set.
  RunParameters.BeamOn = false;
  F(n, p.t0, zero.data(), off.data());
  if (ErrorSet()) {
    error = Trim(ErrorText);
    return false;
  }
  for (int i = 0; i < n; ++i) out.source.push_back(on[i] - off[i]);
  for (int r = 1; r <= RateConstants.ubound(); ++r) out.rateConstants.push_back(RateConstants(r));
  return true;
}

bool ExportMassAction(const EngineCase& c, const std::vector<double>& rtols, const std::string& file) {
  const auto& rp = RunParameters;
  std::ofstream o(file);
  if (!o) return false;
  char buf[256];
  o << "# mass-action system of " << c.path << "\n";
  o << "name " << c.problem.name << "\n";
  // 17 significant digits let a double be read back to exactly the same value.
  std::snprintf(buf, sizeof buf, "atol %.17g\n", c.atol);
  o << buf;
  o << "rtols " << rtols.size();
  for (double r : rtols) {
    std::snprintf(buf, sizeof buf, " %.17g", r);
    o << buf;
  }
  o << "\n";
  std::snprintf(buf, sizeof buf, "tstart %.17g\n", c.problem.t0);
  o << buf;
  o << "segments " << c.problem.segments.size() << "   # end time, beam on\n";
  for (const Segment& s : c.problem.segments) {
    std::snprintf(buf, sizeof buf, "%.17g %d\n", s.tout, s.beamOn ? 1 : 0);
    o << buf;
  }
  o << "species " << c.problem.n << "   # index, name, start value, source while the beam is on\n";
  for (int i = 0; i < c.problem.n; ++i) {
    std::snprintf(buf, sizeof buf, "%d %s %.17g %.17g\n", i + 1, c.species[i].c_str(), c.problem.y0[i],
                  c.source[i]);
    o << buf;
  }
  o << "reactions " << c.rateConstants.size() << "   # index, rate constant\n";
  for (std::size_t r = 0; r < c.rateConstants.size(); ++r) {
    std::snprintf(buf, sizeof buf, "%zu %.17g\n", r + 1, c.rateConstants[r]);
    o << buf;
  }
  // The count is written ahead of the rows, so it is limited to what the table really holds; an
  // unallocated table gives "terms 0" and no rows.
  const int terms = std::min(rp.ReactionTermCount, ReactionTerms.allocated() ? ReactionTerms.size() : 0);
  o << "terms " << terms << "   # species, coefficient, reaction, reactant 1, reactant 2 (0: none)\n";
  for (int t = 1; t <= terms; ++t) {
    const ReactionTerm& e = ReactionTerms(t);
    o << e.Species << ' ' << e.Coefficient << ' ' << e.Reaction << ' ' << e.Reactant1 << ' ' << e.Reactant2 << "\n";
  }
  return static_cast<bool>(o);
}

IntegratRun RunIntegrat() {
  IntegratRun run;
  // Text left by an earlier failure would otherwise make the ErrorSet test below reject a good
  // run.
  ErrorText.clear();
  try {
    INTEGRAT();
  } catch (const EngineErrorExit&) {
    return run;
  }
  // On failure the result keeps ok false, zero counts and an empty yEnd; nothing partial is
  // copied.
  if (ErrorSet() || !FinalState.Valid) return run;
  run.ok = true;
  run.nst = SolverState.NST;
  run.nfe = SolverState.functionEvaluations;
  run.nje = SolverState.jacobianEvaluations;
  for (int i = 1; i <= RunParameters.UnknownCount; ++i) run.yEnd.push_back(FinalState.Values(i));
  return run;
}

}  // namespace bench
