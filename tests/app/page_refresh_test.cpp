// What the refresh of the pages and their read-back normalise: values, graph
// ranges, Graphics Setup and Tabular Data, and the job list of Identification.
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

// ---- What the refresh and the read-back normalise ----

TEST_F(PageTransfer, RefreshAndReadBackNormaliseValues) {
  auto& p = sv::RunParameters;
  // No pulses: shown as 0 and kept; duration and width fields disabled.
  EXPECT_EQ(p.NRR, 0);
  EXPECT_EQ(Text(106, 1054), "0");
  EXPECT_FALSE(Enabled(106, 1034));
  EXPECT_FALSE(Enabled(106, 1028));
  p.TTRAIN = 5;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(106, 1034));
  p.NRR = 2;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(106, 1028));

  // Prints without a time span, more irradiation prints than prints: shown
  // and read back as the case has them. The run refuses such a case and the
  // window's Analyze with it, naming the line; neither a showing nor a save
  // mends it on the way (the saved case would mean something else).
  p.TSTART = p.TEND = 10;
  p.PRINTS = 20;
  p.RADPRS = 30;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 20);
  EXPECT_EQ(p.RADPRS, 30);
  EXPECT_EQ(Text(117, 1067), "20");
  EXPECT_EQ(Text(117, 1064), "30");
  Type(117, 1064, "25");
  GET_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 20);
  EXPECT_EQ(p.RADPRS, 25);
  Type(111, 1027, "0");
  GET_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 20);
  EXPECT_EQ(Text(117, 1067), "20");
  p.RADPRS = 0;

  // Digits.
  Type(117, 1071, "99");
  GET_PARAMETERS();
  EXPECT_EQ(p.DIG, 99);
  EXPECT_TRUE(Messages().empty());
  Type(117, 1071, "150");
  GET_PARAMETERS();
  EXPECT_EQ(p.DIG, 99);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Number of digits limited to 99"});

  // Unreadable fields keep their values, the steps too (no text is the
  // automatic step); a negative largest step is the infinite one, 0.
  p.FSTSTP = 1e-9;
  p.EPS = 1e-4;
  p.HMAX = 2.0;
  SHOW_PARAMETERS();
  Type(111, 1024, "x");
  Type(111, 1025, "y");
  GET_PARAMETERS();
  EXPECT_EQ(p.EPS, 1e-4);
  EXPECT_EQ(p.FSTSTP, 1e-9);
  EXPECT_EQ(p.HMAX, 2.0);
  Type(111, 1026, "-3");
  GET_PARAMETERS();
  EXPECT_EQ(p.HMAX, 0.0);

  // The gas constant.
  p.R = 8.314472;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.R, 8.314472198486328);
  EXPECT_EQ(Current(118, 1513), 1);
  EXPECT_FALSE(Enabled(118, 1068));
  p.R = 0.0019872021;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.R, 0.0019872020930051804);
  EXPECT_EQ(Current(118, 1513), 2);
  p.R = 8.3;
  SHOW_PARAMETERS();
  EXPECT_EQ(Current(118, 1513), 3);
  EXPECT_TRUE(Enabled(118, 1068));
  EXPECT_EQ(Text(118, 1068), "8.3000000E+00");
  Type(118, 1068, "8.2");
  GET_PARAMETERS();
  EXPECT_EQ(p.R, 8.2);

  // A conversion factor given by a refreshable parameter's name.
  sv::ConvertDefault = false;
  sv::ConvertByUnit = true;
  sv::ConvertUnitText = "<DRATE ! per pulse";
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(118, 1070), "<DRATE");
  EXPECT_EQ(Current(118, 1510), 1);
  EXPECT_TRUE(Visible(118, 1070));
  EXPECT_FALSE(Visible(118, 1511));

  // Print-only lists: all, none.
  EXPECT_EQ(Text(117, 1159), "Print all species");
  EXPECT_EQ(Text(117, 1134), "Print none");
  p.PrintOnlyRPCount = 0;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(117, 1160), "Print no refreshable parameters");
  EXPECT_EQ(Text(117, 1137), "Print all");
  EXPECT_FALSE(Enabled(117, 1138));

  // An empty identification is an empty page: the case gains no line.
  EXPECT_EQ(p.IdentificationLineCount, 0);
  EXPECT_EQ(Text(154, 1048), "");
  EXPECT_EQ(Items(109, 1017), std::vector<std::string>{" - no concentrations specified -"});
  EXPECT_EQ(Items(106, 1018), (std::vector<std::string>{"", "", "", "         - no Primary Yields specified -"}));
  EXPECT_EQ(Items(105, 1012), std::vector<std::string>{" - no reactions specified -"});

  // The changed mark of the main window.
  sv::CaseChanged = true;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(101, 1099), "Case file   *");
  sv::CaseChanged = false;
}

