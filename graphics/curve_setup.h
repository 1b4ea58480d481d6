// The Curve Setup dialog (183): colour and line type of the eight curves,
// chosen with the colour chooser and its sixteen custom colours; the
// swatches painted from the working copy; the result stored only on OK.
#pragma once
#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Handler of dialog 183: opening and the colour buttons 1520-1527.
void CURVE_SETUP(DialogObject& dialog, int id, int kind);
// Runs the colour chooser for COLOUR (painting swatch SWATCH); true when a
// colour was accepted.
bool GET_COLOR(DialogObject& dialog, int id, int& colour, int swatch);
// Paints the eight swatches from the working colours.
// PAINT_SETUP as the graphics room registers it (Services().PAINT_SETUP).
void PaintCurveSetup(DialogObject& dialog);
// Runs the dialog; on OK the colours, line types and the two options are
// taken over and the graph page is redrawn.
void RunCurveSetup();

// The colour chooser: true with COLOUR set when the user accepted; tests
// replace it.
using ColourChooser = bool (*)(int& colour);
void SetColourChooser(ColourChooser chooser);

}  // namespace solvarion::ui
