// The reader program the checks start (found beside the program, or named
// by UseCaseCheckerProgram) and the texts its readings took last. Asked by
// the copy that writes a changed case, by the warm readers and by the
// comparison of refusals; process-wide, each behind its own lock.
#pragma once
#include <string>
#include <vector>

namespace solvarion::casecheck {

// The reader program's path ("": none, or it once gave no whole answer).
std::string CheckerProgram();
// Whether it is kept warm between checks.
bool CheckerKeptWarm();
// It started and gave no whole answer: it is not used again.
void CheckerFailed();

// The environment the reader program starts with: this one, its memory
// asked for in large pages (a fresh process faults on every page it
// first writes, and a case of 100,000 reactions fills tens of thousands).
class CheckerEnvironment {
 public:
  CheckerEnvironment();
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// The digests of texts a reading took: one of them written again is taken
// without being read.
using TakenTexts = std::vector<std::string>;
bool Known(const TakenTexts& texts, const std::string& digest);

// The texts the checks' readings took last, of the reader program in use
// (forgotten when another is named): a text proves itself by its digest, so
// no change of the document needs to be watched. The case as it stands is
// mostly the text the last taken change wrote.
void RememberTaken(const std::string& digest);
TakenTexts RememberedTaken();

}  // namespace solvarion::casecheck