TEST_F(PageTransfer, DefaultsResetTheGraphRangesAndLoadingTheTableView) {
  DLGPUTINT(Loaded(112), 1263, 7, dlg_position);
  DLGPUTINT(Loaded(140), 1262, 300, dlg_position);
  sv::DEFAULT_VALUES();
  for (int page : {112, 140}) {
    EXPECT_EQ(Ctl(page, 1262).position, 0);
    EXPECT_EQ(Ctl(page, 1262).maximum, 1000);
    EXPECT_EQ(Ctl(page, 1262).pagestep, 1000);
    EXPECT_EQ(Ctl(page, 1263).position, 0);
    EXPECT_EQ(Ctl(page, 1263).linestep, 1);
  }
  EXPECT_EQ(Ctl(112, 1263).maximum, 16);
  EXPECT_EQ(Ctl(140, 1263).maximum, 20);

  Tick(140, 1502, true);
  Tick(144, 1151, true);
  Tick(144, 1150, true);
  CurrentTable = 2;
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));
  EXPECT_EQ(Current(140, 1501), 1);
  EXPECT_EQ(Current(140, 1502), 0);
  EXPECT_EQ(Current(144, 1151), 0);
  EXPECT_EQ(Current(144, 1150), 0);
  EXPECT_EQ(CurrentTable, 0);
  EXPECT_FALSE(TableGraphView);

  // A file that cannot be opened: the warning, an empty document.
  EXPECT_FALSE(sv::LOADCASE("/nonexistent/folder/none.slc", true));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error opening input file :/nonexistent/folder/none.slc"});
}

// ---- Graphics Setup and Tabular Data ----

TEST_F(PageTransfer, GraphicsSetupFollowsThePlotCommands) {
  auto& p = sv::RunParameters;
  // No plot command.
  EXPECT_EQ(Ctl(143, 1218).maximum, 0);
  EXPECT_EQ(Text(143, 1217), "");
  for (int id : {1220, 1219, 1151, 1150, 1239}) {
    EXPECT_FALSE(Enabled(143, id));
    EXPECT_EQ(Current(143, id), 0);
  }
  for (int id : {1044, 1045, 30023, 1043, 1272}) EXPECT_FALSE(Enabled(143, id)) << id;

  sv::PlotExpressionList.allocate(2);
  sv::PlotExpressionList(1) = "PE1: A+B ! total";
  sv::PlotExpressionList(2) = "PE2: C";
  sv::PlotExpressionCount = 2;
  sv::PlotCommandList.allocate(3);
  sv::PlotCommandList(1) = "PLOT (TIME; PE1: XLOG)";
  sv::PlotCommandList(2) = "PLOT (PE2; PE1)";
  sv::PlotCommandList(3) = "PLOT (TIME; PE1, PE2: YLOG, GRID)";
  p.PlotCommandCount = 3;

  DLGPUTINT(Loaded(143), 1218, 5, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 3);
  EXPECT_EQ(Ctl(143, 1218).position, 3);
  EXPECT_EQ(Ctl(143, 1218).minimum, 1);
  EXPECT_EQ(Ctl(143, 1218).maximum, 3);
  EXPECT_EQ(Text(143, 1156), "PLOT (TIME; PE1, PE2: YLOG, GRID)");
  EXPECT_EQ(Current(143, 1219), 1);
  EXPECT_EQ(Current(143, 1151), 1);
  EXPECT_EQ(Current(143, 1220), 0);
  EXPECT_FALSE(Enabled(143, 1239));
  EXPECT_TRUE(Visible(112, 1262));  // linear x axis
  for (int id : {1044, 1045, 30023, 1043}) EXPECT_TRUE(Enabled(143, id)) << id;
  EXPECT_FALSE(Enabled(143, 1272));  // no data file
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\t A+B \t! total", "PE2:\t C"}));

  DLGPUTINT(Loaded(143), 1218, 0, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_EQ(Current(143, 1220), 1);
  EXPECT_FALSE(Visible(112, 1262));  // logarithmic x axis
  EXPECT_FALSE(Visible(112, 1410));
  EXPECT_FALSE(Enabled(143, 1239));

  DLGPUTINT(Loaded(143), 1218, 2, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(143, 1239));  // X is a plot expression, both axes linear

  // The plot spin is read back.
  DLGPUTINT(Loaded(143), 1218, 1, dlg_position);
  GET_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 1);

  // A data file with an expression enables the comparison.
  sv::DataFileList.allocate(1);
  sv::DataFileList.EntryLine(1) = "DF1: data.csv";
  sv::DataFileList.FileName(1) = "data.csv";
  sv::DataFileList.Comment(1) = "  measured";
  sv::DataFileCount = 1;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(143, 1272));
  EXPECT_EQ(Items(143, 1155), std::vector<std::string>{"DF1:\tdata.csv\t! measured"});
  sv::DataFileList.release();
  sv::DataFileCount = 0;
  sv::PlotExpressionCount = 0;
  sv::PlotExpressionList.release();
}

