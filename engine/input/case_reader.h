// The engine's reader of a case file: pre-scan of the list counts, the title
// pass over the block titles, the block readers in their fixed order, the
// reaction block, and the derivations at the end of the read.
#pragma once
#include <array>
#include <string_view>

namespace solvarion {

// The 13 block titles in reading order.
inline constexpr std::array<std::string_view, 13> BlockNames = {
    "$IDENTIF", "$SYMBOLI", "$TABULAR", "$REFRESH", "$CHEMICA", "$CONCENT", "$INTEGRA",
    "$OUTPUTC", "$IRRADIA", "$EXCHANG", "$ISOTOPE", "$MISCELL", "$GRAPHIC"};

// Reads and translates the case on the INPUT channel (open, unread).
// Outcome in ErrorText / ErrorLine / ErrorColumn.
void CHEMINP();
// Counts the lines of every list kind into RunParameters; rewinds INPUT.
// Its pass also makes the title pass's judgement, counts the isotope
// block's lines and finds the "$" lines for the other readers, which take
// them for this opening of the file instead of passes of their own.
void PRESCANC();
// The title pass: every title known and given once, nothing but comments
// before the first one, "$ENDDATA" present; its refusal in ErrorText.
void CheckTitles();
// Reader of $CHEMICA: stores the reaction lines, translates them and runs
// the charge and balance tests. Lowers ReactionLineCount to the lines stored.
void DATACHEM();

}  // namespace solvarion
