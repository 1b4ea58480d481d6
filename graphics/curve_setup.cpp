// Curve Setup: the colours and line types of the graph's curves.
#include "graphics/curve_setup.h"

#include <QColor>
#include <QColorDialog>
#include <QPalette>
#include <QWidget>

#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "graphics/canvas.h"
#include "graphics/graph_renderer.h"

namespace solvarion::ui {

namespace {

// Lets the user edit the curves' colours and line types and stores them when the dialog is
// accepted. RunCurveSetup copies the colours from Settings to CurveStyle.ColourDraft and runs
// dialog 183, whose events reach CURVE_SETUP. A colour button goes through GET_COLOR, which
// changes the draft and its swatch but not Settings. Line types have no draft: they live in the
// dialog's buttons, set at opening and read back after it closes. Curves are numbered 1 to 8, and
// the control numbers are computed from that.
constexpr int White = 0xFFFFFF;

bool ChooseWithDialog(int& colour) {
  for (int i = 0; i < 16; ++i) {
    const int c = CurveStyle.CustomColours[static_cast<std::size_t>(i)];
    QColorDialog::setCustomColor(i, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
  }
  const QColor chosen = QColorDialog::getColor(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)), MainWindow(),
                                               "Curve colour");
  // The custom colours the user set in the chooser stay for the program's run.
  for (int i = 0; i < 16; ++i) {
    const QColor c = QColorDialog::customColor(i);
    CurveStyle.CustomColours[static_cast<std::size_t>(i)] = RGBValue(c.red(), c.green(), c.blue());
  }
  // The colour is invalid when the user cancels; the caller's value then stays as it was.
  if (!chosen.isValid()) return false;
  colour = RGBValue(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

// Goes through a pointer so that SetColourChooser can replace the dialog; passing null brings the
// dialog back.
ColourChooser Chooser = ChooseWithDialog;

void PaintSwatch(DialogObject& dialog, int swatch, int colour) {
  QWidget* w = dialog.widget(swatch);
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
  // Without this a child widget would not paint its palette's window colour, and the swatch would
  // not show it.
  w->setAutoFillBackground(true);
  w->setPalette(p);
  w->update();
}

}  // namespace

void SetColourChooser(ColourChooser chooser) { Chooser = chooser ? chooser : ChooseWithDialog; }

bool GET_COLOR(DialogObject& dialog, int, int& colour, int swatch) {
  int chosen = colour;
  if (!Chooser(chosen)) return false;
  colour = chosen;
  // A free first slot for the next custom colour.
  auto& custom = CurveStyle.CustomColours;
  // White marks a free slot. The shift runs from the last slot down, so each colour is copied
  // before it is overwritten; the last one drops out.
  if (custom[0] != White) {
    for (std::size_t i = custom.size() - 1; i > 0; --i) custom[i] = custom[i - 1];
    custom[0] = White;
  }
  PaintSwatch(dialog, swatch, colour);
  return true;
}

void PaintCurveSetup(DialogObject& dialog) {
  // Swatches are 1528 to 1535, eight above the colour buttons, matching the id + 8 in CURVE_SETUP.
  for (int k = 1; k <= 8; ++k) PaintSwatch(dialog, 1527 + k, CurveStyle.ColourDraft[static_cast<std::size_t>(k)]);
}

void CURVE_SETUP(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  if (kind == dlg_opened) {
    for (int k = 1; k <= 8; ++k) {
      int type = Settings.CurveLineTypes[static_cast<std::size_t>(k)];
      if (type < 1 || type > 4) type = 1;  // a line type the dialog does not know reads as full
      // Four buttons for each curve: curve 1 has 1536 to 1539, curve 8 has 1564 to 1567.
      // RunCurveSetup reads them by the same formula.
      DLGPUTLOGICAL(dialog, 1535 + 4 * (k - 1) + type, true);
    }
    StartTimerProc(TimerProc::C, 100);
    return;
  }
  if (kind != dlg_click) return;
  if (id >= 1520 && id <= 1527) {
    // Button 1520 is curve 1 and 1527 is curve 8.
    const int k = id - 1519;
    GET_COLOR(dialog, id, CurveStyle.ColourDraft[static_cast<std::size_t>(k)], id + 8);
    return;
  }
  WARN("Not yet programmed");
}

void RunCurveSetup() {
  if (RunActive) return;
  DialogObject& dialog = DialogTable[183];
  for (int k = 1; k <= 8; ++k)
    CurveStyle.ColourDraft[static_cast<std::size_t>(k)] = Settings.CurveColours[static_cast<std::size_t>(k)];
  // On any result but 1 Settings stays untouched, and the next run overwrites the abandoned draft.
  if (DLGMODAL(dialog, MainWindow()) != 1) return;
  for (int k = 1; k <= 8; ++k) {
    Settings.CurveColours[static_cast<std::size_t>(k)] = CurveStyle.ColourDraft[static_cast<std::size_t>(k)];
    // Full line if no button reads as on, so the stored type is within 1 to 4.
    int type = 1;
    for (int j = 1; j <= 4; ++j) {
      bool on = false;
      DLGREADLOGICAL(dialog, 1535 + 4 * (k - 1) + j, on);
      if (on) type = j;
    }
    Settings.CurveLineTypes[static_cast<std::size_t>(k)] = type;
  }
  DLGREADLOGICAL(dialog, 1568, CurveStyle.BWPrint);
  DLGREADLOGICAL(dialog, 1569, CurveStyle.ShowLineTypes);
  StartTimerProc(TimerProc::G, 10);
}

}  // namespace solvarion::ui
