// Font services: fonts for a drawing (screen, printer, picture), the one
// graphics font of a drawing with its relative sizes and angles, the window
// fonts of the main window and its pages, and the Page Setup dialog's lists.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QFont>

#include "app/shell/dialog_layer.h"

class QPainter;

namespace solvarion::ui {

// Window, title, report and the three formula fonts.
struct FontHandlesRecord {
  QFont WindowFont;
  QFont TitleFont;
  std::optional<QFont> ReportFont;
  std::optional<QFont> FormulaFonts[3];  // reactions, expressions, indices
};
extern FontHandlesRecord FontHandles;

struct GraphicsFontStateRecord {
  std::string Face = "Arial";
  float BaseSize = 10.0f;
  std::optional<QFont> Font;   // selected last
  int LineHeight[2] = {0, 0};  // the printing pipeline's line advance
};
extern GraphicsFontStateRecord GraphicsFontState;

// Up to 100 TrueType family names, filled when the Page Setup dialog opens.
extern std::vector<std::string> FontFamilyList;

// Style from its first character: N normal, I italic, B bold, else bold italic.
void SETFONT(QPainter& dc, std::optional<QFont>& handle, int points,
             const std::string& face, const std::string& style);
void SETDEFAULTFONT(QPainter& dc, const std::string& face, const std::string& sizeText);
void SELECTFONT(QPainter& dc, float size, const std::string& style, int angle);
void SELECTRELATIVEFONT(QPainter& dc, float change, const std::string& style, int angle);
// Angle (degrees) of the graphics font selected last; the caller rotates.
int GraphicsFontAngle();
// Character height in pixels of S points on a device of DPI pixels per inch.
int CharacterHeight(int points, int dpi);

// Creates the window and title fonts for WindowFontSize (title bold or not).
void CreateWindowFonts(int windowFontSize, bool boldTitle);
void SETWINDOWFONTS();
// Dialog-level handler of the Page Setup dialog: fills it on dlg_opened.
void SETUPFONTS(DialogObject& dialog, int id, int kind);
// The installed family that draws FACE (the report font's stand-in is a
// fixed-pitch one); FACE itself when it is installed.
std::string InstalledFamily(const std::string& face, bool fixedPitch);
// Adds one family name (TrueType only) to FontFamilyList.
int _ENUMFAMILIESPROC(const std::string& face, bool trueType);

}  // namespace solvarion::ui
