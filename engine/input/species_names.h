// Parsers for names: SPECNAME finds where a species / parameter / constant
// name ends and checks its form; SPECLIST splits a keyword's parenthesised
// list of names. Used by the engine's readers, the user interface's case
// reader and the editors; they touch only their arguments and, for
// SPECLIST, the error texts.
#pragma once
#include <string>
#include <string_view>

#include "engine/base/arrays.h"

namespace solvarion {

// Maximum length of a name.
constexpr int SpeciesNameLength = 24;

// Looks at TEXT from its first character. STOPS: characters that end a name
// outside square brackets ("+=;" reaction lines, "=" parameters and
// constants, " " exchange species). On success IERR = 0 and N = the name's
// length; on failure IERR = 1 and N = the position of the offending
// character (25 when too long; the length for a reserved name).
void SPECNAME(std::string_view text, std::string_view stops, int& n, int& ierr);
// True when SPECNAME refuses TEXT only for the length of a name that is a
// name in every other way (the 25th character of one is where it stops).
bool NameTooLong(std::string_view text, std::string_view stops);

// Splits the list of the squeezed line TEXT ("KEY(a,b,...)") into LIST and
// POS, which the caller created with as many entries as it counted (number
// of "," + 1). Never stores beyond the entries LIST / POS have: a list with
// more items than entries is refused like a syntax error. On a syntax error
// or a repeated item: ErrorText "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:",
// ErrorLine = TEXT; items stored before remain.
void SPECLIST(std::string_view text, Array1<std::string>& list, Array1<int>& pos);
// Same, for callers that have no use for the positions.
void SPECLIST(std::string_view text, Array1<std::string>& list);

// A charge is written as signs only ("Fe[++]", "SO4[--]"). For TEXT holding
// a charge group with a digit ("Fe[2+]"): an "&"-led message line that says
// what to write instead ("&WRITE [++] FOR [2+]: ..."); blank otherwise.
std::string ChargeDigitHint(std::string_view text);

}  // namespace solvarion
