// A case file as a benchmark problem: read and translated by the engine
// (INITGLOB, CHEMINP, TABTTEMP), then integrated through the engine's own
// right-hand side F and Jacobian JAC over the case's beam-on and beam-off
// segments, with the case's tolerances. The translated mass-action system is
// also written to a small text file from which the scipy comparison builds
// the same right-hand side.
#pragma once
#include <string>
#include <vector>

#include "problems.h"

namespace bench {

struct EngineCase {
  std::string path;                  // the case file
  Problem problem;                   // rhs/jac: the engine's F and JAC
  std::vector<std::string> species;  // unknown i+1 of the engine
  std::vector<double> source;        // dy/dt at y = 0 while the beam is on
  std::vector<double> rateConstants; // k per reaction at the case temperature
  double rtol = 0.0, atol = 0.0;     // EPS and the engine's absolute tolerance
  int jt = 1;                        // the solver JT the engine would use
  int Index(const std::string& name) const;  // -1 when absent
};

// Reads and translates PATH with the engine and leaves it loaded in the
// engine's state (the problem's F/JAC act on it). NAME labels the rows.
// False with ERROR filled when the engine rejects the case.
bool LoadEngineCase(const std::string& path, const std::string& name, EngineCase& out, std::string& error);

// Writes the translated system: species with start values and beam-on
// sources, rate constants, the rate terms, the segments, the absolute
// tolerance and the relative tolerances RTOLS to run at.
bool ExportMassAction(const EngineCase& c, const std::vector<double>& rtols, const std::string& file);

// One run of the engine's own integration driver INTEGRAT on the loaded
// case (print tables, plot rows and all); the solver counts are those the
// solver keeps for its last segment. False when the engine reports an error.
struct IntegratRun {
  bool ok = false;
  long nst = 0, nfe = 0, nje = 0;
  std::vector<double> yEnd;
};
IntegratRun RunIntegrat();

}  // namespace bench
