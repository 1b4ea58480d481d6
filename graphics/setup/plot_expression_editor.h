// The plot expressions of the Graphics Setup page: the list with Add,
// Insert, Edit and Remove through the PlotExpression Editor dialog, and the
// selected expression shown as a formula.
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Page 143: list 1063 (selection change, double click), Add 1042, Edit 1039,
// Insert 1072, Remove 1070.
void PLOTEXPRESSION_EDITOR(DialogObject& dialog, int id, int kind);
// Dialog 119: the number spin 1216 and "First free no." (3) step through the
// free numbers of the Add under way.
void PLOTEXPRESSION_SPIN(DialogObject& dialog, int id, int kind);

// The number of a plot-expression line or list item ("PE12:..." gives 12);
// 0 when it has none (a disabled line, a colon at position 3 or before).
int PlotExpressionNumber(const std::string& line);
// The stored line of plot expression N: "PE", N, ":", the expression and,
// when COMMENT is not blank, "!" and the comment.
std::string PlotExpressionLine(int n, const std::string& expression, const std::string& comment);

}  // namespace solvarion::ui
