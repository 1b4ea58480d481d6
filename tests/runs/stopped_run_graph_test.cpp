// The graph page after a run that stopped: it says that the run stopped and
// why (the report's error), for nothing has changed since and analysing
// again would stop the same way; the next run that completes draws its
// graph, and another case's page says nothing of the stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "../graphics/recording_canvas.h"
#include "job_window_support.h"
#include "engine/base/messages.h"
#include "graphics/graph_page.h"
#include "graphics/graph_renderer.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// The first case of the sums example with its readings, PE2 added.
std::string CaseWith(const std::string& pe2, const std::string& plot) {
  std::string text = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "ssd-comparison.slc");
  text.insert(text.find("DF1:"), pe2 + "\n");
  text.replace(text.find("PLOT(TIME; PE1)"), 15, plot);
  return text;
}

class StoppedRunGraph : public jobtest::JobWindowSuite {
 protected:
  void SetUp() override {
    port = apptest::Record();
    port->answer = 'N';
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "ssd-comparison.csv", dir_ / "ssd-comparison.csv",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
    CaseChanged = false;
  }
  void LoadText(const std::string& name, const std::string& text) {
    const fs::path c = dir_ / name;
    std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
    edtest::ChooseFile(c);
    press::Menu(30002);
    ASSERT_TRUE(CaseLoaded);
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  }
  // The texts the Graphics Output page draws now, as its picture shows it.
  static std::vector<std::string> PageTexts() {
    press::Tab(112);
    solvarion::ui::testing::RecordingCanvas dc(40.0, 1000, 600);
    DrawGraphPicture(dc, 1000, 600);
    std::vector<std::string> t;
    for (const auto& x : dc.texts) t.push_back(x.text);
    return t;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  std::shared_ptr<apptest::RecordingPort> port;
};

}  // namespace

TEST_F(StoppedRunGraph, ThePageSaysWhyTheRunStopped) {
  struct Case {
    const char* what;
    std::string text;
    std::string readings;  // ssd-comparison.csv
    std::string said;      // the message's first line
  };
  const std::string readings = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "ssd-comparison.csv");
  const Case cases[] = {
      {"a plot expression's overflow", CaseWith("PE2: OH*1E300*1E300", "PLOT(TIME; PE1, PE2)\nPLOT(PE2; PE1)"),
       readings, "The run stopped: PLOT EXPRESSION FAILS WITH OVERFLOW:"},
      {"a reading after the run's end", CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, DF1)"),
       "time (s);OH (umol/L)\n1.0E-5;5.9\n9.0E-5;4.0\n", "The run stopped: TIME VALUE IN DATA FILE OUT OF RANGE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_ / "ssd-comparison.csv", std::ios::binary | std::ios::trunc) << c.readings;
    LoadText("stops.slc", c.text);
    press::Menu(1013);  // Go
    ASSERT_TRUE(apptest::WaitForRun());
    EXPECT_FALSE(sv::RunActive);
    for (int plot : {1, 2}) {
      if (plot > sv::RunParameters.PlotCommandCount) break;
      DLGPUTINT(DialogTable[143], 1218, plot, dlg_position);
      const auto texts = PageTexts();
      EXPECT_TRUE(GraphFrame.NoGraphDrawn);
      bool said = false;
      for (const auto& t : texts) said = said || t.rfind(c.said, 0) == 0;
      EXPECT_TRUE(said) << ::testing::PrintToString(texts);
      EXPECT_TRUE(Has(texts, "No results to draw - see the Report")) << ::testing::PrintToString(texts);
      EXPECT_FALSE(Has(texts, "The setup has changed"));
      EXPECT_FALSE(Has(texts, "No graphics data available"));
    }
    DLGPUTINT(DialogTable[143], 1218, 1, dlg_position);

    // Mended and analysed again: the graph.
    std::ofstream(dir_ / "ssd-comparison.csv", std::ios::binary | std::ios::trunc) << readings;
    LoadText("stops.slc", CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)"));
    press::Menu(1013);
    ASSERT_TRUE(apptest::WaitForRun());
    const auto drawn = PageTexts();
    EXPECT_FALSE(GraphFrame.NoGraphDrawn) << ::testing::PrintToString(drawn);
    for (const auto& t : drawn) EXPECT_EQ(t.rfind("The run stopped", 0), std::string::npos) << t;
  }

  // A stop, then another case: its page says nothing of the run before.
  std::ofstream(dir_ / "ssd-comparison.csv", std::ios::binary | std::ios::trunc) << readings;
  LoadText("stops.slc", CaseWith("PE2: OH*1E300*1E300", "PLOT(TIME; PE1, PE2)"));
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  LoadText("other.slc", CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)"));
  const auto other = PageTexts();
  EXPECT_TRUE(Has(other, "No graphics data available")) << ::testing::PrintToString(other);
  for (const auto& t : other) EXPECT_EQ(t.rfind("The run stopped", 0), std::string::npos) << t;
}

