// Registration: handlers by name, the one "Not yet programmed", services
// with their defaults, and the rooms' handlers bound at start-up.
#include <gtest/gtest.h>

#include "app/bindings/bindings.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Shared by the handler and the test that registers it; the test sets it to 0 just before its
// click, so the count covers that one call.
int calls = 0;
void CountingHandler(DialogObject&, int, int) { ++calls; }

TEST(Registry, NamesWithoutAHandlerAnswerNotYetProgrammed) {
  apptest::App();
  auto port = apptest::Record();
  DialogObject dialog;
  EXPECT_FALSE(HandlerRegistered("NO_SUCH_ROUTINE"));
  // An unknown name gives a function rather than null, so the result can be called without a
  // check.
  EXPECT_EQ(HandlerOf("NO_SUCH_ROUTINE"), &NotYetProgrammed);
  CallHandler("NO_SUCH_ROUTINE", dialog, 1, dlg_change);
  EXPECT_TRUE(port->shown.empty()) << "only a click answers";
  CallHandler("NO_SUCH_ROUTINE", dialog, 1, dlg_click);
  EXPECT_EQ(port->shown, (std::vector<std::string>{"Not yet programmed"}));

  RegisterHandler("TEST_ROUTINE", CountingHandler);
  EXPECT_TRUE(HandlerRegistered("TEST_ROUTINE"));
  calls = 0;
  CallHandler("TEST_ROUTINE", dialog, 1, dlg_click);
  EXPECT_EQ(calls, 1);
}

TEST(Registry, ServicesKeepTheirDefaultsUntilARoomSetsThem) {
  apptest::App();
  auto port = apptest::Record();
  // The table is shared by the whole program, so it is copied here and put back at the end. The
  // checks between are EXPECT, which carry on after a failure, so the restore is still reached.
  const ServiceTable saved = Services();
  Services() = {};
  EXPECT_FALSE(LOADJOB(true));
  EXPECT_FALSE(SAVEJOB());
  EXPECT_FALSE(RunBusy());
  EXPECT_FALSE(ACCELCHAR(30018, nullptr));
  BALANCE_ANALYSIS();  // nothing happens
  EXPECT_TRUE(port->shown.empty());
  DialogObject dialog;
  PrintCommand(dialog);
  SaveResultCommand(dialog);
  // The record was still empty just above, so the two entries are one answer from each command.
  EXPECT_EQ(port->shown, (std::vector<std::string>{"Not yet programmed", "Not yet programmed"}));
  bool atStart = false;
  // Holds a reference to the local atStart, so this entry must be gone from the table before the
  // test returns.
  Services().LOADJOB = [&](bool s) {
    atStart = s;
    return true;
  };
  EXPECT_TRUE(LOADJOB(true));
  EXPECT_TRUE(atStart);
  Services() = saved;
}

TEST(Registry, TheRoomsRegisterTheirHandlersBeforeTheBinding) {
  apptest::App();
  BindStartupHandlers(136);  // registers the rooms once
  for (const char* name : {"SOLVARIONAPPLY", "CHANGETABSUB", "SOLVARIONGO", "SCROLL_RESULT", "REACTIONS_EDITOR",
                           "TABLE_EDITOR", "SETUPFONTS"})
    EXPECT_TRUE(HandlerRegistered(name)) << name;
  // What the shell and the commands reach only through the registry.
  const ServiceTable& s = Services();
  // Tests only that the entries are set, calling none; a failure names the group, not the entry.
  EXPECT_TRUE(s.RunBusy && s.LOADJOB && s.SAVEJOB) << "runs";
  EXPECT_TRUE(s.PrintCommand && s.SaveResultCommand) << "graphics";
  EXPECT_TRUE(s.ACCELCHAR && s.EXITCOMMAND) << "commands";
}

}  // namespace
