// Rate constants tabulated against temperature: a reaction whose parameter
// part says ";A=table" takes its rate constant from the spline through the
// rows of its "TABLE TEMP RE<n>" table in the table block.
#pragma once

namespace solvarion {

// Finds the table of reaction number NR in TableLines, checks its rows and
// fits the spline into RateLaws(K). Failures fill ErrorText (and ErrorLine
// where a table line is at fault) and return; success leaves ErrorText
// unchanged.
void RATETAB(int NR, int K);

// Checks that every "TABLE TEMP RE<n>" header of TableLines names one of the
// NR reactions of ReactionNumbers: "TABLE ERROR: UNDEFINED REACTION ID IN
// TABLE TEMP HEADER" (or the bad-id message) with the header in ErrorLine.
void CHECK_TABLE_REACTIONS(int NR);

}  // namespace solvarion
