// The comparison of refusals before and after a change: the verdict on a
// change is every refusal its case brings that the case as it stands did
// not have, both read side by side by copies of the program. Asked by the
// public checks of changes (case/case_check.h), the rounds of many items
// and the check of a loaded case.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case/case_check.h"
#include "case/check/check_copy.h"

namespace solvarion::casecheck {

// The first of REFUSALS; none when there is none.
CaseRefusal First(const std::vector<CaseRefusal>& refusals);

// The check of the items left after a round of CheckItemsChange, made
// while that round's check was read (the next round's changed case copy),
// and what that round's changed case copy tells when its read passed over
// refused lines.
struct ItemsAhead {
  std::unique_ptr<CheckCopy> made;
  CheckCopy::PassedOver passedOver;
};

// The refusals CHANGE brings (NewCaseRefusals).
// KNOWNTAKEN: the digest of a text read and taken (not read again);
// TAKEN, when given, receives that of the changed text when its read took
// it. FIRST: only the first new refusal is wanted (CheckCaseChange).
// FORESEEN: the change the caller foresees checking next, read beside by a
// warm reader of its own when one can be had (FORESEENTAKEN: whether the
// run took it). ITEMS: a round of CheckItemsChange (its copy of CHANGE may
// be made already: then neither FIRST nor SETTLE nor FORESEEN is given).
std::vector<CaseRefusal> NewRefusals(const std::function<void()>& change, const std::function<void()>& settle,
                                     std::chrono::milliseconds wait, const std::string& knownTaken = {},
                                     std::string* taken = nullptr, bool first = false,
                                     const std::function<void()>& foreseen = {}, bool* foreseenTaken = nullptr,
                                     ItemsAhead* items = nullptr);

}  // namespace solvarion::casecheck
