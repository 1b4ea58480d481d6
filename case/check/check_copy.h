// The copy of the program that writes a changed case and has it read: the
// change is made in a child process (the window's document is never
// touched), the case written in the check's own folder and read by the
// reader program, a warm reader or the copy itself; the window waits for
// the answer, its frames read as they come. Made by the comparison of
// refusals (case/check/new_refusals.cpp), the rounds of many items and the
// check of a case file.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case/case_check.h"
#include "case/check/protocol.h"
#include "case/check/reader_program.h"
#include "case/check/warm_readers.h"

namespace solvarion::casecheck {

// The numbers a change moved, old to new, as the copy recorded them; the
// maps are made only for refusals the case had before the change.
struct Moved {
  std::string record;
  std::map<int, int> reactions, plotExpressions;
  void expand();
};

// A folder of its own for one check (no name another could plant a link
// at), removed with all in it when the check ends, however it ends.
class CheckFolder {
 public:
  CheckFolder();
  ~CheckFolder();
  CheckFolder(const CheckFolder&) = delete;
  CheckFolder& operator=(const CheckFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One copy of the program at work on a check: the case with CHANGE applied,
// or the case file FILE when one is named. Made, it works; its answer is
// waited for by answer(). However the check ends, the copy is killed and
// reaped and its folder removed when this goes.
class CheckCopy {
 public:
  // The two checks of a change, the case changed and as it stands, made
  // side by side: the one as it stands tells the other its text's digest
  // on a pipe (READ, WRITE its ends, the caller's to close once both are
  // made), so that case is written once. WRITES: this is the one that tells.
  struct Standing {
    int read = -1, write = -1;
    bool writes = false;
  };
  // What the copy checks and how: the case with CHANGE applied (none: the
  // case as it stands), or the case file FILE when one is named.
  struct Order {
    std::function<void()> change{};
    std::string file{};
    // The reader program is started straight away for FILE, not from a copy
    // of this process.
    bool direct = false;
    // The case file FILE is read by a warm reader too (a change's case
    // always is, when one can be had).
    bool warmFile = false;
    // The digests of texts read and taken (TakenFrame of earlier checks):
    // the copy's answer is that, without a reading, when it writes one.
    TakenTexts knownTaken{};
    // Only the first new refusal is wanted (see ChildCheck).
    bool firstOnly = false;
    // A change's check beside another: FORESEEN ("": none) is the file of
    // the digest of the text of a check foreseen after this one
    // (ForeseenFile of its folder): this check's warm reader stops at that
    // text. FORESEES: this check is that foreseen one: it tells its text's
    // digest there, and it is made only by a warm reader (none free: it is
    // not made at all).
    std::string foreseen{};
    bool foresees = false;
    Standing standing{};
  };
  // The copy made and at work.
  explicit CheckCopy(Order order);
  // Whether the copy was made (a foreseen check without a warm reader is not).
  bool made() const { return failure_.empty(); }
  // Where this check tells its text's digest (Order::foresees).
  std::string digestFile() const { return folder_.path().empty() ? std::string() : folder_.path() + ForeseenFile; }
  // The digest of the foreseen text at which the answer stopped ("": it did
  // not), the rest of the answer being that text's reading.
  const std::string& continuedAs() const { return continued_; }
  ~CheckCopy() { stop(); }
  // The copy stopped with its answer not wanted: the warm reader it took,
  // which may be reading its case, is ended too (a reader still at work on
  // a question nobody waits for would hold up the next check).
  void abandon();
  CheckCopy(const CheckCopy&) = delete;
  CheckCopy& operator=(const CheckCopy&) = delete;

  // The refusals of the copy's answer, waited for until START + WAIT (the
  // check's start; the port is told the time since). A copy that has not
  // answered by then is stopped (NoEndText); a cancel stops it too.
  std::vector<CaseRefusal> answer(std::chrono::steady_clock::time_point start, std::chrono::milliseconds wait,
                                  Moved* moved = nullptr);
  // The digest of the text whose read took the case ("" when none did or
  // the answer did not say).
  const std::string& takenText() const { return taken_; }
  // Told, while the answer is waited for, the refusals so far and the
  // digest of the text read next when a read passed over refused lines
  // (PassedFrame), once.
  using PassedOver = std::function<void(const std::vector<CaseRefusal>& sofar, const std::string& next)>;
  void whenPassedOver(PassedOver hook) { passedOver_ = std::move(hook); }
  // The numbers the change moved, as the copy recorded them before its
  // reading.
  void readMoved(Moved& moved) const;

 private:
  // The whole frames that have come, taken out of the reply. A frame that
  // is none of the check's marks the answer unreadable (unreadable_).
  void takeFrames();
  // The copy started, with the reader program when there is one.
  void launch();

  // The reader program reading FILE_, its answer on OUT; it ends with
  // PARENT, which it is told. False: it could not be started.
  bool spawnReader(const std::string& checker, int out, pid_t parent);

  // The copy gone (killed if need be, always reaped), its pipe closed, its
  // warm reader free for the next check.
  void stop();

  std::function<void()> change_;
  std::string file_;
  bool direct_ = false;  // the reader program started straight away
  bool warmFile_ = false;
  bool checked_ = false;  // read by the reader program
  CheckFolder folder_;
  std::string failure_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string reply_;  // what has come and is no whole frame yet
  std::vector<CaseRefusal> refusals_;
  std::optional<CaseRefusal> clash_;  // the clash the copy saw in its lists
  std::string text_, taken_;  // TextFrame, TakenFrame
  TakenTexts knownTaken_;  // texts read and taken: not read again
  bool firstOnly_ = false;
  std::string foreseen_;  // Order::foreseen
  bool foresees_ = false;
  std::string continued_;  // ContinuedFrame
  PassedOver passedOver_;
  Standing standing_;  // the first launch's pipe between the two checks of a change
  WarmTaken warm_;  // the warm reader of the check, if any
  bool fromWarm_ = false;  // its answer comes from the warm reader
  bool warmStarted_ = false;  // its answer to this check's question has started
  std::size_t frames_ = 0;  // the frames of the answer so far
  bool ended_ = false;
  bool unreadable_ = false;  // a frame that is none of the check's came
};


// The port is told when a check is over, however it ends.
struct CheckEnd {
  ~CheckEnd();
};

}  // namespace solvarion::casecheck
