// The balance analyzer in the window: the analyzer dialog with its result
// list (179), its help (180), the warning that Go shows before running an
// unbalanced reaction system (178), and their printouts.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "case/balance/reaction_analysis.h"

namespace solvarion::ui {

// The last analysis: BalanceClasses, BalanceNotes, the atom and symbol
// tables and the symbol compositions, kept until the next one.
extern balance::BalanceAnalysis LastBalanceAnalysis;

// The report the analyzer writes, in the current folder (the case folder
// while a case is loaded).
inline constexpr const char* AnalysisLogName = "Analysis.log";

// The warning dialog before a run. STOP comes back true when the user left
// with Exit (or the warning could not be shown): no run then. The dialog
// reads the UNBAL option itself; the second argument is not used.
void BALANCE_HANDLER(bool& stop, bool unbal);
// BALANCE_ANALYSIS as the editors register it (Services().BALANCE_ANALYSIS):
// the analyzer dialog, printed as often as the user asks.
void RunBalanceAnalysis();

// Shows the help dialog once; Print prints it.
void BALANCE_HELP(DialogObject& help);

// The twenty lines of the help.
const std::array<std::string, 20>& BalanceHelpLines();

// The printouts; false when the user cancelled the printer choice ("Nothing
// printed" has been shown then).
bool PrintBalanceList(DialogObject& analyzer);
bool PrintBalanceHelp(DialogObject& help);

}  // namespace solvarion::ui
