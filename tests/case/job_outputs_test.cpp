// A job's output names that are no regular files: each of the job's own
// files and each file of its runs, made a FIFO, ends the job at once with
// status 1 and a message naming it; none waits for a reader.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class JobOutputs : public JobRunTest {};

TEST_F(JobOutputs, AFifoAtAnyOutputNameEndsTheJobWithoutWaiting) {
  // The job's table, report and result table, and a run's report, table,
  // save file and case copy.
  for (const std::string name : {"decay.tbl", "decay.res", "decay.rej", "decay_1.res", "decay_1.tbl", "decay_2.sav",
                                 "decay_1.tmp"}) {
    const fs::path fifo = File(name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << name;
    const fs::path err = File("runner.err");
    // A runner that waits is ended after a minute: the test fails instead.
    const std::string command = std::string("timeout -s KILL 60 \"") + SOLVARION_RUNNER + "\" \"" + Job() + "\" 2>\"" +
                                err.string() + "\" </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 1) << name;
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find(name), std::string::npos) << name << "\n" << said.str();
    EXPECT_TRUE(fs::is_fifo(fifo)) << name;
    fs::remove(fifo);
  }
}

}  // namespace
}  // namespace solvarion::casetest
