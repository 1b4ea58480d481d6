// The stop signals of the headless runner: a second signal ends the program
// at once, without a temporary file left beside the results and with every
// old result file as it was.
#include "engine/run/stop_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// A child process that writes the result files NAMES (each replacing its
// old file, none of them closed yet) and gets FIRST and then SECOND while it
// writes: how it ended, and the files left in DIR.
struct Ending {
  int signal = 0;  // the signal that ended it; 0 when it ended otherwise
  int status = -1;
  std::vector<std::string> files;
};

Ending SignalTwiceWhileWriting(const fs::path& dir, const std::vector<std::string>& names, int first, int second) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A hangup ignored by whoever started the tests (nohup) stays ignored by
    // the program: the child starts as a terminal's program would.
    std::signal(SIGHUP, SIG_DFL);
    InstallStopSignals();
    std::vector<Channel> open(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!open[i].openReplacing((dir / names[i]).string())) ::_exit(3);
      open[i].writeLine("half of the new contents");
      std::fflush(open[i].stream());
    }
    RunActive = true;
    ::raise(first);
    if (!RunStopRequested()) ::_exit(4);  // the first only asks for a stop
    ::raise(second);
    ::_exit(5);  // never reached
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  Ending e;
  e.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  for (const auto& entry : fs::directory_iterator(dir)) e.files.push_back(entry.path().filename().string());
  std::sort(e.files.begin(), e.files.end());
  return e;
}

TEST(StopSignals, ASecondSignalEndsAtOnceLeavingNoTemporaryFile) {
  const fs::path dir = fs::temp_directory_path() / ("solvarion_stop_signals_" + std::to_string(::getpid()));
  struct Pair {
    int first, second;
  };
  for (const Pair p : {Pair{SIGINT, SIGINT}, Pair{SIGINT, SIGTERM}, Pair{SIGTERM, SIGHUP}}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "case.res") << "the finished report\n";
    const Ending e = SignalTwiceWhileWriting(dir, {"case.res", "case.tbl", "case.sav"}, p.first, p.second);
    EXPECT_EQ(e.signal, p.second) << "status " << e.status;
    // Only the old report: the new files never took their names.
    EXPECT_EQ(e.files, std::vector<std::string>{"case.res"}) << p.first << " " << p.second;
    EXPECT_EQ(Contents(dir / "case.res"), "the finished report\n");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace solvarion
