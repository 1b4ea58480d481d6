// Button tips: a short help text beside a button of the main window or of a
// tab page, shown half a second after the mouse came to rest on it and taken
// away three seconds later or when the mouse moves off the tip buttons.
// The box is a small framed child window of the main window; its text,
// timing, place and on/off switch are those of the drawn tip.
#pragma once
#include <array>
#include <string>

#include <QRect>

class QWidget;

namespace solvarion::ui {

struct TipEntry {
  int control;       // control id, 0 for none
  int window;        // 0 the main window, 1..15 the tab pages in tab order
  const char* text;  // "[a|b]": a when the list concerned is empty, else b
};
// Entries 1..88 (index 0 unused).
extern const std::array<TipEntry, 89> TipTextTable;

// Binds the table to the windows; warns about entries without a control.
void TIPS_INIT();
// Prepares the tip of ENTRY with TEXT for the button under the mouse.
void PREPARE_TIP(int entry, const std::string& text);
void UPDATE_TIP();
void REMOVE_TIP();
// A dialog opens: no tip (drawn or of the tool bar) stays on screen under
// it, and none waiting for the mouse to rest comes up over it.
void HideTipsForDialog();

// The message filter's share: the mouse moved over WIDGET (the widget under
// the pointer, null when none).
void TipMouseMove(QWidget* widget);

// What the tip shows and where (main window client coordinates).
std::string PreparedTipText();
QRect TipBoxRect();
bool TipBoxVisible();
// Prepares the tip of ENTRY as if the mouse rested on BUTTON.
void TipHoverForTest(QWidget* button, int entry);

}  // namespace solvarion::ui
