// State of the tabular-data dialogs that the page, the builder, the
// librarian, the type change and the table graph share.
#pragma once
#include <string>

namespace solvarion::ui {

// The selector's text at the last selection change (30 characters), or the
// type chosen in the type dialog.
extern std::string SelectedTableText;
// The table file of the last import or export (or the clipboard file).
extern std::string TableFileName;
// The standard or case file the last extraction read.
extern std::string TableLibraryFileName;
// The x axis of the table graph is logarithmic (check box 1463).
extern bool TableXLogAxis;
// Number of the table whose rows the table graph holds (0 = none): set back
// to 0 makes the next drawing read the table again.
extern int DrawnTable;

// While the table builder (173) or the table extraction librarian (172) is
// shown (their LibrarianOpen flags) the Tabular Data page refuses its own
// actions. Brings the open table dialogs to the front; true when one is open (or a
// run is active), so that the caller must not act.
bool TableDialogsRefuse();

}  // namespace solvarion::ui
