// Formula views: the expression formula areas of the Exchange Equations,
// Refreshable Parameters and Graphics Setup pages with their scroll bar, and
// Save Formula, which writes the formula shown on any of the four formula
// pages into an enhanced metafile.
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "graphics/canvas.h"

namespace solvarion::ui {

// Analysis and layout of TEXT on DC with the formula font FACE at POINTS:
// fonts made, comment cut, charge signs and species protected, items made,
// inline fractions, species restored, parentheses dropped, items laid out.
// Returns the analysed text (the root reference or the plain text).
std::string PrepareExpression(Canvas& dc, const std::string& text, const std::string& face, int points);
// One drawing pass of the prepared ROOT at (X, Y) on DC; returns the width.
int DrawExpressionPass(Canvas& dc, const std::string& root, int x, int y);

// Typesets TEXT into the area ID (1016) of the page DLG; blank TEXT clears it.
// DRAWEXPRESSION as the graphics room registers it (Services().DRAWEXPRESSION).
void DrawExpression(DialogObject& dialog, int id, const std::string& text, int, int);
// Scroll bar 1211: the last expression again at the new position.
void SCROLL_EXPRESSION(DialogObject& dialog, int id, int kind);
// "Save Formula" (1074) of pages 105, 138, 142 and 143.
void SAVEFORMULA(DialogObject& dialog, int id, int kind);

}  // namespace solvarion::ui
