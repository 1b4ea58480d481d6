// A reader's reading of one case file: as the run reads it (the engine's
// reader), then as the window reads it (the document's reader and its
// second pass), in the process that reads for a check (a reader program, a
// warm reader or the check's copy of the program). Called by the search
// for every refusal (case/check/every_refusal.cpp).
#pragma once
#include <functional>
#include <string>

#include "case/case_document.h"

namespace solvarion {

class TextsInCopy;

namespace casecheck {

// Nothing of a reading reaches the user, whatever the readers show, ask or
// log: the window tells the verdict. Held for as long as the process reads.
class UnheardReading {
 public:
  UnheardReading();
  UnheardReading(const UnheardReading&) = delete;
  UnheardReading& operator=(const UnheardReading&) = delete;

 private:
  // The messages shown and asked go nowhere, and no progress is shown.
  struct Silenced {
    Silenced();
  } silenced_;
  CaseWindowHooks none_;
  ThreadCaseWindowHooks hooks_{none_};
  ScopedCaseLog quiet_;
};

// The case file PATH as the window reads it (the document's reader and its
// second pass check what the run's reader leaves to the translation of the
// whole case). The verdict as "message \0 line".
std::string ReadAsTheWindowDoes(const std::string& path);

// What the run's reading of a case told besides its verdict.
struct RunReading {
  bool byTheRun = false;        // the run's own reader refused the case
  bool namesDataFiles = false;  // its verdict depends on data files the case names too, not on its text alone
};
// The case file PATH as the run reads it, then as the window reads it. The
// verdict as "message \0 line". SIDEBYSIDE: the window's reading is made
// in a copy of this process while the run's goes on (the verdict is the
// same: the window's counts only when the run takes the case); BESIDE, in a
// warm reader, is its own copy made at its start that reads so (null
// elsewhere). PASS: asked at each refused reaction line whether the run's
// reading passes over it.
std::string ReadAsTheRunDoes(const std::string& path, bool sideBySide, TextsInCopy* beside, RunReading& told,
                             const std::function<bool()>& pass = {});

}  // namespace casecheck

}  // namespace solvarion
