// The window's wait for a check of the case (case/case_check.h): the window
// keeps painting, and a check that takes longer than a moment shows its
// progress with Cancel, which takes the user's input alone. The main window's
// close box, Exit, the session's end and Start without ini-file end a load's
// check (of a case file) and act at once; a change's check they wait for,
// shown with its progress and a word, and act after its verdict.
#pragma once
#include <memory>

#include "case/case_check.h"

namespace solvarion::ui {

// The check's progress shows after this long.
constexpr int CheckProgressDelayMs = 300;

std::shared_ptr<CaseCheckWaitPort> MakeCheckWaitPort();

}  // namespace solvarion::ui
