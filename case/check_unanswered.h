// A check's verdict that is none (case/case_check.h): apart, so that the few
// places that tell it need not be rebuilt with every user of the check.
#pragma once

namespace solvarion {

struct CaseRefusal;

// Whether the check gave no verdict: its reader did not end in its time, or
// its answer could not be read.
bool CheckUnanswered(const CaseRefusal& refusal);

}  // namespace solvarion
