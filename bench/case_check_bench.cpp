// How long the run's reader takes to answer an editor's OK on cases of a few
// hundred to a few thousand reactions: a good reaction added (one read by
// each reader, in a copy of the program) and a refused one (the case as it
// stands read again). Not run by the tests.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_files.h"

using namespace solvarion;

namespace {

std::string ChainCase(int reactions) {
  std::string text = "$IDENTIFICATION\n chain\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i)
    text += "RE" + std::to_string(i) + ": S" + std::to_string(i) + " + E = S" + std::to_string(i + 1) + " + E; A=1E3\n";
  text += "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  return text;
}

double Ms(const std::function<void()>& f, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / times;
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "solvarion-case-check-bench";
  std::filesystem::create_directories(dir);
  std::printf("%10s %14s %14s\n", "reactions", "OK taken (ms)", "refused (ms)");
  for (int n : {100, 300, 1000, 3000}) {
    const auto file = dir / ("chain" + std::to_string(n) + ".slc");
    std::ofstream(file) << ChainCase(n);
    if (!LOADCASE(file.string(), false)) {
      std::printf("%10d: the case does not load\n", n);
      continue;
    }
    const std::string good = "RE" + std::to_string(n + 1) + ": S1 + S2 = S3; A=1";
    const std::string bad = "RE" + std::to_string(n + 1) + ": S1 + S2 + S3 = S4; A=1";
    const double taken = Ms([&] { CheckListChange(CaseList::Reactions, [&](CaseListEditor& l) { l.set(n + 1, good); }); }, 5);
    const double refused = Ms([&] { CheckListChange(CaseList::Reactions, [&](CaseListEditor& l) { l.set(n + 1, bad); }); }, 5);
    std::printf("%10d %14.1f %14.1f\n", n, taken, refused);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
