// A text worked out in a copy of this process (fork) while this process goes
// on with other work: two readings of one case that each fill and free the
// shared lists run side by side. Only for a process of one thread (the
// check's reader).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace solvarion {

class TextInCopy {
 public:
  // The copy starts now and works out WORK's text.
  explicit TextInCopy(const std::function<std::string()>& work);
  // A copy whose text was not taken is stopped; it is always reaped.
  ~TextInCopy();
  TextInCopy(const TextInCopy&) = delete;
  TextInCopy& operator=(const TextInCopy&) = delete;
  // The text, waited for; none when the copy could not be made or ended
  // without its whole text (then the caller works it out itself).
  std::optional<std::string> take();

 private:
  void stop();
  pid_t pid_ = -1;
  int fd_ = -1;
};

}  // namespace solvarion
