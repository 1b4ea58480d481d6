#include "case/text_in_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace solvarion
