// The reader of a case check (case/case_check.h): reads the case file FILE
// as the run does, then as the window does, and writes every refusal on
// standard output (framed: the check knows a whole answer). Started by the
// check's copy of the program, never by the user:
//   solvarion-check FILE SCRATCH MOST
#include <cstdlib>
#include <string>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "case/case_check.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // One short-lived reader: the heap grows ahead and keeps what is freed
  // (every fresh page costs a fault).
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  if (argc != 4) return 2;
  return solvarion::CaseCheckAnswer(argv[1], argv[2], std::atoi(argv[3]), STDOUT_FILENO) ? 0 : 1;
}
