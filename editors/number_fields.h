// Numbers typed into the editors' fields: read at OK exactly as the run
// reads them, and let through while they are still being typed.
#pragma once
#include <string>
#include <string_view>

#include "app/dialogs/field_checks.h"  // NamedText
#include "engine/base/text_routines.h"

namespace solvarion::ui {

// TEXT read whole as one number (ReadNumberText: a blank inside, as in
// "1.5 2" or "55.56 E-3", refused) and by the run's number reader (DECIMAL:
// E, D or a bare sign as exponent, "1.5-3" = 1.5E-3; a comma, a trailing
// word or a value beyond the 64-bit range refused), with the sign MODE of
// DECIMAL.
// A blank text reads as 0. False when the run would refuse the text.
bool RunReadsNumber(std::string_view text, double& value, int mode = SIGN_ANY);
bool RunReadsNumber(std::string_view text, int mode = SIGN_ANY);
// True while TEXT may still become a number as typing goes on: blank, a
// number, or a number once a digit follows ("-", ".", "4.17E", "4.17E-",
// "1.5-"). Such a text passes silently; OK reads it whole.
bool NumberUnderWay(std::string_view text);
// The refusal of a VALUE written with a blank inside ("1.5 2", "55.56
// E-3"), which the run would read squeezed as another number (1.52,
// 55.56E-3): "You must enter a proper (real) value" naming it; blank when
// the value is one word.
std::string SplitValueRefusal(std::string_view value);
// The same for the values of a LINE taken from a library: the value after
// the first "=" of an assignment ("CON(A) = 1.5 2"), or each value of a
// reaction's rate part ("A=1.5 2, Q=1E6"); the comment is not looked at.
std::string LineValuesRefusal(std::string_view line);

}  // namespace solvarion::ui
