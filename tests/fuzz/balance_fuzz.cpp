// Fuzz target: any bytes as the reaction lines of a case through the
// stoichiometric balance analysis (formula parser, compositions, report).
// It must end in a class for every reaction; a crash, a hang, an overflow
// or an index outside a list is a finding.
#include "case/balance/reaction_analysis.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  fuzz::QuietPorts();
  (void)balance::REACTION_ANALYSIS(fuzz::InputLines(data, size), "fuzz");
  return 0;
}
