// The recording canvas: each call becomes one line of its transcript.
#include "graphics/recording_canvas.h"

#include <cstdio>

namespace solvarion::ui {

namespace {

// Writes each drawing call as one line into operations_, so a drawing can be compared as text.
// Font and text colour are also kept in state_, because text() copies them into texts_ and
// textExtent() measures by the font height; pen, brush and clip go only into the transcript. A
// font or colour must therefore be set before the text it is meant for.
const char* StyleName(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return "dash";
    case PenStyle::Dot: return "dot";
    case PenStyle::DashDot: return "dashdot";
    case PenStyle::DashDotDot: return "dashdotdot";
    case PenStyle::None: return "none";
    case PenStyle::Solid: break;
  }
  return "solid";
}

// Negative means no colour. Otherwise the low 24 bits are written as they stand, without
// reordering the channels: 255 gives "#0000FF".
std::string Colour(int c) {
  if (c < 0) return "none";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
  return buffer;
}

// Each point brings its own leading blank, so callers append the result straight to the
// operation's word; an empty list leaves that word alone.
std::string Points(const std::vector<CanvasPoint>& points) {
  std::string out;
  for (const CanvasPoint& p : points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

}  // namespace

RecordingCanvas::RecordingCanvas(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}

std::string RecordingCanvas::transcript() const {
  std::string out;
  for (const std::string& line : operations_) out += line + "\n";
  return out;
}

// state_ and saved_ stay, so a font set before clearing still applies to later texts although its
// line is gone.
void RecordingCanvas::clear() {
  operations_.clear();
  texts_.clear();
}

void RecordingCanvas::setPen(int colour, int width, PenStyle style) {
  record("pen " + Colour(colour) + " " + std::to_string(width) + " " + StyleName(style));
}

void RecordingCanvas::setBrush(int colour) { record("brush " + Colour(colour)); }

void RecordingCanvas::setTextColour(int colour) {
  state_.textColour = colour;
  record("textcolour " + Colour(colour));
}

void RecordingCanvas::polyline(const std::vector<CanvasPoint>& points) { record("polyline" + Points(points)); }

void RecordingCanvas::polygon(const std::vector<CanvasPoint>& points) { record("polygon" + Points(points)); }

void RecordingCanvas::rectangle(int left, int top, int right, int bottom) {
  record("rectangle " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
         std::to_string(bottom));
}

void RecordingCanvas::setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) {
  state_.face = face;
  state_.fontHeight = height;
  state_.bold = bold;
  state_.italic = italic;
  state_.angleTenths = angleTenths;
  record("font " + face + " " + std::to_string(height) + (bold ? " bold" : "") + (italic ? " italic" : "") +
         (angleTenths != 0 ? " angle " + std::to_string(angleTenths) : ""));
}

void RecordingCanvas::text(int x, int y, const std::string& text) {
  texts_.push_back({x, y, text, state_.face, state_.fontHeight, state_.bold, state_.italic, state_.angleTenths,
                    state_.textColour});
  record("text " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

CanvasPoint RecordingCanvas::textExtent(const std::string& text) {
  // Heights below 1 count as 1, so a text keeps some width. Half the height is rounded up: three
  // bytes at height 13 measure 3 * 7 = 21 by 13. Measuring records nothing.
  const int h = state_.fontHeight < 1 ? 1 : state_.fontHeight;
  return {static_cast<int>(text.size()) * ((h + 1) / 2), h};
}

void RecordingCanvas::setClip(const CanvasRect& r) {
  record("clip " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom));
}

void RecordingCanvas::clearClip() { record("noclip"); }

void RecordingCanvas::save() {
  saved_.push_back(state_);
  record("save");
}

void RecordingCanvas::restore() {
  // Without a matching save the state stays as it is, but the line is still recorded, so the
  // imbalance shows in the transcript.
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
  record("restore");
}

}  // namespace solvarion::ui
