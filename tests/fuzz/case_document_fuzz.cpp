// Fuzz target: any bytes as a case file through the window's case reader,
// its first pass and its second pass (the check with the simulation's own
// routines). The read must end in logged input errors or a clean case; a
// crash, a hang or an index outside a list is a finding.
#include "case/case_document.h"
#include "case/case_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  solvarion::fuzz::AbsoluteArguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  fuzz::QuietPorts();
  static const std::string path = fuzz::ScratchPath("fuzz.slc");
  static const bool once = [] {
    struct Unlogged final : CaseLog {
      void line(std::string_view) override {}
    };
    SetCaseLog(std::make_shared<Unlogged>());
    return true;
  }();
  (void)once;
  fuzz::WriteInput(path, data, size);
  const fuzz::KeptFolder kept;  // the read makes the scratch folder current
  LOADCASE(path, false);
  return 0;
}
