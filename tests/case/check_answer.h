// The answer of the check's reader on a case file, as the window receives it:
// read by a forked copy of this program, or by the reader program.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "case/case_check.h"

namespace solvarion::casetest {

// The answer on PATH, written into DIR/answer with SCRATCH for the reader's
// files; by the reader program (PROGRAM) or else read here in READING.
inline std::string CheckAnswer(const std::filesystem::path& dir, const std::string& path, const std::string& scratch,
                               bool program, int most = 200, CheckReading reading = CheckReading::InTurn,
                               RefusalReads gather = RefusalReads::Gathered) {
  const std::filesystem::path answer = dir / "answer";
  const int fd = ::open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (program) {
      const std::string checker =
          (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
      ::dup2(fd, STDOUT_FILENO);
      const std::string count = std::to_string(most);
      ::execl(checker.c_str(), checker.c_str(), path.c_str(), scratch.c_str(), count.c_str(), static_cast<char*>(nullptr));
      ::_exit(3);
    }
    ::_exit(CaseCheckAnswer(path, scratch, most, fd, reading, gather) ? 0 : 1);
  }
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(answer, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace solvarion::casetest
