// The name sets of the Output Control and Miscellaneous pages (derivatives,
// printed species and parameters, maxima): the "List of species" pick dialog
// and the additions that keep each name once and the written set within one
// case line.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "case/case_edit.h"

namespace solvarion::ui {

// Runs the pick dialog with CAPTION over OFFERED; the chosen items in list
// order, nothing when it was not left with OK.
std::optional<std::vector<std::string>> PickNames(const std::string& caption, const std::vector<std::string>& offered);

// Appends NAMES to the set in L (a count of -1 or 0 first counts as no
// entry), each name once. KEYWORD is the set's case-file word ("MAXCON(");
// MARK a leading character the file does not write ('<' of parameters).
// When the written set would not fit into one case line nothing is added:
// false after the warning.
bool AddNames(CaseListEditor& l, const std::vector<std::string>& names, const std::string& keyword, char mark = 0);

// The species of the case as it stands (all of them), in their order.
std::vector<std::string> AllSpecies();

}  // namespace solvarion::ui
