// Small text helpers of the case reader and writer (internal).
#pragma once
#include <string>
#include <string_view>

#include "engine/base/common.h"

namespace solvarion::casetext {

// TEXT without its leading blanks.
std::string LeftAdjust(std::string_view text);
// TEXT without trailing blanks.
std::string Trimmed(std::string_view text);
bool IsBlank(std::string_view text);
// TEXT without the blanks and tabs that lead and trail it: a line as the
// simulation's reader classifies it (a tab is a blank there).
std::string Shown(std::string_view text);
// The position in TEXT after its first N characters that are neither blank
// nor tab (the end of a keyword the simulation reads squeezed).
std::size_t AfterShown(std::string_view text, std::size_t n);
// A disabled reaction: "!RE<n>:" (letter case and blanks in the number
// free) and the reaction. In the reactions' section it is a line of the
// reaction list wherever it stands, never one of the section's comments:
// a reaction disabled in the window reads back as it was written.
bool IsDisabledReaction(std::string_view text);
// A disabled plot expression: a line that begins "!PE" (any letter case).
// It is a line of a plot-expression group wherever it stands, never the
// comment of the item before it.
bool IsDisabledPlotExpression(std::string_view text);
// TEXT in capitals (CAPS rules).
std::string Upper(std::string_view text);
// The first N characters (all when shorter).
std::string Left(std::string_view text, std::size_t n);
// Characters FROM..TO, 1-based and inclusive, clipped to the text.
std::string Sub(std::string_view text, int from, int to);
// 1-based position of the first occurrence of WHAT, 0 when none.
int Index(std::string_view text, std::string_view what);
// The line number as written in messages: right-adjusted in six characters.
std::string LineNumber6(int n);
// A free-format (list-directed) read of one value: the value ends at the
// first blank, comma or slash; false when nothing readable is there.
bool ListReal(std::string_view text, double& value);
bool ListInt(std::string_view text, int& value);
// The real format of the case file, left-adjusted: "(ES23.16) ".
std::string RealText(double value);
// One error line to the log, counted.
void LogError(std::string_view text);
// The line under an error line that puts "^" under its character AT
// (0-based), in pieces of at most 99 characters.
void LogCaret(std::size_t at);

}  // namespace solvarion::casetext
