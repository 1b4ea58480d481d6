// The answer of the check's reader on a case file, as the window receives it:
// read by a forked copy of this program, by the reader program, or by a warm
// reader program asked one case after another.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <cstdio>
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

// A warm reader program (solvarion-check --warm), asked as the window's
// checks ask it: one case file after another, each answer taken from its
// start to its end.
class WarmReaderProgram {
 public:
  WarmReaderProgram() {
    int questions[2], answers[2];
    if (::pipe(questions) != 0 || ::pipe(answers) != 0) return;
    const std::string checker = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
    const std::string owner = std::to_string(::getpid());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(questions[0], STDIN_FILENO);
      ::dup2(answers[1], STDOUT_FILENO);
      ::close(questions[1]);
      ::close(answers[0]);
      ::execl(checker.c_str(), checker.c_str(), "--warm", owner.c_str(), static_cast<char*>(nullptr));
      ::_exit(3);
    }
    ::close(questions[0]);
    ::close(answers[1]);
    to_ = questions[1];
    from_ = answers[0];
  }
  ~WarmReaderProgram() {
    ::close(to_);
    ::close(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  WarmReaderProgram(const WarmReaderProgram&) = delete;
  WarmReaderProgram& operator=(const WarmReaderProgram&) = delete;
  pid_t pid() const { return pid_; }

  // The answer on PATH (its frames after its start, up to its end, as
  // CheckAnswer gives them); "" when none came whole.
  std::string answer(const std::string& path, const std::string& scratch, int most = 200) {
    const std::string number = std::to_string(++asked_);
    const std::string question = number + '\0' + path + '\0' + scratch + '\0' + std::to_string(most);
    char length[13];
    std::snprintf(length, sizeof length, "%012zu", question.size());
    const std::string frame = "Q" + std::string(length) + question;
    if (::write(to_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return {};
    std::string kind, text, said;
    if (!Frame(kind, text) || kind != "S" || text != number) return {};
    while (Frame(kind, text)) {
      char header[14];
      std::snprintf(header, sizeof header, "%s%012zu", kind.c_str(), text.size());
      said += header + text;
      if (kind == "E") return said;
    }
    return {};
  }

 private:
  bool Exactly(std::string& into, std::size_t size) {
    into.assign(size, '\0');
    for (std::size_t at = 0; at < size;) {
      const ssize_t n = ::read(from_, into.data() + at, size - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Frame(std::string& kind, std::string& text) {
    std::string header;
    if (!Exactly(header, 13)) return false;
    kind = header.substr(0, 1);
    return Exactly(text, std::stoul(header.substr(1)));
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::uint64_t asked_ = 0;
};

}  // namespace solvarion::casetest
