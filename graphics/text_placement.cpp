// Text placement and the relative graphics font on the canvas.
#include "graphics/text_placement.h"

#include <cctype>
#include <string>

#include "app/shell/fonts.h"
#include "engine/base/common.h"

namespace solvarion::ui {

PrintJobStateRecord PrintJobState;

namespace {

std::string Visible(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

}  // namespace

int LogPixels(const Canvas& dc) { return static_cast<int>(dc.unitsPerCm() * 2.54 + 0.5); }

void SETDEFAULTFONT(Canvas& dc, const std::string& face, const std::string& sizeText) {
  GraphicsFontState.Face = Trim(face).empty() ? std::string("Arial") : Trim(face);
  float size = 0.0f;
  try {
    size = std::stof(Trim(sizeText));
  } catch (...) {
    size = 0.0f;
  }
  GraphicsFontState.BaseSize = size > 0.0f ? static_cast<float>(static_cast<int>(size)) : 10.0f;
  dc.setFont(GraphicsFontState.Face, static_cast<int>(LogPixels(dc) * GraphicsFontState.BaseSize / 72.0f), false,
             false, 0);
}

void SELECTRELATIVEFONT(Canvas& dc, float dsize, const std::string& style, int angle) {
  const float size = GraphicsFontState.BaseSize + dsize;
  const char s = style.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(style[0])));
  const bool bold = s != 'N' && s != 'I';
  const bool italic = s != 'N' && s != 'B';
  const int dpi = LogPixels(dc);
  dc.setFont(GraphicsFontState.Face, static_cast<int>(dpi * size / 72.0f), bold, italic, angle * 10);
  PrintJobState.LineHeight = static_cast<int>(dpi * size / 60.0f);
  PrintJobState.LineStep = PrintJobState.LineHeight;
}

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
  x -= dc.textExtent(t).x;
  if (!t.empty()) dc.text(x, y, t);
}

}  // namespace solvarion::ui
