// The syntax checks of a reaction text and of a species name, as the
// Reactions Editor applies them before it stores a reaction.
#pragma once
#include <string>
#include <string_view>

namespace solvarion::ui {

// True when TEXT (the part after its first ":", all of it without ":") is
// not a valid reaction: term + term ... = term + ..., a term being an
// optional factor of 2 or more with "*" and a species. REST then holds the
// text from the term that failed on.
bool CHECK_REACTION(std::string_view text, std::string& rest);
// True when the species name (its first 24 characters, cut before position
// K when K > 0) is bad: letters and digits, parenthesised groups, and a
// closing charge in brackets of one sign ("[+]", "[--]") or "[0...]".
bool CHECK_SPECIE(std::string_view name, int k = 0);

}  // namespace solvarion::ui
