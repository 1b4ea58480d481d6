// The settings file "Solvarion.ini": the user's preferences kept from one run
// of the program to the next. Read once at start-up, written at exit and
// after every successful case load. Also the recent list of the File menu.
#pragma once
#include <QRect>

#include <array>
#include <string>
#include <vector>

namespace solvarion::ui {

struct FontSetting {
  std::string Size;  // size text, e.g. "10"
  std::string Face;  // face name
};

// Formula, graphics and report font, in this order.
enum FontRole : int { FormulaFont = 0, GraphicsFont = 1, ReportFont = 2 };

struct SettingsRecord {
  std::array<std::string, 9> RecentCases{};  // 1..8 used, most recent first
  std::string StartFile;
  std::array<FontSetting, 3> Fonts{};
  int WindowFontSize = 8;                    // 8, 10 or 12
  // Bottom, top, right, left (cm).
  std::array<double, 4> PageMargins{2.0, 2.0, 2.0, 2.0};
  // Exchange Equations, Reaction System, Refreshable Parameters, Graphics Setup.
  std::array<int, 4> FormulaPaneSizes{200, 200, 200, 100};
  std::array<int, 9> CurveColours{};         // 0..8, 0x00BBGGRR values
  std::array<int, 9> CurveLineTypes{};       // 1..8 used
  int EditorChoice = 0;
  std::string OwnEditorPath;
  bool ShowButtonTips = true;
  bool DebugMode = false;
  // Main window placement: left, right, top, bottom, flags, show state.
  std::array<int, 6> Window{0, 680, 0, 380, 0, 1};
  bool WindowRead = false;
};

enum MarginIndex : int { BottomMargin = 0, TopMargin = 1, RightMargin = 2, LeftMargin = 3 };
enum PaneIndex : int { ExchangePane = 0, ReactionsPane = 1, RefreshablesPane = 2, GraphicSetupPane = 3 };

extern SettingsRecord Settings;

// Colour value of red, green, blue (the 0x00BBGGRR form the file keeps).
constexpr int RGBValue(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The defaults of every setting (fonts, margins, panes, curves, editor, tips).
void SetSettingDefaults(SettingsRecord& s);

// Reads the settings file PATH into S. Unknown keys are reported through
// WARN "Wrong ini-parameter: " with the line and reading goes on. Returns
// false when no line was read (missing or empty file).
bool ReadSettingsFile(const std::string& path, SettingsRecord& s);
// The lines of the settings file that holds S.
std::vector<std::string> SettingsFileLines(const SettingsRecord& s);
// Writes S to PATH, replacing the old file only once the new one is
// complete. The recent list is brought up to date by the caller. False when
// the file could not be written (the old one is then kept): silently when
// it could not be made at all, else after "Unable to save the setup" with
// PATH and the reason on lines of their own.
bool WriteSettingsFile(const std::string& path, const SettingsRecord& s);

// An entry of the recent list as a path: up to its first NUL character, trimmed.
std::string RecentEntry(std::string text);
// The recent list cleaned and with NAME on top (blank or "Untitled": only
// cleaned). Entries 1..8 of LIST are used.
void PutOnTop(std::array<std::string, 9>& list, const std::string& name);
// SORT_PROJ (services.h): the present case or job on top of the recent list
// and the File menu's recent entries rewritten. The commands call it for a
// file the user opened or saved, never for a run copy or a job's step case.
// The recent list cleaned and shown in the File menu, nothing put on top:
// an item whose entry is blank is hidden.
void ShowRecentList();

// Writes the settings file of the program (the channel argument is kept for
// the callers' sake; the file is ModulePaths.SettingsFile).
void SOLVARIONINISAVE(int channel = 2);

// The main window's placement into S, and S's placement onto the window
// ("Window=" read: maximised with its normal rectangle, or moved and sized to
// at least 680 by 380 pixels).
void TakeWindowPlacement(SettingsRecord& s);
void ApplyWindowPlacement(const SettingsRecord& s);
// WANTED moved and, where it is larger, cut to lie within AVAILABLE (the
// screen's room without its panels); WANTED itself when AVAILABLE is empty.
QRect FittedPlacement(const QRect& wanted, const QRect& available);

// The largest font size taken (points) for the report, graphics and formula
// fonts: the top of the standard sizes font choosers offer, three times the
// largest of the Page Setup lists. One line of it is about 100 pixels high on
// a 96-dpi screen, a quarter of the window's smallest height; much larger
// sizes leave no line whole on a page or pane, and sizes in the thousands
// draw empty boxes.
inline constexpr int LargestFontSize = 72;
// True when TEXT is an acceptable font size: an integer from 1 to LargestFontSize.
bool FontSizeAcceptable(const std::string& text);
// True for the window font sizes the Options menu offers (8, 10, 12): the
// pages' layout is made for them; others put controls off the window.
bool WindowFontSizeAcceptable(int size);

}  // namespace solvarion::ui
