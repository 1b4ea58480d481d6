// The numbering of the reaction list: numbers of lines, free numbers, page
// positions, and the two routines that store reactions (Qt-free).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "case/case_document.h"
#include "case/case_edit.h"

namespace solvarion::ui {

// The number of a reaction line ("Re<n>:..." or "!Re<n>:..."), 0 when the
// line carries none.
int ReactionNumberOf(std::string_view line);
// The free numbers (blank lines of ReactionList) in ascending order.
std::vector<int> FreeReactionSlots();
// The K-th free number, counting the numbers beyond the list as free.
int KthFreeReaction(int k);
// The reaction number shown at page-list position K (the K-th non-blank
// line), 0 when there is none; and the position of reaction N.
int ReactionAtPosition(int k);
// The reactions at the list positions POSITIONS (ascending), found in one
// walk down the list (0 where a position holds none).
std::vector<int> ReactionsAtPositions(const std::vector<int>& positions);
int PositionOfReaction(int n);

// A reaction text (what follows "Re<n>:") in the one form the editors
// store and read: every blank squeezed out before its comment, as the run
// reads it ("C + B = E; A = 1" becomes "C+B=E;A=1"); the comment kept in its
// bytes, after one blank where blanks stood before it.
std::string SqueezedReaction(std::string_view text);

// Grows the reaction list to N lines (never shrinks).
void REALLOCATE_RE_LIST(CaseListEditor& list, int n);
// Stores "Re" + n + ":" + TEXT: under NUM when NUM > 0, else under the
// lowest free number (or a new one at the end). Returns the number used.
int INSERT_REACTION(CaseListEditor& list, int num, std::string_view text);

}  // namespace solvarion::ui
