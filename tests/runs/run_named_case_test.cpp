// Go on a case as it was named: a case file without an extension runs as the
// file the window shows, and a run that could not make a report tells why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "job_window_support.h"
#include "app/commands/case_commands.h"
#include "app/dialogs/dialog_layer.h"
#include "engine/base/common.h"
#include "engine/base/output_lock.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// Both tests go through Load and then Go. Load asserts nothing itself, so each test checks
// CaseLoaded before it starts a run.
class RunNamedCase : public jobtest::JobWindowSuite {
 protected:
  static void Load(const fs::path& file) {
    // The file is chosen first because the menu command takes it as the answer to its file
    // question.
    edtest::ChooseFile(file);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
};

TEST_F(RunNamedCase, ACaseWithoutExtensionRunsAsTheFileShown) {
  // Without overwrite_existing, copy_file throws if "plain" is already in the folder.
  fs::copy_file(dir_ / "decay-fast.slc", dir_ / "plain");
  Load(dir_ / "plain");
  ASSERT_TRUE(CaseLoaded);
  // Scripted only after the load, so the port holds just what the run says.
  auto port = edtest::Script();
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(Has(port->status, "3:Simulation completed - see Report")) << (port->shown.empty() ? "" : port->shown[0]);
  // With no extension to replace, the report's name is the case's plus .res: plain gives
  // plain.res.
  EXPECT_TRUE(fs::exists(dir_ / "plain.res"));
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(RunNamedCase, ARunThatMakesNoReportTellsWhy) {
  fs::copy_file(dir_ / "decay-fast.slc", dir_ / "other.slc", fs::copy_options::overwrite_existing);
  Load(dir_ / "other.slc");
  ASSERT_TRUE(CaseLoaded);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string said;  // a part of the message
  };
  // Declared outside the rows because spoil takes it by reference and it must stay held until the
  // run has ended.
  sv::OutputLock first;
  const std::string base = (dir_ / "other").string();
  const std::vector<Case> cases{
      {"another run writes its files", [&] { ASSERT_TRUE(first.take(base)); }, "Another run is writing the files of " + base},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT inside spoil leaves only the lambda; the row still runs.
    c.spoil();
    auto port = edtest::Script();
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    ASSERT_TRUE(apptest::WaitForRun());
    // Let go only after the run is over, and before the ASSERT that may leave the test.
    first.release();
    EXPECT_TRUE(Has(port->status, "3:Simulation stopped with error(s)"));
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_NE(port->shown[0].find(c.said), std::string::npos) << port->shown[0];
  }
}

}  // namespace
