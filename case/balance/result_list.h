// The lines of the balance analyzer's result list: the reactions grouped by
// class, then what the analysis found out about the non-atomic symbols.
// Columns are separated by TAB characters.
#pragma once
#include <string>
#include <vector>

#include "case/balance/reaction_analysis.h"

namespace solvarion::balance {

// The list entry of a reaction line: number, TAB, left side, TAB, "=   ",
// right side, TAB (cut at 100 characters); empty when the line has none
// (a disabled line, a line without ";").
std::string ReactionEntry(const std::string& line);

// The result list of ANALYSIS over LINES, each line without trailing blanks.
std::vector<std::string> BalanceResultLines(const std::vector<std::string>& lines, const BalanceAnalysis& analysis);

// The only line of the list when there are no reactions.
inline constexpr const char* EmptyReactionList = "The reactions list is empty";

}  // namespace solvarion::balance
