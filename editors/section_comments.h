// The free texts of a case: the identification lines (IDENTIFICATION_EDITOR,
// IDENTIFICATION_INIT) and the comment lines of each section
// (BLOCK_COMMENT_EDITOR, opened by the Comment button of the pages).
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// The Comment button of PAGE: edits the comments of the page's section.
void COMMENT_BUTTON(DialogObject& page);

// A multi-line text (lines separated by CR LF) split into the lines the
// case keeps: one line for each line of the text, each as the user left it
// (its blanks, the blank lines), a line beginning with "$" blanked with
// the warning "... is not allowed in the WHAT - the line is blanked out".
// False, with a message, when a line is longer than a case line may be.
bool SplitEditedText(const std::string& text, const std::string& what, std::vector<std::string>& lines);

}  // namespace solvarion::ui
