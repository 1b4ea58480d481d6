// Layout and drawing of an analysed expression: text levels and sizes of the
// items, and the recursive drawing of built-up fractions, raised exponents,
// radicals, function calls and species formulas on a canvas; plus the trace
// file of every stage in debug mode.
#pragma once
#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "graphics/canvas.h"
#include "graphics/text_placement.h"
#include "graphics/formula/expression_items.h"

namespace solvarion::ui {

// The six text levels -1..4 (big parentheses, normal, normal, smaller,
// smallest, measuring only): character heights and the heights used.
struct FormulaFontsRecord {
  std::string Face = "Arial";
  int Points = 12;
  std::array<int, 6> CharacterHeight{};  // device units, index level + 1
  int operator[](int level) const { return CharacterHeight[static_cast<std::size_t>(level + 1)]; }
};
extern FormulaFontsRecord FormulaFonts;
struct LevelHeightsRecord {
  std::array<int, 6> h{};
  int operator()(int level) const { return h[static_cast<std::size_t>(std::clamp(level, -1, 4) + 1)]; }
};
extern LevelHeightsRecord LevelHeights;

struct FormulaDrawStateRecord {
  Canvas* DrawDC = nullptr;       // the canvas drawn on
  bool TraceOn = false;           // trace lines of the drawing pass being written
  int TopY = 0;                   // smallest y drawn at in the current pass
  int BottomY = 0;                // lowest bottom drawn at in the current pass
  int OriginY = 0;                // the y the last completed pass started from
  int OriginX = 0;                // and its x
  int LeftX = 0, RightX = 0;      // leftmost and rightmost x drawn at (a root's hook left of the start)
  std::string RootText;           // analysed text of the last expression (100)
  int FormulaWidth = 0;           // width of the last completed drawing
  std::string LastExpressionText; // text of the last expression shown (1000)
  std::ofstream Trace;            // "Solvarion.exp" while open
};
extern FormulaDrawStateRecord FormulaDrawState;

// Makes the level fonts of FACE at POINTS on DC (device pixels per inch from
// the canvas) and measures their heights.
void MakeFormulaFonts(Canvas& dc, const std::string& face, int points);
// Selects the font of LEVEL (-1..4) on DC.
void SelectFormulaFont(Canvas& dc, int level);

// Levels, bar offsets and sizes of every item the analysed TEXT reaches.
void POSITIONEXPRESSION(const std::string& text);
// Size of TEXT at LEVEL: an item's dims for a reference, the measured text otherwise.
ItemDims DIM_ITEM(const std::string& text, int level);
// Draws TEXT with its top line at Y from X on DrawDC; XEND: where the next piece may start.
void DRAWITEM(const std::string& text, int x, int y, int& xend, int level);

// The trace file of one expression (debug mode): opened before the analysis,
// one table after each stage, the drawing calls of the final pass, closed.
void OpenFormulaTrace(const std::string& expression);
enum class TraceStage { Analysis, Parentheses, Layout };
void TraceFormulaItems(TraceStage stage, const std::string& text);
void CloseFormulaTrace();

}  // namespace solvarion::ui
