// The lines a refusal names: a line's text as the run compares it, and the
// lines of a case file found by the texts refusals name them by. Used by
// the reader that takes refused lines out of its copies, by the comparison
// of refusals before and after a change, by the rounds of many items, and
// by the editors that mark a refused line (RefusalNames, RefusedLineNumber).
#pragma once
#include <string>
#include <string_view>

namespace solvarion::casecheck {

// A line's text as the run compares it: blanks out, capitals, no leading
// "!", no trailing comment.
std::string Squeezed(std::string_view line);

}  // namespace solvarion::casecheck
