// Font services: fonts for a drawing (screen, printer, picture), the one
// graphics font of a drawing with its relative sizes and angles, the window
// fonts of the main window and its pages, and the Page Setup dialog's lists.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QFont>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// A font of a drawing as chosen for one canvas: face, character height in
// the canvas's device units, weight and slant.
struct FontChoice {
  std::string face;
  int height = 0;
  bool bold = false;
  bool italic = false;
};

// Window, title, report and the three formula fonts.
struct FontHandlesRecord {
  QFont WindowFont;
  QFont TitleFont;
  std::optional<QFont> ReportFont;
  std::optional<FontChoice> FormulaFonts[3];  // reactions, expressions, indices
};
extern FontHandlesRecord FontHandles;


// Up to 100 TrueType family names, filled when the Page Setup dialog opens.
extern std::vector<std::string> FontFamilyList;

// The fonts of drawings (SETFONT, SELECTFONT, the graphics font) are chosen
// through the canvas: graphics/drawing_fonts.h.
// Character height in pixels of S points on a device of DPI pixels per inch.
int CharacterHeight(int points, int dpi);

// The program's default font drawn in the window family (WindowFamily,
// app/window/metric_fonts.h): the controls without a window font of their
// own look and measure alike on every machine.
void UseWindowFamily();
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
