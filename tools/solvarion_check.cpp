// The reader of a case check (case/case_check.h): reads the case file FILE
// as the run does, then as the window does, and writes every refusal on
// standard output (framed: the check knows a whole answer). Started by the
// check's copy of the program, or by the program itself (then named by its
// process number OWNER: the reading ends with it), never by the user:
//   solvarion-check FILE SCRATCH MOST [OWNER]
// or kept warm by the program OWNER, reading the case files it is asked for
// on standard input one after another until that input ends:
//   solvarion-check --warm OWNER
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "case/case_check.h"
#include "tools/heap_tuning.h"

int main(int argc, char** argv) {
  solvarion::TuneHeap();
  const bool warm = argc == 3 && std::string(argv[1]) == "--warm";
  if (argc != 4 && argc != 5 && !warm) return 2;
  // A program killed during a long check leaves no reading behind (nor an
  // idle warm reader).
  if (argc == 5 || warm) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != static_cast<pid_t>(std::atoll(argv[warm ? 2 : 4]))) return 0;
  }
  if (warm) {
    solvarion::ServeCaseChecks(STDIN_FILENO, STDOUT_FILENO);
    return 0;
  }
  // A fresh process: the window's reading goes on beside the run's.
  return solvarion::CaseCheckAnswer(argv[1], argv[2], std::atoi(argv[3]), STDOUT_FILENO,
                                    solvarion::CheckReading::SideBySide)
             ? 0
             : 1;
}
