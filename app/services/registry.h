// Registration: every room of the program (commands, viewer, runs, editors,
// graphics, tables ...) exports one routine that registers its dialog
// handlers and services here; they all run once, when the registry is first
// used (at the latest when the shell binds the templates' handlers). A handler name nobody registered answers "Not yet
// programmed" (NotYetProgrammed, the one place that says so).
//
//   void RegisterEditors() {                          // editors/registration.cpp
//     RegisterHandler("REACTIONS_EDITOR", REACTIONS_EDITOR);
//     Services().BALANCE_ANALYSIS = RunBalanceAnalysis;
//   }
//
// The app rooms stand in this order, lowest first: app/dialogs <
// app/services < app/bindings < app/window < app/viewer < app/pages <
// app/commands; a room includes only from the rooms below it and
// reaches a higher one only through what that room registered here.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_layer.h"

class QObject;

namespace solvarion::ui {

// Binds NAME, the routine's name as the binding table spells it, to HANDLER
// (a later registration of the same name replaces the earlier one).
void RegisterHandler(std::string_view name, DialogHandler handler);
// The handler registered under NAME; NotYetProgrammed when there is none.
DialogHandler HandlerOf(std::string_view name);
// True when a room registered NAME.
bool HandlerRegistered(std::string_view name);
// The names registered, in order (tests walk every handler of a kind).
std::vector<std::string> RegisteredHandlerNames();
// Calls the handler of NAME (commands that call another room's handler).
void CallHandler(std::string_view name, DialogObject& dialog, int id, int kind);
// The answer of a command without a handler: "Not yet programmed" on a
// click, nothing for other events.
void NotYetProgrammed(DialogObject& dialog, int id, int kind);

// Services of the rooms above the shell that the shell and the commands
// call (through the functions of the same name in app/services/services.h).
// An unset service does what its comment says.
struct ServiceTable {
  std::function<bool(bool atStart)> LOADJOB;  // false: no job loaded
  std::function<bool()> SAVEJOB;              // false: not saved
  std::function<bool()> RunBusy;              // false: no run in progress
  std::function<void()> StopRunAndWait;       // nothing (no run can be in progress)
  std::function<void(DialogObject& dialog)> PrintCommand;       // "Not yet programmed"
  std::function<void(DialogObject& dialog)> SaveResultCommand;  // "Not yet programmed"
  std::function<bool(int command, QObject* target)> ACCELCHAR;  // false: the key goes on
  std::function<bool()> EXITCOMMAND;          // the main dialog ends at once (true)
  std::function<void()> BALANCE_ANALYSIS;     // nothing
  std::function<void()> AUTO_XSCALE;          // nothing
  std::function<void(DialogObject& dialog, int id, const std::string& text, int a, int b)> DRAWEXPRESSION;  // nothing
  std::function<void(DialogObject& dialog, int id, int count)> DRAWREACTIONS;  // nothing
  std::function<void(DialogObject& dialog)> PAINT_SETUP;  // nothing
  std::function<int(int)> CaseSpeciesCount;  // the species of the case, counted up to one beyond its argument
  std::function<bool()> UnacceptedTable;  // false: the Table Editor holds no table the user has not accepted
  std::function<bool()> TakeTypedNumber;  // true: no number being typed on a page to judge
};
ServiceTable& Services();

// The shell's own handlers.
void RegisterShell();
// Every room's registration routine, once (the program's list: desktop/rooms.cpp).
void RegisterRooms();
// Runs RegisterRooms the first time the registry is used (binding at
// start-up, a handler or a service looked up); later calls do nothing.
void EnsureRegistered();

}  // namespace solvarion::ui
