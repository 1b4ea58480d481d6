// Helpers of the job tests: first-order decay cases A -> B whose values
// have closed forms, and job files written into the test's folder.
#pragma once
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

// Runs the headless runner on JOB, its standard error into ERRFILE; its exit
// status (-1 when it did not exit).
inline int RunRunner(const std::string& job, const std::string& errFile) {
  const std::string command = std::string("\"") + SOLVARION_RUNNER + "\" \"" + job + "\" 2>\"" + errFile + "\"";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh job in memory (no steps, one cycle).
inline void FreshJob() {
  ClearJob();
  JobState.JobCycles = 1;
}

// Step 1: A -> B with k = 0.5 for 2 s; step 2: k = 0.25 for 1 s, a case
// that writes no print (PRINTS left out), names A with blanks in its key
// and has no line for B.
class JobRunTest : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    FreshJob();
    WriteText(dir_ / "step1.slc", DecayCase(0.5, 0.0, 2.0));
    WriteText(dir_ / "step2.slc", DecayCase(0.25, 0.0, 1.0, "CON( A ) = 5.0", "SAVE"));
    WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                     "$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=2\n$End Job\n");
  }
  void TearDown() override {
    SetJobWindowHooks(nullptr);
    StopRequest = false;
    FreshJob();
    CaseFixture::TearDown();
  }
  std::string Job() const { return (dir_ / "decay.slj").string(); }
  std::filesystem::path File(const std::string& name) const { return dir_ / name; }

  // The rows of the result table's first block: time, A, B.
  std::vector<std::vector<double>> RejRows() const {
    std::vector<std::vector<double>> rows;
    for (const auto& l : ReadLines(File("decay.rej"))) {
      if (l.size() < 6 || l[0] != ' ' || l[4] != '/') continue;
      std::istringstream in(l.substr(l.find(' ', 5)));
      std::vector<double> row;
      for (double v; in >> v;) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  }
};

}  // namespace solvarion::casetest
