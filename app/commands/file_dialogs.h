// The program's file dialogs: FIND_FILEW for a file to open, SAVE_FILEW
// (declared with the other services) for a file to write, and SAVEFILE,
// which saves a copy of a result file under a chosen name. Every dialog goes
// through one replaceable chooser, so headless runs and tests never open a
// real window.
#pragma once
#include <functional>
#include <string>

class QString;
class QWidget;

namespace solvarion::ui {

// A file dialog request: SAVE (save dialog, else open dialog), the owner, the
// proposed path (open: only its folder is used), the title and the filter in
// the "description|masks|...||" form. Returns the chosen path, blank when
// cancelled.
using FileChooser = std::function<std::string(bool save, QWidget* owner, const std::string& proposal,
                                              const std::string& title, const std::string& filter)>;
// Replaces the chooser; an empty function restores the platform dialogs.
void SetFileChooser(FileChooser chooser);

// FILE: start path in (its folder opens), chosen path out (blank: cancelled).
void FIND_FILEW(QWidget* owner, std::string& file, const std::string& title, const std::string& filter);

// Paths between the file system's bytes and the text a dialog shows: the
// file name encoding of the platform, never the case texts' Latin-1, so a
// path chosen in a dialog names the very file the command line would. A
// name that is no UTF-8 (a Latin-1 "caf\xE9") is shown with U+FFFD in place
// of its bytes, which no conversion brings back: the chosen text is then the
// path the dialog was GIVEN when it shows as that, else each part with
// U+FFFD is the one entry of its folder that shows as it does. Only a name
// none stands for is taken as spelt.
QString DialogPath(const std::string& path);
std::string ChosenPath(const QString& path, const std::string& given = {});

// The filter "a|*.x;*.y|b|*.*||" in the platform dialog's form
// "a (*.x *.y);;b (*.*)".
std::string DialogFilter(const std::string& filter);

}  // namespace solvarion::ui
