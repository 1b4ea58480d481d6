// The reader of a case check (case/case_check.h): reads the case file FILE
// as the run does, then as the window does, and writes every refusal on
// standard output (framed: the check knows a whole answer). Started by the
// check's copy of the program, never by the user:
//   solvarion-check FILE SCRATCH MOST
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "case/case_check.h"
#include "tools/heap_tuning.h"

int main(int argc, char** argv) {
  solvarion::TuneHeap();
  if (argc != 4) return 2;
  return solvarion::CaseCheckAnswer(argv[1], argv[2], std::atoi(argv[3]), STDOUT_FILENO) ? 0 : 1;
}
