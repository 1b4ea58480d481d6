// Editing the case file as plain text: the internal editor dialog 120 or an
// external program, chosen in the Select Editor dialog 135 and kept in the
// settings file ("My editor="). On this platform the two external choices are
// a plain text editor found on the PATH (choice 2) and the desktop's default
// text editor (choice 3: the text/plain association of the desktop, else
// $VISUAL or $EDITOR).
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/services/shell_state.h"

namespace solvarion::ui {

// Choice values of Settings.EditorChoice.
enum EditorKind : int { NoEditor = 0, InternalEditor = 1, PlainEditor = 2, DesktopEditor = 3 };

// The external editor's program file, EditorPath (app/services/shell_state.h),
// and the words put before the file name on its command line.
extern std::vector<std::string> EditorArguments;
// The product's web site, opened by HELP.
extern std::string WebSiteAddress;

// Makes sure an editor is chosen and, for the external ones, that its
// program is known. The outcome is Settings.EditorChoice (0: none) and EDITORPATH.
void SELECT_EDITOR(std::string& editorPath);
// TEXT up to its first NUL character.
std::string STRIP0(const std::string& text);
// Menu command 30020 "Select &Editor": runs dialog 135.
void HELP_SELECT_EDITOR(DialogObject& dialog, int id, int kind);
// The internal editor's (dialog 120) text 1086 at each change: typing that
// would take it past the editor's limit is given back, and the words beside
// it (1087) say so; else they give its size and the limit.
void TEXT_LIMIT(DialogObject& dialog, int id, int kind);
// Dialog-level handler of dialog 135 and the handler of its OK button.
void INIT_SELECT_EDITOR(DialogObject& dialog, int id, int kind);
void FIND_EDITOR(DialogObject& dialog, int id, int kind);
// Menu command 1156: opens the web site.
void HELP(DialogObject& dialog, int id, int kind);

// The Edit text command (button 1039 of the main window) after the
// dispatcher's click preamble (CaseName read, PathParts split). Returns true
// when the command ended normally (the caller then applies its status tail).
bool EditTextCommand(DialogObject& dialog);

// ---- Program lookup (exposed for tests) ----
// The desktop's default text editor as a command: program and leading
// arguments (the desktop entry's Exec line without its field codes), from
// the mimeapps.list files of XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME
// and XDG_DATA_DIRS; then $VISUAL, then $EDITOR. Empty when none.
std::vector<std::string> DesktopTextEditorCommand();
// The first plain GUI text editor found on the PATH, as a command. Empty when none.
std::vector<std::string> PlainTextEditorCommand();
// Splits an Exec line of a desktop entry into words, dropping field codes.
std::vector<std::string> SplitExecLine(const std::string& exec);
// Writes TEXT (lines ended by CR LF or LF; the last one may lack its end)
// to PATH as lines, ended by CR LF when CRLF; false when the file cannot be
// created.
bool WriteEditedText(const std::string& path, const std::string& text, bool crlf = false);

// How the editor dialogs are run (tests replace them): the Select Editor
// dialog returns true for OK; the Text Editor gets the text and returns true
// for OK with the edited text in TEXT.
using SelectEditorRunner = bool (*)();
using TextEditorRunner = bool (*)(std::string& text);
void SetEditorDialogRunners(SelectEditorRunner select, TextEditorRunner edit);

}  // namespace solvarion::ui
