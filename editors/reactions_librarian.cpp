// The Reactions Librarian (REACTIONS_LIBRARIAN): copies the chosen library
// reactions into the case, free numbers kept, numbers in use renumbered.
#include "app/window/shell.h"
#include "case/case_check.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/reaction_list.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

// The number of a library item (after its two letters, before ":").
int LibraryNumber(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return 0;
  int ierr = 0;
  const double v = DECIMAL(COMPRESS(text.substr(2, colon - 2)), SIGN_ANY, ierr);
  return ierr == 0 && v >= 1 && v <= MaxReactionNumber ? static_cast<int>(v) : 0;
}

void Accept(bool all) {
  const LibrarianSpec& spec = ReactionsLibrarianSpec();
  LibraryRefusals refused;
  // The items with a number and a line that fits; each as the case line it
  // adds, by which the run's refusal names it.
  std::vector<LibraryItem> items;
  std::vector<std::string> lines;
  for (const LibraryItem& item : ChosenLibraryItems(spec, all)) {
    const std::size_t colon = item.text.find(':');
    if (colon == std::string::npos || LibraryNumber(item.text) <= 0) continue;
    const std::string line = "Re" + std::to_string(LibraryNumber(item.text)) + ":" + SqueezedReaction(item.text.substr(colon + 1));
    // A value with a blank inside is refused, not squeezed into another number.
    if (!refused.takes(LineVerdict{LineValuesRefusal(item.text)}, item.text)) continue;
    if (!refused.fits("Re" + std::to_string(MaxReactionNumber) + ":" + SqueezedReaction(item.text.substr(colon + 1)))) continue;
    items.push_back(item);
    lines.push_back(line);
  }
  int added = 0;
  const auto insert = [&](const std::vector<int>& taken) {
    added = 0;
    EditCaseList(
        CaseList::Reactions,
        [&](CaseListEditor& list) {
          for (int i : taken) {
            const LibraryItem& item = items[static_cast<std::size_t>(i)];
            const int n = LibraryNumber(item.text);
            // A number an item taken before this one holds is in use as
            // well: the second item of one number is renumbered, not lost.
            const bool inUse = item.marked || (n <= list.count() && !Trim(list.line(n)).empty());
            const int stored = INSERT_REACTION(list, inUse ? -n : n, item.text.substr(item.text.find(':') + 1));
            if (!item.marked && stored > 0) ++added;
          }
        },
        /*markAlways=*/true);
  };
  // The run judges the items together with the case: a refused item is named
  // and left out, the others are taken.
  std::vector<int> taken;
  for (const CaseRefusal& r : CheckItemsChange(lines, insert, taken)) refused.note(r.text());
  insert(taken);  // with nothing taken the case is marked changed all the same
  RunParameters.ReactionLineCount += added;
  HideLibrarian(spec);
  refused.tell(taken.empty() ? "Not taken." : "The other lines are taken.");
}

}  // namespace

void REACTIONS_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  LibrarianEvent(dialog, id, kind, ReactionsLibrarianSpec(), Accept, [] { WARN("Reactions_Librarian - Not yet programmed"); });
}

}  // namespace solvarion::ui
