// The plot commands of the Graphics Setup page (New plot, Edit plot, Delete
// plot, Delete all, Max plotsteps) and the Graphic Details dialog that edits
// one command through lists of the names the case offers.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Page 143 (1043, 30023, 1044, 1045, 1325, 1221), the main dialog (30023
// Graphic details, 1537 Colours and lines) and dialog 144.
void GRAPHIC_DETAILS(DialogObject& dialog, int id, int kind);

// Fills the nine name lists 1196..1204 of DLG with the names still free for
// each and selects NAMES (entry 0 X, 1..8 Y1..Y8; blank entries may get
// defaults); NY: the number of Y names.
void FILL_PLOTARG(DialogObject& dialog, std::array<std::string, 9>& names, int& ny);

// The Plot all commands: every plot expression on a time axis, PERPAGE
// names a command, with the options XLOG, YLOG, MARK, GRID as set.
std::vector<std::string> PlotAllCommands(int perPage, bool logX, bool logY, bool markers, bool grid);

// True while the Graphic Details dialog was opened by New plot.
extern bool NewPlotMode;

}  // namespace solvarion::ui
