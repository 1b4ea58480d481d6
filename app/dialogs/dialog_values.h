// Numbers to field texts and typed texts back to numbers: the one place where
// the user interface converts them. Everything goes through DLGPUTTEXT and
// DLGREADTEXT, so the routines work before a dialog is shown and after it
// closed, and raise no events. They show no messages: false means failure.
#pragma once
#include <string>
#include <string_view>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

bool DLGSETIVALUE(DialogObject& dialog, int id, int value);
bool DLGGETIVALUE(DialogObject& dialog, int id, int& value);
bool DLGSETREAL(DialogObject& dialog, int id, std::string_view format, float value);
bool DLGGETREAL(DialogObject& dialog, int id, float& value);
bool DLGSETREAL8(DialogObject& dialog, int id, std::string_view format, double value);
// DLGSETREAL8 keeping the exponent letter where the format would drop it
// ("1.00000E-100", not "1.00000-100"), as every number of a graph is written.
bool DLGSETREAL8E(DialogObject& dialog, int id, std::string_view format, double value);
// DLGSETREAL8E into a read-out that shows its text whole: where the field
// is too narrow for VALUE written with FORMAT, VALUE in the ES form with as
// many decimals as the field holds (one at least) takes its place.
bool DLGSETREAL8FIT(DialogObject& dialog, int id, std::string_view format, double value);
bool DLGGETREAL8(DialogObject& dialog, int id, double& value);
// Removes the trailing zeros of a fixed-point fraction ("  2.00" -> "  2.").
void FIX_DOT_ZERO(std::string& text);

// A typed number read whole as the run reads the value of a "KEY=" line
// (engine/base/number_text.h: Fortran spellings such as 1.5D-3 and 1.5-3),
// or refused: false for a blank text, a text with more than the number, a
// comma (the run takes none in a setting), no number.
bool ReadFreeReal(std::string_view text, double& value);
bool ReadFreeInt(std::string_view text, int& value);

}  // namespace solvarion::ui
