// The page-specific work of the main window's accelerator keys: selecting
// and copying list entries, copying selected text, search keys, the view
// keys of the Text Output page, Print, Save, Go and the graph views.
#pragma once
#include <string>

class QObject;

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// How a key arrives: a plain or Ctrl key-down, an Alt key-down (system
// key-down) or an Alt character (system character).
enum class AccelMessage { KeyDown, SystemKeyDown, SystemChar };

// The work of the key that matched COMMAND of the accelerator table, as
// MESSAGE; SHIFT tells the shift state. True: the key is finished; false:
// it means nothing on the page shown and goes on to the focused control.
bool AccelKey(int command, AccelMessage message, bool shift);
// The accelerator key of COMMAND pressed: takes the message kind from the
// key and does its work; true: consumed. Registered as the service ACCELCHAR
// (services.h), through which the shell's key filter calls it.
bool AccelCharPressed(int command, QObject* target);

// Copies the selected part of text field ID to the clipboard.
void CopySelectedText(DialogObject& dialog, int id);
// Copies the selected entries of list ID, one line each with CR LF.
void CopySelectedEntries(DialogObject& dialog, int id);

}  // namespace solvarion::ui
