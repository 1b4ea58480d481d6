// The gate of clicks (DLGSENDEVENT): a click the gate refuses (false) is not
// handed on; the gate tells the user why. None: every click is handed on.
#pragma once
#include <functional>

namespace solvarion::ui {

class DialogObject;

void SetClickGate(std::function<bool(DialogObject& dialog, int id)> gate);

}  // namespace solvarion::ui
