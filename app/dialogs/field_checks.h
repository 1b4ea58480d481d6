// Checks of a numeric field while the user types it: unfinished numbers pass
// ("1e-" on the way to "1e-5"); a refused text is warned about at once and
// cut, put back or refreshed from the case document.
#pragma once
#include <string>
#include <string_view>

#include "app/dialogs/dialog_layer.h"
#include "case/case_document.h"

namespace solvarion::ui {

// The second line of a refusal that names the text refused (a line break,
// the text in quotes); blank for a blank text.
std::string NamedText(std::string_view text);

// Refuses a leading minus, else CHECK_VALUE.
void CHECK_VALUE_P(DialogObject& dialog, int id, bool strict, bool& ok);
// The general rules and the rule of the (dialog, control) pair.
void CHECK_VALUE(DialogObject& dialog, int id, bool strict, bool& ok);
// The real-number rule; TEXT receives the field's text.
void CHECK_REAL(DialogObject& dialog, int id, std::string& text, bool refresh);

// State the rules read (owned by the case document and the editors).
// The first/maximum step rows of the Integration Parameters page.
using ::solvarion::FirstStepAuto;  // the case document's flags
using ::solvarion::MaxStepInfinite;
// The value of the symbolic constant the Symbolic Constants Editor opened.
extern double EditedSymbolValue;

}  // namespace solvarion::ui
