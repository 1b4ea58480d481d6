// The page-specific work of the main window's accelerator keys: selecting
// and copying list entries, copying selected text, search keys, the view
// keys of the Text Output page, Print, Save, Go and the graph views.
#pragma once
#include <string>

#include "app/shell/dialog_layer.h"

namespace solvarion::ui {

// How a key arrives: a plain or Ctrl key-down, an Alt key-down (system
// key-down) or an Alt character (system character).
enum class AccelMessage { KeyDown, SystemKeyDown, SystemChar };

// The work of the key that matched COMMAND of the accelerator table, as
// MESSAGE; SHIFT tells the shift state. True: the key is finished; false:
// it means nothing on the page shown and goes on to the focused control.
bool AccelKey(int command, AccelMessage message, bool shift);
// (ACCELCHAR, services.h, takes the message kind from the key pressed.)

// Copies the selected part of text field ID to the clipboard.
void CopySelectedText(DialogObject& dialog, int id);
// Copies the selected entries of list ID, one line each with CR LF.
void CopySelectedEntries(DialogObject& dialog, int id);

}  // namespace solvarion::ui
