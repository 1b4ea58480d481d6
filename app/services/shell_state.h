// State areas that the shell and the rooms above it (commands, viewer,
// pages, runs, graphics, tables) share: the shell sets them to their start
// values at start-up, the rooms keep them up to date. Defined once in
// app/services/shell_state.cpp. (The case, report and job names, CurrentTab and
// CurrentPlot are declared with the services, app/services/services.h.)
#pragma once
#include <string>

namespace solvarion::ui {

// The Tabular Data page shows its graph (true) or its table (false).
extern bool TableGraphView;
// An initial or final time was typed since the last switch to the
// Identification page.
extern bool TimesEdited;
// The shown text is the case file, its present copy or the job file, so the
// Text Output page offers "Edit text" (1039).
extern bool ShownTextEditable;
// The title handed to the viewer for the file shown (at most 100 used).
extern std::string TitleText;
// The external editor's program file (blank until SELECT_EDITOR found one).
extern std::string EditorPath;
// The viewer's search text (up to 80 characters).
extern std::string SearchText;

}  // namespace solvarion::ui
