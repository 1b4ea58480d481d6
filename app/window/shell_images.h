// The program's pictures, drawn rather than stored: the program icon and the
// tool-bar images of graphic details, analyze and page set-up.
#pragma once
#include <QIcon>

namespace solvarion::ui {

QIcon ProgramIcon();
QIcon PrinterIcon();
// Bitmap 159 (graphic details), 114 (analyze) or 113 (page set-up).
QIcon ToolbarBitmap(int id);

}  // namespace solvarion::ui
