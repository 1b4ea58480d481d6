// The main window's layout in pixels for any window size and the three
// window font sizes (8, 10, 12 points).
#pragma once

namespace solvarion::ui {

// Outer size of the main window at the last layout.
extern int LayoutWidth;
extern int LayoutHeight;
// Position of the picture 1023 on the Tabular Data page.
struct TablePictureOffsetRecord {
  int X = 0, Y = 0;
};
extern TablePictureOffsetRecord TablePictureOffset;

// Lengths of the 8-point layout scaled to font size S: trunc(S * n / 8).
constexpr int LayoutLength(int s, int n) { return s * n / 8; }

// A layout 10 ms after the last request.
void RESIZING();
void RESIZE_TIMER();
// The layout now.
void RESIZE_SOLVARION();
// Room for captions that changed since the last layout (a button that now
// reads "Replace from file" instead of "Add from file").
void FitPageCaptions();

}  // namespace solvarion::ui
