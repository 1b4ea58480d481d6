#include "case/text_in_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace solvarion {

TextInCopy::TextInCopy(const std::function<std::string()>& work) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  if (pid_ == 0) {
    ::close(ends[0]);
    // It ends with the process it works for (and with its group when the
    // check is stopped).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    int code = 1;
    try {
      const std::string text = work();
      code = 0;
      for (std::size_t at = 0; at < text.size() && code == 0;) {
        const ssize_t n = ::write(ends[1], text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) code = 1;
        else at += static_cast<std::size_t>(n);
      }
    } catch (...) {
      code = 1;
    }
    // Whatever it did, no exit handler of the parent's runs here.
    ::_exit(code);
  }
  ::close(ends[1]);
  fd_ = ends[0];
}

TextInCopy::~TextInCopy() { stop(); }

std::optional<std::string> TextInCopy::take() {
  if (pid_ <= 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd_);
  fd_ = -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // Only a copy that ended of itself after its whole text has given it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

void TextInCopy::stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

namespace {

// A text on a pipe: its length (8 bytes) and its bytes.
bool Send(int fd, const std::string& text) {
  std::string framed(8, '\0');
  const std::uint64_t length = text.size();
  std::memcpy(framed.data(), &length, sizeof length);
  framed += text;
  for (std::size_t at = 0; at < framed.size();) {
    const ssize_t n = ::write(fd, framed.data() + at, framed.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadExactly(int fd, char* into, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    const ssize_t n = ::read(fd, into + at, size - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// A text of at most MOST bytes (a longer one is none).
std::optional<std::string> Receive(int fd, std::size_t most) {
  std::uint64_t length = 0;
  if (!ReadExactly(fd, reinterpret_cast<char*>(&length), sizeof length) || length > most) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!ReadExactly(fd, text.data(), text.size())) return std::nullopt;
  return text;
}

// A question or an answer longer than this is no text of the copy's.
constexpr std::size_t MostText = 1 << 20;

}  // namespace

TextsInCopy::TextsInCopy(const std::function<std::string(const std::string&)>& work) {
  int questions[2], answers[2];
  if (::pipe2(questions, O_CLOEXEC) != 0) return;
  if (::pipe2(answers, O_CLOEXEC) != 0) {
    ::close(questions[0]);
    ::close(questions[1]);
    return;
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(questions[1]);
    ::close(answers[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    // Questions until the pipe's end: the parent has gone or let it go.
    while (const std::optional<std::string> question = Receive(questions[0], MostText)) {
      std::string text;
      try {
        text = work(*question);
      } catch (...) {
        ::_exit(1);
      }
      if (!Send(answers[1], text)) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(questions[0]);
  ::close(answers[1]);
  if (pid_ < 0) {
    ::close(questions[1]);
    ::close(answers[0]);
    return;
  }
  to_ = questions[1];
  from_ = answers[0];
}

TextsInCopy::~TextsInCopy() { stop(); }

bool TextsInCopy::ask(const std::string& question) {
  drop();
  if (pid_ <= 0) return false;
  // A copy gone between questions is told by its pipe, not by a signal.
  struct sigaction ignore {}, kept{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &kept);
  asked_ = Send(to_, question);
  ::sigaction(SIGPIPE, &kept, nullptr);
  if (!asked_) stop();
  return asked_;
}

std::optional<std::string> TextsInCopy::take() {
  if (!asked_) return std::nullopt;
  asked_ = false;
  std::optional<std::string> text = Receive(from_, MostText);
  if (!text) stop();
  return text;
}

void TextsInCopy::drop() {
  if (asked_) take();
}

void TextsInCopy::stop() {
  asked_ = false;
  for (int* fd : {&to_, &from_})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace solvarion
