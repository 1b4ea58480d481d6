// Text placement and the relative graphics font on the canvas.
#include "graphics/text_placement.h"

#include <cctype>
#include <string>

#include "engine/base/common.h"

namespace solvarion::ui {

// Measures texts without their trailing blanks, draws them relative to a given point and hands the
// moved position back through the reference arguments.
PrintJobStateRecord PrintJobState;

namespace {

// For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string Visible(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

}  // namespace

// Adding 0.5 rounds to nearest: 37.8 per cm gives 96.012, so 96.
int LogPixels(const Canvas& dc) { return static_cast<int>(dc.unitsPerCm() * 2.54 + 0.5); }

void PRINT_C(Canvas& dc, int& x, int& y, const std::string& text) {
  const std::string t = Visible(text);
  const CanvasPoint e = dc.textExtent(t);
  x -= e.x / 2;
  y -= e.y / 2;
  if (!t.empty()) dc.text(x, y, t);
}

void PRINT_CV(Canvas& dc, int& x, int& y, const std::string& text) {
  const std::string t = Visible(text);
  const CanvasPoint e = dc.textExtent(t);
  // Width and height swap axes: an extent of 40 by 10 at (100, 100) starts at (95, 120).
  x -= e.y / 2;
  y += e.x / 2;
  if (!t.empty()) dc.text(x, y, t);
}

void PRINT_L(Canvas& dc, int& x, int y, const std::string& text) {
  const std::string t = Visible(text);
  if (t.empty()) return;
  dc.text(x, y, t);
  x += dc.textExtent(t).x;
}

void PRINT_R(Canvas& dc, int& x, int y, const std::string& text) {
  const std::string t = Visible(text);
  // Moved before drawing, since the text must end at the X passed in.
  x -= dc.textExtent(t).x;
  if (!t.empty()) dc.text(x, y, t);
}

}  // namespace solvarion::ui
