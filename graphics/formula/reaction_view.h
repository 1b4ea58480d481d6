// The reaction equation view of the Reaction System page: each reaction of
// the list typeset as a chemical equation (counts lowered, charges raised, an
// arrow for "="), one per row below the list, with its number at the left.
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "graphics/canvas.h"

namespace solvarion::ui {

// The fonts of the view, made from the formula font setting: the reaction
// font (S points, bold), small bold and small italic (3S/4 points).
enum class ReactionFont { Reaction, SmallBold, SmallItalic };
struct ReactionFontsRecord {
  std::string Face = "Arial";
  int Points = 12;  // S
  int Dpi = 96;
};
extern ReactionFontsRecord ReactionFonts;
void MakeReactionFonts(Canvas& dc, const std::string& face, int points);
void SelectReactionFont(Canvas& dc, ReactionFont font);

// Width of the selected reaction's equation as last drawn (0: disabled).
extern int ReactionFormulaWidth;
// Rows that fit into the area: (client height - 10) / (2 S).
extern int ReactionRows;

// Draws the reaction TEXT (the part after the label, up to its ";") with its
// top line at Y from X in the reaction font; X returns where the drawing ended.
void PLOTFORMULA(Canvas& dc, int& x, int& y, const std::string& text);

// Draws the rows of the reaction list from the first reaction FIRST (1-based
// among the non-blank lines) on DC, an area WIDTH by HEIGHT.
void DrawReactionRows(Canvas& dc, int first, int height);

// The view on page 105: DRAWREACTIONS prepares it (fonts, scroll bar 1018)
// and draws, PLOTREACTIONS draws from the scroll position (scroll callback).
// DRAWREACTIONS as the graphics room registers it (Services().DRAWREACTIONS).
void DrawReactions(DialogObject& dialog, int id, int count);
void PLOTREACTIONS(DialogObject& dialog, int id, int kind);

// The formula font setting: size S in points (12 when unreadable) and face.
int FormulaFontPoints();
std::string FormulaFontFace();

}  // namespace solvarion::ui