// A run the user stops: its page says so, with the report's line.
TEST_F(StoppedRunGraph, ARunStoppedByTheUserSaysSo) {
  LoadText("stops.slc", CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)"));
  auto progress = std::make_shared<jobtest::HeldRunProgress>();
  sv::SetProgressPort(progress);
  press::Menu(1013);
  ASSERT_TRUE(apptest::SpinUntil([&] { return progress->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(progress->held());
  QCoreApplication::sendPostedEvents();
  press::Click(108, 1114);  // Stop Calculation
  progress->release();
  ASSERT_TRUE(apptest::WaitForRun());
  const auto texts = PageTexts();
  EXPECT_TRUE(Has(texts, "The run stopped: Calculation stopped by user")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "No results to draw - see the Report"));
}

// A case the run refuses though the window reads it (told on its load):
// before any run its page says so, with the run's message, not that there
// is nothing analysed; edited, or another case, it says nothing of it.
TEST_F(StoppedRunGraph, ACaseTheRunRefusesSaysSoBeforeAnyRun) {
  std::string refused = CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)");
  refused.insert(refused.find("PRINTS = 5\n") + 11, "SAVE refused.res\n");
  LoadText("refused.slc", refused);
  auto texts = PageTexts();
  EXPECT_TRUE(GraphFrame.NoGraphDrawn);
  bool said = false;
  for (const auto& t : texts)
    said = said || t.rfind("The run refuses this case: SAVE FILE WOULD REPLACE THE REPORT FILE", 0) == 0;
  EXPECT_TRUE(said) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "No results to draw - see the log")) << ::testing::PrintToString(texts);
  EXPECT_FALSE(Has(texts, "No graphics data available"));

  LoadText("other.slc", CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)"));
  texts = PageTexts();
  EXPECT_TRUE(Has(texts, "No graphics data available")) << ::testing::PrintToString(texts);
  for (const auto& t : texts) EXPECT_EQ(t.rfind("The run refuses", 0), std::string::npos) << t;
}

// A case read with errors is not run until it is loaded again: its page
// says so, as Analyze would, and does not invite an analysis.
TEST_F(StoppedRunGraph, ACaseReadWithErrorsSaysItWasNotLoaded) {
  std::string text = CaseWith("PE2: H2O2*1E6", "PLOT(TIME; PE1, PE2)");
  text.insert(text.find("PRINTS = 5\n") + 11, "EPS = 1,0E-6\n");
  const fs::path c = dir_ / "errors.slc";
  std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
  edtest::ChooseFile(c);
  press::Menu(30002);
  ASSERT_FALSE(CaseLoaded);
  const auto texts = PageTexts();
  EXPECT_TRUE(Has(texts, "The case file " + c.string() + " was not loaded")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "Mend the file and load it again"));
  EXPECT_FALSE(Has(texts, "No graphics data available"));
}
