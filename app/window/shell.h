// The main window: its tab positions, the start-up and exit of the program,
// and the main dialog's handler. The program paths and the log channel
// (app/services/program_paths.h) and the dialog objects of every template
// (app/dialogs/dialog_table.h) come with it.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/program_paths.h"

class QWidget;
class QApplication;
class QKeyEvent;

namespace solvarion::ui {

// Tab texts in tab order.
extern const std::array<const char*, 15> TabTexts;
// Position of each page in the tab control, indexed like PageTemplates.
extern std::array<int, 15> TabIndex;
// TabIndex entry of a page template (0 when it is no page).
int TabOf(int pageTemplate);
// The templates of the modeless windows (librarians, Table Editor, table
// chooser), made at start-up and shown on demand.
const std::vector<int>& LibrarianTemplates();

// Sets ModulePaths for the program file PROGRAMFILE: its folder when that is
// writable, else the user's configuration folder.
bool SetModulePaths(const std::string& programFile);
// Takes the single-instance lock and opens the log (replacing it); false when
// another copy holds the lock or the log cannot be opened.
bool OpenLogFile();

// Start-up up to the message loop; false: start-up failed (message shown).
// argv0 names the program file.
bool StartUp(const std::string& programFile);
// Runs the loop; returns the exit code.
int RunMessageLoop();
// Releases every dialog object after the loop.
void ShutDown();

// Handler of the main dialog: dialog level and resizing.
void SOLVARIONSUB(DialogObject& dialog, int id, int kind);

// Timer procedures of this area.
void TIMERPROCS();  // hides the splash window
void TIMERPROCI();  // deferred start-up
void TIMERPROCJ();  // selects tab 1

// The command id of the accelerator key KEY (main dialog's table), or 0.
int AcceleratorOf(const QKeyEvent* key);

// The tab control's page switch without handler (a put of dlg_current).
void SelectTab(int tab);
// The tab the tab control shows now (1..15; 0 when it cannot be read).
int ShownTab();

}  // namespace solvarion::ui
