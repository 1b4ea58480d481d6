// The desktop program's --help: the usage on standard output and status 0,
// answered before any window system is opened (so also without a display).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Answer {
  std::string out;
  int status = -1;
};

// The program run with ARGUMENT, no display and no platform plugin chosen.
Answer RunProgram(const std::string& argument) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                              SOLVARION_PROGRAM + "' " + argument + " 2>/dev/null </dev/null";
  Answer a;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return a;
  std::array<char, 512> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) a.out.append(buffer.data(), n);
  const int raw = ::pclose(pipe);
  a.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  return a;
}

TEST(ProgramHelp, PrintsTheUsageAndEndsWithoutADisplay) {
  for (const char* option : {"--help", "-h"}) {
    const Answer a = RunProgram(option);
    EXPECT_EQ(a.status, 0) << option;
    EXPECT_EQ(a.out.rfind("usage: solvarion [CASE]\n", 0), 0u) << option << ":\n" << a.out;
    EXPECT_NE(a.out.find("solvarion-run"), std::string::npos) << "names the headless runner";
  }
}

}  // namespace
