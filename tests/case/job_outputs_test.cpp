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
  // The job's table, report and result table, and a run's report, case
  // copy, table and save file; what names the FIFO (on standard error, or
  // in the error block of the run's report that the job report points to).
  const struct {
    std::string name, said;
  } cases[] = {
      {"decay.tbl", "Error saving job file " + File("decay.tbl").string() + "\nNot a regular file"},
      {"decay.res", "Error saving job file " + File("decay.res").string() + "\nNot a regular file"},
      {"decay.rej", "Error saving job file " + File("decay.rej").string()},
      {"decay_1.res", "Unable to create reportfile: " + File("decay_1.res").string() + "\nNot a regular file"},
      {"decay_1.tmp", "Error saving Solvarion Case " + File("decay_1.tmp").string() + "\nNot a regular file"},
      {"decay_1.tbl", "decay_1.tbl IS NOT A REGULAR FILE"},
      {"decay_2.sav", "decay_2.sav IS NOT A REGULAR FILE"},
  };
  for (const auto& c : cases) {
    // Only the job and its cases: no file of the run before.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      if (file != "decay.slj" && file != "step1.slc" && file != "step2.slc") fs::remove(entry.path());
    }
    const fs::path fifo = File(c.name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << c.name;
    // A runner that waits is ended after a minute: the test fails instead.
    const std::string command = std::string("timeout -s KILL 60 \"") + SOLVARION_RUNNER + "\" \"" + Job() + "\" 2>\"" +
                                File("runner.err").string() + "\" </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
    std::stringstream said;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      if (!fs::is_regular_file(entry.path()) || !(file == "runner.err" || file.ends_with(".res"))) continue;
      std::ifstream in(entry.path());
      said << in.rdbuf();
    }
    EXPECT_NE(said.str().find(c.said), std::string::npos) << c.name << "\n" << said.str().substr(0, 3000);
    EXPECT_TRUE(fs::is_fifo(fifo)) << c.name;
  }
}

}  // namespace
}  // namespace solvarion::casetest
