// The gate of clicks (DLGSENDEVENT): a click the gate refuses (false) is not
// handed on; the gate tells the user why. None: every click is handed on.
#pragma once
#include <functional>

class QWidget;

namespace solvarion::ui {

class DialogObject;

void SetClickGate(std::function<bool(DialogObject& dialog, int id)> gate);

// A click or a double click given to a window that a modal dialog (an
// editor, a message box, a file dialog) blocks: the mouse and the keys
// cannot give one, the accessibility interface (a screen reader, voice
// control) can. It is handed on only when GATE says so (true), told which
// modal dialog blocks the window; otherwise dropped (GATE tells the user
// why). No gate: every such click is dropped.
void SetBlockedClickGate(std::function<bool(DialogObject& dialog, int id, QWidget* modal)> gate);

// The gate of modal dialogs (DLGMODAL): while it says no (a command that
// ends the program is about to be done), a modal dialog does not open and
// answers as its Cancel (2). None: every one opens.
void SetModalGate(std::function<bool()> gate);

}  // namespace solvarion::ui
