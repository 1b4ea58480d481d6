// Fuzz target: any bytes as a job file through the job reader (its steps'
// cases, when a step names one of the scratch folder, are read as well).
// The read must end in an error or a clean job; a crash, a hang or an index
// outside a list is a finding.
#include "case/case_document.h"
#include "case/jobs/job_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  solvarion::fuzz::AbsoluteArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  fuzz::QuietPorts();
  static const std::string path = fuzz::ScratchPath("fuzz.slj");
  static const bool once = [] {
    struct Unlogged final : CaseLog {
      void line(std::string_view) override {}
    };
    SetCaseLog(std::make_shared<Unlogged>());
    // Step cases the inputs may name: "CASEFILE ./step.slc", and those of
    // the example job the corpus starts from.
    for (const char* name : {"step.slc", "decay-fast.slc", "decay-slow.slc"})
      std::ofstream(fuzz::ScratchPath(name))
          << "$CHEMICAL REACTIONS\nRE1: X = P; A=0.5\n$CONCENTRATIONS\nCON(X)=1.0\n$INTEGRATION\nTEND=1\n"
             "$GRAPHICS\nPE1: X\n$ENDDATA\n";
    return true;
  }();
  (void)once;
  fuzz::WriteInput(path, data, size);
  const fuzz::KeptFolder kept;  // the read makes the scratch folder current
  LOADJOB(path, false);
  return 0;
}
