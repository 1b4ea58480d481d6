// The window's wait for a case being read (case/case_read_port.h): the case
// is read on a thread of its own while the window keeps painting; a read
// that takes longer than a moment shows the progress dialog, modal, whose
// Stop ends it. A stopped read leaves the empty case (LOADCASE).
#pragma once
#include <memory>

#include "case/case_read_port.h"

namespace solvarion::ui {

// The progress shows after this long.
constexpr int ReadProgressDelayMs = 300;

std::shared_ptr<CaseReadPort> MakeCaseReadWait();

}  // namespace solvarion::ui
