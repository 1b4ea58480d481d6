// The window's answer to the edits of the Reaction System page on a large
// case, the way the user meets it: from the OK, Yes or Accept all that
// starts the work to the window's next word (a message, a question, or the
// page shown again with the change).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct EditRow {
  std::string label;
  double answerMs = -1;  // the longest wait after one of the user's presses
  std::string outcome;   // what the window said last (or "taken")
  std::string problem;
  double checkMs = -1;  // of the longest wait, the checks of the case
  double ownMs = -1;    // the longest wait less its checks: the window's own share
};

// The case of REACTIONS reactions "REi: Ai = Bi" whose species the
// concentrations and a plot name, written into FOLDER; loaded through the
// File menu and edited by the page's buttons (the program started; the
// message port is the caller's to set again after).
std::vector<EditRow> MeasureEdits(const std::filesystem::path& folder, int reactions);

}  // namespace bench