TEST_F(PageTransfer, TabularDataShowsTheCurrentTable) {
  auto& p = sv::RunParameters;
  const std::vector<std::string> lines = {
      "TABLE TIME TEMP", "0.0   300.0", "10.0  310.0", "20.0  320.0",
      "TABLE TEMP Re12", "300 1E5", "310 2E5",
      "TABLE FOO BAR", "1 2 3 4 5"};
  sv::TableLines.allocate(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) sv::TableLines(i + 1) = lines[i];
  p.TableLineCount = static_cast<int>(lines.size());
  sv::TableStore.TableFirstLine.allocate(3);
  sv::TableStore.TableRowCount.allocate(3);
  sv::TableStore.TableFirstLine(1) = 1;
  sv::TableStore.TableRowCount(1) = 3;
  sv::TableStore.TableFirstLine(2) = 5;
  sv::TableStore.TableRowCount(2) = 2;
  sv::TableStore.TableFirstLine(3) = 8;
  sv::TableStore.TableRowCount(3) = 1;
  sv::TableCount = 3;

  // None chosen.
  SHOW_PARAMETERS();
  EXPECT_EQ(Items(140, 1499),
            (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP", "TABLE TEMP Re12", "TABLE FOO BAR"}));
  EXPECT_EQ(Text(140, 1165), "The present case contains 3 table(s)");
  for (int id : {1419, 1259, 1260, 1501, 1502}) EXPECT_FALSE(Enabled(140, id));

  CurrentTable = 1;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing table number 1 out of 3 table(s)");
  EXPECT_EQ(Current(140, 1499), 2);
  EXPECT_EQ(Text(140, 1164), "TABLE\tTIME\tTEMP");
  EXPECT_EQ(TableHeadText, "time");
  EXPECT_EQ(Text(140, 1268), "Temperature table");
  EXPECT_EQ(Text(140, 1261), "with 3 entries");
  EXPECT_FALSE(Visible(140, 1274));
  EXPECT_EQ(Items(140, 1117), (std::vector<std::string>{"0.0\t300.0", "10.0\t310.0", "20.0\t320.0"}));
  EXPECT_TRUE(Enabled(140, 1502));
  EXPECT_TRUE(Visible(140, 1117));
  EXPECT_FALSE(Visible(140, 1023));

  CurrentTable = 2;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing table number 2 out of 3 table(s)");
  EXPECT_EQ(Current(140, 1499), 3);
  EXPECT_EQ(TableHeadText, "temp");
  EXPECT_EQ(Text(140, 1268), "Reaction table");

  CurrentTable = 3;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1268), "Unknown table type");
  EXPECT_TRUE(Visible(140, 1274));
  // Every value of the row, split as a run splits it.
  EXPECT_EQ(Items(140, 1117), std::vector<std::string>{"1\t2\t3\t4\t5"});

  // Graph view.
  Tick(140, 1502, true);
  SHOW_PARAMETERS();
  EXPECT_TRUE(TableGraphView);
  EXPECT_FALSE(Visible(140, 1117));
  EXPECT_TRUE(Visible(140, 1023));
  EXPECT_TRUE(Visible(140, 1262));
  EXPECT_FALSE(Visible(140, 1422));
  Tick(140, 1501, true);

  // A table number past the end shows the last table.
  sv::TableCount = 2;
  CurrentTable = 4;
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentTable, 2);
  EXPECT_EQ(Text(140, 1165), "Showing table number 2 out of 2 table(s)");
}

// ---- Identification with the job controls ----

TEST_F(PageTransfer, JobListRecomputesStartTimes) {
  JobState.JobMode = true;
  JobState.JobOpen = true;
  JobState.JobCycles = 3;
  solvarion::ENSURE_JOBS(2);
  JobState.StepCount = 2;
  JobSteps.StepStartTimes(1) = 0.0;
  JobSteps.StepDurations(1) = 10.0;
  JobSteps.StepCaseFiles(1) = "case1.slc";
  JobSteps.StepStartTimes(2) = 5.0;
  JobSteps.StepDurations(2) = 20.0;
  JobSteps.StepCaseFiles(2) = "case2.slc";
  JobName = "/jobs/demo.slj";
  JobState.JobChanged = false;
  SHOW_PARAMETERS();
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_EQ(JobSteps.StepStartTimes(2), 10.0);
  EXPECT_EQ(Text(154, 1482), "Job file   *");
  EXPECT_EQ(Text(154, 1483), "/jobs/demo.slj");
  EXPECT_EQ(Items(154, 1479), (std::vector<std::string>{"Step\tT_start (sec)\tDuration (sec)\tCase file",
                                                         "  1\t0.0000000E+00\t1.0000000E+01\tcase1.slc",
                                                         "  2\t1.0000000E+01\t2.0000000E+01\tcase2.slc"}));
  EXPECT_EQ(Ctl(154, 1485).position, 3);
  EXPECT_TRUE(Visible(154, 1479));
  EXPECT_EQ(Text(101, 1154), "Job");
  EXPECT_EQ(Ctl(101, 1011).items[0], "Identification and Job Control");

  solvarion::ClearJob();
  SHOW_PARAMETERS();
  EXPECT_FALSE(Visible(154, 1479));
  EXPECT_EQ(Text(101, 1154), "Case");
  EXPECT_EQ(Ctl(101, 1011).items[0], "Identification");
}

