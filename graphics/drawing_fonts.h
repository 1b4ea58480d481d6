// Fonts of drawings, chosen through the canvas: a font by points for one
// canvas (SETFONT), and the one graphics font of a drawing with its relative
// sizes and angles (SETDEFAULTFONT, SELECTFONT, SELECTRELATIVEFONT). Heights
// follow the canvas's own resolution, so the screen, the printer and the
// metafile get the same sizes in points.
#pragma once
#include <optional>
#include <string>

#include "app/window/fonts.h"
#include "graphics/canvas.h"

namespace solvarion::ui {

struct GraphicsFontStateRecord {
  std::string Face = "Arial";
  float BaseSize = 10.0f;
  std::optional<FontChoice> Font;  // selected last
  int LineHeight[2] = {0, 0};      // the printing pipeline's line advance
};
extern GraphicsFontStateRecord GraphicsFontState;

// Style from its first character: N normal, I italic, B bold, else bold italic.
// The font of POINTS for the canvas, kept in HANDLE and selected.
void SETFONT(Canvas& dc, std::optional<FontChoice>& handle, int points, const std::string& face,
             const std::string& style);
// The graphics font's face (blank: Arial) and base size (a size field of the
// settings, whole points: blank or zero gives 10, unreadable keeps the size
// before), selected upright.
void SETDEFAULTFONT(Canvas& dc, const std::string& face, const std::string& sizeText);
// The graphics font at SIZE points (which becomes the base size) or at the
// base size plus CHANGE, in STYLE (first letter, any case), its text drawn at
// ANGLE degrees counter-clockwise. Sets the line heights of the graphics
// font and of the print job (PrintJobState.LineHeight and LineStep).
void SELECTFONT(Canvas& dc, float size, const std::string& style, int angle);
void SELECTRELATIVEFONT(Canvas& dc, float change, const std::string& style, int angle);
// Angle (degrees) of the graphics font selected last.
int GraphicsFontAngle();

}  // namespace solvarion::ui
