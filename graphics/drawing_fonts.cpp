// Fonts of drawings through the canvas.
#include "graphics/drawing_fonts.h"

#include <algorithm>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

// Turns point sizes into device heights for a canvas and selects the font there. SETFONT serves
// one caller's handle, while the other calls share a single graphics font in GraphicsFontState.
// SETDEFAULTFONT sets its face and base size, SELECTFONT replaces the base size, and
// SELECTRELATIVEFONT works from it. Those three end in SelectGraphicsFont, which also sets the
// line advance of the print job, so a font change during printing changes the line spacing.
GraphicsFontStateRecord GraphicsFontState;

namespace {

// Expects a capital letter; SelectGraphicsFont converts its own before calling.
void ApplyStyle(FontChoice& f, char first) {
  switch (first) {
    case 'N': f.bold = false; f.italic = false; break;
    case 'I': f.bold = false; f.italic = true; break;
    case 'B': f.bold = true; f.italic = false; break;
    default: f.bold = true; f.italic = true; break;
  }
}

void Select(Canvas& dc, const FontChoice& f, int angle) {
  // Degrees to the canvas's tenths: 90 becomes 900.
  dc.setFont(f.face, f.height, f.bold, f.italic, angle * 10);
}

int GraphicsAngle = 0;

void SelectGraphicsFont(Canvas& dc, float size, const std::string& style, int angle) {
  const int dpi = LogPixels(dc);
  GraphicsFontState.Font.reset();  // one graphics font at a time
  FontChoice f;
  f.face = Trim(GraphicsFontState.Face);
  // A point is 1/72 inch: 10 points at 96 dpi give 13 units. The floor of one covers a relative
  // change that takes the size to zero or below.
  f.height = std::max(1, static_cast<int>(size * dpi / 72.0));
  char first = style.empty() ? 'N' : style[0];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  ApplyStyle(f, first);
  GraphicsAngle = angle;
  Select(dc, f, angle);
  GraphicsFontState.Font = f;
  // Dividing by 60 instead of 72 makes the advance 1.2 times the size: 10 points at 96 dpi give 16
  // units.
  const int line = static_cast<int>(size * dpi / 60.0);
  GraphicsFontState.LineHeight[0] = GraphicsFontState.LineHeight[1] = line;
  PrintJobState.LineHeight = PrintJobState.LineStep = line;
}

}  // namespace

void SETFONT(Canvas& dc, std::optional<FontChoice>& handle, int points, const std::string& face,
             const std::string& style) {
  handle.reset();
  FontChoice f;
  f.face = Trim(face);
  f.height = std::max(1, CharacterHeight(points, dc.dpiY()));
  // An empty style falls through to bold italic here, while SelectGraphicsFont takes it as normal.
  ApplyStyle(f, style.empty() ? ' ' : style[0]);
  handle = f;
  Select(dc, f, 0);
}

void SETDEFAULTFONT(Canvas& dc, const std::string& face, const std::string& sizeText) {
  GraphicsFontState.Face = Trim(face).empty() ? std::string("Arial") : Trim(face);
  // Just the first six characters count, and blanks among them are dropped, so "1 2" is read as
  // "12".
  std::string field = sizeText.substr(0, std::min<std::size_t>(6, sizeText.size()));
  std::string compact;
  for (char c : field)
    if (c != ' ') compact += c;
  double size = 0;
  if (compact.empty()) GraphicsFontState.BaseSize = 0;  // a blank field reads as 0
  else if (ReadFortranReal(compact, size)) GraphicsFontState.BaseSize = static_cast<float>(size);
  // Whole points.
  GraphicsFontState.BaseSize = GraphicsFontState.BaseSize > 0 ? static_cast<float>(static_cast<int>(GraphicsFontState.BaseSize)) : 10.0f;
  SELECTFONT(dc, GraphicsFontState.BaseSize, "Normal", 0);
}

void SELECTFONT(Canvas& dc, float size, const std::string& style, int angle) {
  GraphicsFontState.BaseSize = size;
  SelectGraphicsFont(dc, size, style, angle);
}

void SELECTRELATIVEFONT(Canvas& dc, float change, const std::string& style, int angle) {
  // The base size is not changed, so repeated calls do not add up: base 10 with +2 gives 12 each
  // time.
  SelectGraphicsFont(dc, GraphicsFontState.BaseSize + change, style, angle);
}

int GraphicsFontAngle() { return GraphicsAngle; }

}  // namespace solvarion::ui
