// The gate of clicks (DLGSENDEVENT): a click the gate refuses (false) is not
// handed on; the gate tells the user why. None: every click is handed on.
#pragma once
#include <functional>

namespace solvarion::ui {

class DialogObject;

void SetClickGate(std::function<bool(DialogObject& dialog, int id)> gate);

// The gate of modal dialogs (DLGMODAL): while it says no (a command that
// ends the program is about to be done), a modal dialog does not open and
// answers as its Cancel (2). None: every one opens.
void SetModalGate(std::function<bool()> gate);

}  // namespace solvarion::ui
