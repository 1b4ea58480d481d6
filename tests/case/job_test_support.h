// Helpers of the job tests: first-order decay cases A -> B whose values
// have closed forms, and job files written into the test's folder.
#pragma once
#include <cmath>
#include <string>

#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "case_test_support.h"

namespace solvarion::casetest {

// A decay case A -> B with rate constant K (1/s) from TSTART to TEND.
// EXTRA lines go into the concentrations section.
inline std::string DecayCase(double k, double tstart, double tend, const std::string& concentrations = "CON(A) = 1.0",
                             const std::string& output = "PRINTS = 4\nSAVE", const std::string& graphics =
                                 "PE1: A\nPE2: B\nPLOT(TIME; PE1, PE2)") {
  return "$IDENTIFICATION\n First-order decay A -> B.\n\n$CHEMICAL REACTIONS\nRE1: A = B; A=" + Fmt("(ES14.7)", {k}) +
         "\n\n$CONCENTRATIONS\n" + concentrations + "\n\n$INTEGRATION\nTSTART = " + Fmt("(ES14.7)", {tstart}) +
         "\nTEND   = " + Fmt("(ES14.7)", {tend}) + "\nEPS    = 1.0E-10\n\n$OUTPUTCONTROL\n" + output +
         "\n\n$GRAPHICS\n" + graphics + "\n\n$ENDDATA\n";
}

// A fresh job in memory (no steps, one cycle).
inline void FreshJob() {
  ClearJob();
  JobState.JobCycles = 1;
}

}  // namespace solvarion::casetest
