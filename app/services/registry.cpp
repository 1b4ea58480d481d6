// The registry of dialog handlers and services, and the services' defaults.
#include "app/services/registry.h"

#include <map>

#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

// Built on first call, so a registration cannot come before the map exists. The transparent
// std::less<> lets find and contains take a string_view without making a string.
std::map<std::string, DialogHandler, std::less<>>& Handlers() {
  static std::map<std::string, DialogHandler, std::less<>> handlers;
  return handlers;
}

ServiceTable& ServiceStore() {
  static ServiceTable services;
  return services;
}

}  // namespace

void EnsureRegistered() {
  // Set before the rooms run: their registrations come back through here.
  static bool started = false;
  if (started) return;
  started = true;
  // A lookup made while this runs finds only what has been registered so far.
  RegisterRooms();
}

// A null handler is ignored and leaves an earlier binding in place, so the map never holds a null
// pointer. Unlike the lookups, this does not start the registration.
void RegisterHandler(std::string_view name, DialogHandler handler) {
  if (handler) Handlers()[std::string(name)] = handler;
}

std::vector<std::string> RegisteredHandlerNames() {
  EnsureRegistered();
  std::vector<std::string> names;
  for (const auto& [name, handler] : Handlers()) names.push_back(name);
  return names;
}

// The result can be called without a check, as CallHandler does: a missing name yields
// NotYetProgrammed. Use HandlerRegistered to tell the two apart.
DialogHandler HandlerOf(std::string_view name) {
  EnsureRegistered();
  const auto it = Handlers().find(name);
  return it == Handlers().end() ? NotYetProgrammed : it->second;
}

bool HandlerRegistered(std::string_view name) {
  EnsureRegistered();
  return Handlers().contains(name);
}

void CallHandler(std::string_view name, DialogObject& dialog, int id, int kind) {
  HandlerOf(name)(dialog, id, kind);
}

void NotYetProgrammed(DialogObject&, int, int kind) {
  if (kind == dlg_click) WARN("Not yet programmed");
}

// The reference is to the one shared table: rooms assign their services through it, and the
// functions below read them at each call, so a later assignment takes effect at once.
ServiceTable& Services() {
  EnsureRegistered();
  return ServiceStore();
}

// ---- The services, through whatever their rooms registered ----

bool LOADJOB(bool atStart) { return Services().LOADJOB ? Services().LOADJOB(atStart) : false; }
// Each service is tested first because calling an empty std::function throws
// std::bad_function_call.
bool SAVEJOB() { return Services().SAVEJOB ? Services().SAVEJOB() : false; }
void BALANCE_ANALYSIS() {
  if (Services().BALANCE_ANALYSIS) Services().BALANCE_ANALYSIS();
}
void AUTO_XSCALE() {
  if (Services().AUTO_XSCALE) Services().AUTO_XSCALE();
}
void DRAWEXPRESSION(DialogObject& dialog, int id, const std::string& text, int a, int b) {
  if (Services().DRAWEXPRESSION) Services().DRAWEXPRESSION(dialog, id, text, a, b);
}
void DRAWREACTIONS(DialogObject& dialog, int id, int count) {
  if (Services().DRAWREACTIONS) Services().DRAWREACTIONS(dialog, id, count);
}
void PAINT_SETUP(DialogObject& dialog) {
  if (Services().PAINT_SETUP) Services().PAINT_SETUP(dialog);
}
// The fallback ignores ENOUGH and returns the stored count, which may therefore be larger than the
// caller's limit.
int CaseSpeciesCount(int enough) {
  return Services().CaseSpeciesCount ? Services().CaseSpeciesCount(enough) : RunParameters.SpeciesCount;
}
bool RunBusy() { return Services().RunBusy ? Services().RunBusy() : false; }
void StopRunAndWait() {
  if (Services().StopRunAndWait) Services().StopRunAndWait();
}
void PrintCommand(DialogObject& dialog) {
  if (Services().PrintCommand) Services().PrintCommand(dialog);
  else WARN("Not yet programmed");
}
void SaveResultCommand(DialogObject& dialog) {
  if (Services().SaveResultCommand) Services().SaveResultCommand(dialog);
  else WARN("Not yet programmed");
}
bool ACCELCHAR(int command, QObject* target) {
  return Services().ACCELCHAR ? Services().ACCELCHAR(command, target) : false;
}
// A registered service decides alone, and its answer is passed on; the main dialog is ended here
// only when there is none.
bool EXITCOMMAND() {
  if (Services().EXITCOMMAND) return Services().EXITCOMMAND();
  DLGEXIT(MainDialog());
  return true;
}

}  // namespace solvarion::ui
