// Commands given to the windows a modal dialog blocks. The mouse and the
// keys reach the modal dialog alone; the accessibility interface (a screen
// reader, voice control) presses menu items and buttons past it. An editor
// open owns the case it edits: New, Load, Exit, Analyze or any other command
// given meanwhile would replace the case under it, and its OK would then
// land in another one.
#pragma once

namespace solvarion::ui {

// From now on such a command is refused with a word in the status bar
// ("Please close ... first"), except the main window's close (a stop
// signal, the session's end: the program ends or asks as the close box
// does, whatever is open) and the progress dialog's Stop.
void RefuseCommandsPastModalDialogs();

}  // namespace solvarion::ui
