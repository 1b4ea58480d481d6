// The Reactions Librarian (REACTIONS_LIBRARIAN): copies the chosen library
// reactions into the case, free numbers kept, numbers in use renumbered.
#include "app/window/shell.h"
#include "editors/editor_frame.h"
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
  const std::vector<LibraryItem> items = ChosenLibraryItems(spec, all);
  // A reaction the case (or an item taken before) already has is not taken
  // again, under its own number or a new one: the run takes no reaction twice.
  ReactionRepeats repeats;
  LibraryRefusals refused;
  EditCaseList(
      CaseList::Reactions,
      [&](CaseListEditor& list) {
        for (const LibraryItem& item : items) {
          const std::size_t colon = item.text.find(':');
          if (colon == std::string::npos) continue;
          const int n = LibraryNumber(item.text);
          if (n <= 0) continue;
          const std::string text = item.text.substr(colon + 1);
          if (const std::string repeated = repeats.repeated(item.text); !repeated.empty()) {
            refused.note(RepeatText(item.text, repeated));
            continue;
          }
          if (!refused.fits("Re" + std::to_string(MaxReactionNumber) + ":" + SqueezedReaction(text))) continue;
          const int stored = INSERT_REACTION(list, item.marked ? -n : n, text);
          if (stored > 0) repeats.add(list.line(stored), stored);
          if (!item.marked && stored > 0) ++RunParameters.ReactionLineCount;
        }
      },
      /*markAlways=*/true);
  HideLibrarian(spec);
  refused.tell();
}

}  // namespace

void REACTIONS_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  LibrarianEvent(dialog, id, kind, ReactionsLibrarianSpec(), Accept, [] { WARN("Reactions_Librarian - Not yet programmed"); });
}

}  // namespace solvarion::ui
