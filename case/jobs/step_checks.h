// Step consistency of a job: every step's case must have the species, plot
// expressions and plot commands of step 1, in the same order, so that the
// save file of one step fits the next and the graphics tables line up.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "case/case_check.h"

namespace solvarion {

// Compare the case in memory with the job's reference lists; true when it
// conforms. FIX: make the case's list equal to the reference list instead
// (the case document only; the case is not marked changed).
bool CHECK_RNA(bool fix);
bool CHECK_PE(bool fix);
bool CHECK_PLOTS(bool fix);

// The job's reference lists taken from the case in memory.
void TakeReferenceSpecies();
void TakeReferencePlotExpressions();
void TakeReferencePlotCommands();

// The run reader's checks of the distinct step cases of a job, started
// before the check of the steps wants them (a few side by side, in step
// order), so they read while this process reads the steps too.
class StepChecksAhead {
 public:
  // The check of the step case PATH is wanted (once for each case).
  void start(const std::string& path);
  // The verdict on the step case PATH: the check started ahead, or one
  // made now (a case the check corrects is written after its verdict was
  // taken: a later step that names it is checked anew).
  CaseRefusal verdict(const std::string& path);

 private:
  void startMore();
  std::vector<std::string> waiting_;  // the distinct step cases named, in step order
  std::size_t next_ = 0;              // the first not started
  std::map<std::string, std::unique_ptr<CaseFileCheck>> started_;
};

// Loads every step's case in order and checks it against step 1 (species
// refused, plot expressions and plot commands corrected when the user
// agrees, the corrected case then saved); a case file found good as it
// stands is not loaded again for a later step. True when every step
// conforms; the last case loaded stays loaded (the job's start loads step
// 1's).
// A step whose case the reader refuses is named with the case file and, when
// TELLREADERERROR, the reader's first error (where the reader's own lines
// were shown already, as the runner shows them, the name is enough).
// AHEAD: the checks by the run's reader started before (none: each is made
// when its step is checked).
bool JOB_CHECK(bool tellReaderError = true, StepChecksAhead* ahead = nullptr);

}  // namespace solvarion
