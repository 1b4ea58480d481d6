// The page checks of the tab pages with their messages, and the time and
// dose checks.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "tests/app/page_transfer_fixture.h"

using namespace pagetest;

// ---- The page checks ----

TEST_F(PageTransfer, IntegrationPageChecks) {
  int refused = 0;
  auto leave = [&] {
    refused = 0;
    SAVEPARAM(4, refused);
    return refused == 4;
  };
  auto tab = [] {
    int t = 0;
    DLGREADINT(MainDialog(), 1011, t, dlg_current);
    return t;
  };

  SelectTab(1);
  Type(111, 1024, "0");
  sv::CaseChanged = false;  // saved with the 0 before the page is left
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Relative Accuracy is set to default"});
  EXPECT_EQ(Text(111, 1024), "1.00000E-05");
  EXPECT_EQ(sv::RunParameters.EPS, 1e-5);
  EXPECT_TRUE(sv::CaseChanged);  // the default shown is what a save writes
  EXPECT_EQ(tab(), 4);
  EXPECT_FALSE(leave());  // the repaired value passes

  Type(111, 1024, "1.0e-5x");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Relative Accuracy"});
  Type(111, 1024, "1e-6");

  // A negative first step of the user's: field and document emptied.
  sv::FirstStepAuto = false;
  Type(111, 1025, "-1");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"First Step changed"});
  EXPECT_EQ(Text(111, 1025), "");
  EXPECT_EQ(sv::RunParameters.FSTSTP, 0.0);
  EXPECT_FALSE(leave());
  // Left to the solver, the hidden field is not read.
  sv::FirstStepAuto = true;
  Type(111, 1025, "-1");
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());

  sv::MaxStepInfinite = false;
  sv::CaseChanged = false;
  Type(111, 1026, "-2");
  EXPECT_FALSE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Maximum Integration Step set to Infinite"});
  EXPECT_EQ(sv::RunParameters.HMAX, 0.0);
  EXPECT_TRUE(sv::CaseChanged);
  sv::MaxStepInfinite = true;

  // Times.
  Type(111, 1035, "0");
  Type(111, 1027, "10");
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(sv::RunParameters.TEND, 10.0);

  Type(111, 1035, "100");
  Type(111, 1027, "50");
  EXPECT_FALSE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been adjusted to fit Start time"});
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 100.0 + 1e-6);
  EXPECT_EQ(Text(111, 1027), "1.0000000E+02");

  sv::RunParameters.TTRAIN = 10.0;
  Type(111, 1035, "0");
  Type(111, 1027, "5");
  SelectTab(2);
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(sv::RunParameters.TEND, 10.0);
  EXPECT_EQ(Text(111, 1027), "1.0000000E+01");  // the pages were refreshed
  EXPECT_EQ(tab(), 4);

  Type(111, 1027, "ten");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Final Time"});
  Type(111, 1027, "20");
  Type(111, 1035, "?");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Initial Time"});

  // Prints only during an irradiation that ends before the final time: the
  // run would refuse this, so the page does, in the run's words.
  auto& p = sv::RunParameters;
  p.PRINTS = p.RADPRS = 30;
  p.TTRAIN = 300.0;
  Type(111, 1035, "0");
  Type(111, 1027, "400");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"PRINTS > RADPRS REQUIRED WHEN TEND > TSTART+TTRAIN\rTTRAIN IS THE "
                                                 "IRRADIATION PERIOD (RADTIME WHEN THERE IS ONE PULSE)\rAND RADPRS OF "
                                                 "THE PRINTS FALL INTO IT: SET PRINTS ABOVE RADPRS"});
  // Lowered below the irradiation, the final time is raised to its end and passes the next time.
  Type(111, 1027, "250");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(p.TEND, 300.0);
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());
  p.PRINTS = p.RADPRS = 0;
  p.TTRAIN = 0.0;

  // Pages without plain values are accepted untouched.
  for (int page : {1, 2, 3, 5, 7, 13, 15}) {
    refused = 0;
    SAVEPARAM(page, refused);
    EXPECT_EQ(refused, 0);
  }
}

