// The application shell's shared areas: program paths, the log channel, the
// dialog objects of every template, the tab positions, and the start-up and
// exit of the program.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/dialog_layer.h"

class QWidget;
class QApplication;
class QKeyEvent;

namespace solvarion::ui {

// Program folder (ending in '/'), log path and settings path. The folder is
// the program's own when it is writable, else the user's configuration folder.
struct ModulePathsRecord {
  std::string ProgramFolder;
  std::string LogFile;
  std::string SettingsFile;
};
extern ModulePathsRecord ModulePaths;

// The log file's channel number.
constexpr int LogUnit = 8;

// Drive, folder, name and extension of the present case as the label shows it.
struct PathPartsRecord {
  std::string Drive, Folder, Name, Extension;
};
extern PathPartsRecord PathParts;
// Splits PATH ("/a/b/c.slc" -> "", "/a/b/", "c", ".slc").
PathPartsRecord SplitPath(const std::string& path);

// Template ids of the fifteen tab pages, in tab order.
constexpr std::array<int, 15> PageTemplates = {154, 105, 109, 111, 117, 107, 143, 112,
                                               142, 141, 138, 118, 140, 106, 137};
// Tab texts in tab order.
extern const std::array<const char*, 15> TabTexts;
// Position of each page in the tab control, indexed like PageTemplates.
extern std::array<int, 15> TabIndex;
// TabIndex entry of a page template (0 when it is no page).
int TabOf(int pageTemplate);

// One dialog object per template, created at start-up.
class DialogTableRecord {
 public:
  DialogObject& operator[](int templateId);      // created on first use
  DialogObject* find(int templateId);
  void releaseAll();
  std::map<int, std::unique_ptr<DialogObject>>& all() { return objects_; }
 private:
  std::map<int, std::unique_ptr<DialogObject>> objects_;
};
extern DialogTableRecord DialogTable;
// Every template the program loads, in loading order (splash and main first).
extern const std::vector<int> TemplateIds;

inline DialogObject& MainDialog() { return DialogTable[101]; }
inline DialogObject& SplashDialog() { return DialogTable[124]; }
inline DialogObject& ProgressDialog() { return DialogTable[108]; }

// The main dialog's window (owner of message boxes); nullptr before it exists.
QWidget* MainWindow();

// Sets ModulePaths for the program file PROGRAMFILE: its folder when that is
// writable, else the user's configuration folder.
bool SetModulePaths(const std::string& programFile);
// Takes the single-instance lock and opens the log (replacing it); false when
// another copy holds the lock or the log cannot be opened.
bool OpenLogFile();

// Binds the handlers of TEMPLATEID (loaded into DialogTable) as start-up
// does; false when any binding did not fit the template.
bool BindStartupHandlers(int templateId);

// Start-up up to the message loop; false: start-up failed (message shown).
// argv0 names the program file.
bool StartUp(const std::string& programFile);
// Runs the loop; returns the exit code.
int RunMessageLoop();
// Releases every dialog object after the loop.
void ShutDown();

// The exit command (save questions, settings, log, end of the main dialog),
// as the commands registered it (registry.h); false when the user cancelled
// and the program goes on.
bool EXITCOMMAND();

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
