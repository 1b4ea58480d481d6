// The warm readers: the pool of reader programs kept from one check to the
// next, each asked one case file at a time. The copy that writes a changed
// case hands its question to one (AskWarmReader); the window takes one for a
// check and reads its answer from it (case/check/check_copy.cpp). The pool
// is process-wide: it lives here alone, behind its lock.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace solvarion::casecheck {

// A warm reader: a reader program (ServeCaseChecks) kept from one check
// to the next. A fresh reader of a case of 100,000 reactions spends most of
// its time starting and faulting in fresh memory; a warm one has its heap
// (and that of its copy reading beside) from the last case and reads the
// next one in it. So idle readers outlive a check: they wait for the next
// question and do nothing else, and they end with the window (a signal at
// its death, and the end of their question pipe when it exits). A check
// that is cancelled, timed out or not answered ends them all; the next
// check starts fresh ones.
struct WarmReader {
  pid_t pid = -1;
  int to = -1, from = -1;  // questions, answers
  bool busy = false;
  std::uint64_t life = 0;   // one more for each reader started here
  std::uint64_t asked = 0;  // the number of the last question handed out
  std::string program;
  std::string unread;  // what came of the answers and was not taken yet
  // The number of the last answer that started, and the frames come since:
  // answers nobody waited for are passed over, but only as many as were
  // asked, each no longer than an answer can be.
  std::uint64_t heard = 0;
  std::size_t frames = 0;
};

// One warm reader of the program CHECKER taken for a check: its place, its
// life, the number of the question it gets and its question pipe; false
// when none can be had.
struct WarmTaken {
  int at = -1;
  std::uint64_t life = 0, asked = 0;
  int to = -1;
};
WarmTaken TakeWarmReader(const std::string& checker);

// The reader at AT of LIFE, or none when it has ended since.
WarmReader* WarmReaderAt(int at, std::uint64_t life);
// The reader at AT of LIFE free for the next check.
void LetWarmReaderGo(int at, std::uint64_t life);
// The reader at AT of LIFE ended, if it is still that one: the question it
// was asked is of no use any more.
void EndWarmReader(int at, std::uint64_t life);
// Every warm reader ended (reaped).
void EndWarmReaders();

// In the copy: the question to read the case file PATH handed to the warm
// reader on TO. False: it could not be (the reader has gone).
bool AskWarmReader(int to, std::uint64_t asked, const std::string& path, const std::string& folder, int most,
                   const std::string& foreseen = {});

}  // namespace solvarion::casecheck