TEST_F(PageTransfer, MiscellaneousAndIrradiationPageChecks) {
  int refused = 0;
  auto leave = [&](int page) {
    refused = 0;
    SAVEPARAM(page, refused);
    return refused == page;
  };

  // Temperature: the shown defaults mean "no temperature".
  for (const char* none : {"", " [298.15]", "298.15"}) {
    Type(118, 1066, none);
    Tick(118, 1088, true);
    EXPECT_FALSE(leave(12)) << none;
    EXPECT_EQ(sv::RunParameters.TEMP, 0.0);
    EXPECT_TRUE(sv::RunParameters.TABLETIMETEMP);
  }
  Type(118, 1066, "300");
  EXPECT_TRUE(leave(12));
  EXPECT_EQ(Messages(), std::vector<std::string>{"You may not use a table, when a temperature is specified"});
  EXPECT_EQ(sv::RunParameters.TEMP, 300.0);
  Tick(118, 1088, false);
  EXPECT_FALSE(leave(12));
  Type(118, 1066, "warm");
  EXPECT_TRUE(leave(12));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Temperature"});
  // A typed 0 is a temperature the run refuses, not "no temperature".
  for (const char* zero : {"0", "-0", "1E-400"}) {
    Type(118, 1066, zero);
    EXPECT_TRUE(leave(12)) << zero;
    EXPECT_EQ(Messages(), std::vector<std::string>{"TEMP MUST BE POSITIVE: TEMP=" + std::string(zero)});
  }
  Type(118, 1066, "300");
  EXPECT_FALSE(leave(12));

  // Irradiation.
  struct Case {
    const char *nrr, *dose, *width, *duration;
    bool refused;
    std::string message;
  };
  const Case cases[] = {
      {"-1", "0", "0", "0", false, "Negative pulse count set to 0"},
      {"3", "10", "2", "5", true, "Radiation finished before end of the last pulse"},
      {"3", "10", "2", "0", true, "Time of final Radiation must be > 0.0"},
      {"3", "10", "1", "5", false, ""},
      {"1", "dose", "1", "5", true, "Syntax error in Total Dose"},
      {"1", "1", "w", "5", true, "Syntax error in Pulse Width"},
      {"1", "1", "1", "x", true, "Syntax error in Total Duration"},
  };
  Type(111, 1035, "0");
  Type(111, 1027, "100");
  for (const auto& c : cases) {
    Type(106, 1054, c.nrr);
    Type(106, 1053, c.dose);
    Type(106, 1028, c.width);
    Type(106, 1034, c.duration);
    EXPECT_EQ(leave(14), c.refused) << c.message;
    const auto m = Messages();
    if (c.message.empty()) {
      EXPECT_TRUE(m.empty());
    }
    else EXPECT_EQ(m, std::vector<std::string>{c.message});
  }
  Type(106, 1054, "-1");
  Type(106, 1053, "0");
  Type(106, 1028, "0");
  Type(106, 1034, "0");
  sv::CaseChanged = false;
  leave(14);
  EXPECT_EQ(Text(106, 1054), "0");
  EXPECT_EQ(sv::RunParameters.NRR, 0);
  EXPECT_TRUE(sv::CaseChanged);  // the 0 shown is what a save writes
  Messages();
  ASSERT_EQ(sv::RunParameters.EPS, 1e-5);

  // The irradiation stretching past the final time raises it.
  Type(111, 1027, "5");
  Type(106, 1054, "1");
  Type(106, 1053, "20");
  Type(106, 1028, "10");
  Type(106, 1034, "10");
  EXPECT_FALSE(leave(14));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(Text(111, 1027), "1.0000000E+01");
}

TEST(PageChecks, CheckTimeAndCheckDose) {
  auto& p = sv::RunParameters;
  apptest::App();
  auto port = apptest::Record();
  p.EPS = 1e-5;
  p.TSTART = 0;
  p.TEND = 10;
  p.TTRAIN = 0;
  EXPECT_FALSE(CHECK_TIME());
  EXPECT_EQ(p.TEND, 10.0);
  p.TEND = 5;
  p.TTRAIN = 10;
  EXPECT_TRUE(CHECK_TIME());
  EXPECT_EQ(p.TEND, 10.0);  // exactly the end of the irradiation
  EXPECT_EQ(port->shown, std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  p.NRR = 3;
  p.RADTIME = 2;
  p.TTRAIN = 5;
  EXPECT_TRUE(CHECK_DOSE());
  p.TTRAIN = 6;
  EXPECT_FALSE(CHECK_DOSE());
}

