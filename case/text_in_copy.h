// Texts worked out in a copy of this process (fork) while this process goes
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

namespace solvarion {

// A copy of this process made once (at the start of a reader that checks
// case after case) that works out WORK's text for each question put to it,
// one at a time, while this process goes on: its memory stays warm between
// questions (a copy made per question would fault on every page it
// writes). Only for a process of one thread. It ends with this process or
// this object.
class TextsInCopy {
 public:
  explicit TextsInCopy(const std::function<std::string(const std::string&)>& work);
  ~TextsInCopy();
  TextsInCopy(const TextsInCopy&) = delete;
  TextsInCopy& operator=(const TextsInCopy&) = delete;
  // QUESTION handed over (the answer to an earlier one not taken is read
  // and dropped first). False: there is no copy (any more).
  bool ask(const std::string& question);
  // The answer to the question asked, waited for; none when the copy gave
  // none (it is then stopped and not asked again).
  std::optional<std::string> take();
  // The answer to the question asked, if any, read and dropped.
  void drop();

 private:
  void stop();
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool asked_ = false;
};

}  // namespace solvarion
