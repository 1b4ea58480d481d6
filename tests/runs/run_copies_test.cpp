// Analyze of a changed case runs a copy beside it (NAME.tmp): the copy is
// written only over a copy the program wrote (its first line the mark), never
// over a file of the user's under that name, which refuses the run before
// anything is written. And the Tabular Data page's Import, like every other
// page button, is refused with a word during a run: its chooser never opens
// over the progress and its Stop.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../app/accessible_press.h"
#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/dialogs/dialog_table.h"
#include "case/run_copy_mark.h"
#include "engine/base/messages.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class RunCopies : public jobtest::JobWindowSuite {
 protected:
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
  }
  // decay-fast.slc loaded and changed on its page: its TEND typed anew.
  void LoadAndChange(const char* tend) {
    CaseChanged = false;  // the change of the row before is dropped
    press::LoadCase(dir_ / "decay-fast.slc");
    if (HasFatalFailure()) return;
    press::Tab(111);
    if (HasFatalFailure()) return;
    press::TypeAndLeave(DialogTable[111], 1027, tend);
    ASSERT_TRUE(CaseChanged);
  }
  fs::path Copy() const { return dir_ / "decay-fast.tmp"; }
};

TEST_F(RunCopies, AnalyzeWritesItsCopyOnlyOverACopyTheProgramWrote) {
  const std::string mark = sv::AnalyzeCopyMark((dir_ / "decay-fast.slc").string());
  const struct {
    const char* what;
    std::string there;  // the file at the copy's name ("": none)
    bool runs;
  } rows[] = {
      {"nothing there", "", true},
      {"the copy of the Analyze before", "(the copy of the Analyze before)", true},
      {"an empty file", "\n", true},
      {"the user's notes", "my notes\n", false},
      {"a case of the user's naming the copy", "$IDENTIFICATION\n continued from decay-fast.tmp\n$ENDDATA\n", false},
      {"the mark below the first line", "notes\n" + mark + "\n", false},
      {"a job's copy", sv::JobCopyMark((dir_ / "decay-job.slj").string(), 1, 1) + "\n$ENDDATA\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LoadAndChange("3");
    if (HasFatalFailure()) return;
    fs::remove(Copy());
    if (row.there == "(the copy of the Analyze before)") {
      press::Menu(1013);
      ASSERT_TRUE(apptest::WaitForRun());
      LoadAndChange("3");
      if (HasFatalFailure()) return;
    } else if (row.there == "\n") {
      std::ofstream(Copy(), std::ios::binary) << "";
    } else if (!row.there.empty()) {
      std::ofstream(Copy(), std::ios::binary) << row.there;
    }
    const std::string before = fs::exists(Copy()) ? apptest::ReadAll(Copy()) : std::string();
    fs::remove(dir_ / "decay-fast.res");
    auto port = edtest::Script();
    press::Menu(1013);  // Analyze
    ASSERT_TRUE(apptest::WaitForRun());
    if (row.runs) {
      EXPECT_TRUE(Has(port->status, "3:Simulation completed - see Report")) << (port->shown.empty() ? "" : port->shown[0]);
      const std::string copy = apptest::ReadAll(Copy());
      EXPECT_EQ(copy.substr(0, copy.find('\n')), mark);
      EXPECT_NE(copy.find("TEND"), std::string::npos);
    } else {
      ASSERT_EQ(port->shown.size(), 1u);
      EXPECT_EQ(port->shown[0].rfind("The file " + Copy().string() + " is not a copy Analyze wrote", 0), 0u)
          << port->shown[0];
      EXPECT_EQ(apptest::ReadAll(Copy()), before);
      EXPECT_FALSE(fs::exists(dir_ / "decay-fast.res"));
      // The case stays as the user changed it.
      EXPECT_TRUE(CaseChanged);
    }
  }
  fs::remove(Copy());
  CaseChanged = false;
}

// During a run (its worker held), Import on the Tabular Data page, by the
// mouse and by the accessibility interface, says the run is going on and
// opens no chooser; the chooser's own buttons, when it was left open as the
// run began, say so too. The run then ends as ever.
TEST_F(RunCopies, ImportDuringARunIsRefusedWithAWordAndOpensNothing) {
  CaseChanged = false;
  press::LoadCase(dir_ / "decay-fast.slc");
  if (HasFatalFailure()) return;
  for (const bool chooserOpen : {false, true}) {
    SCOPED_TRACE(chooserOpen ? "the chooser left open" : "no chooser");
    press::Tab(140);
    if (HasFatalFailure()) return;
    if (chooserOpen) {
      press::Click(140, 1258);
      ASSERT_TRUE(DialogTable[177].window() && DialogTable[177].window()->isVisible());
    }
    const auto run = std::make_shared<jobtest::HeldRunProgress>();
    sv::SetProgressPort(run);
    press::Menu(1013);
    ASSERT_TRUE(apptest::SpinUntil([&] { return run->held() || !RunBusy(); }, 60000));
    ASSERT_TRUE(run->held());
    auto port = edtest::Script();
    const std::string word = "3:Please wait: a simulation is running";
    if (!chooserOpen) {
      press::Tab(140);
      press::Click(140, 1258);
      EXPECT_TRUE(Has(port->status, word));
      port->status.clear();
      QWidget* import = DialogTable[140].widget(1258);
      ASSERT_NE(import, nullptr);
      press::AccessibleButton(import);
      EXPECT_TRUE(apptest::SpinUntil([&] { return Has(port->status, word); }));
      QWidget* chooser = DialogTable[177].window();
      EXPECT_TRUE(chooser == nullptr || !chooser->isVisible());
    } else {
      for (const int id : {1258, 1273, 1417}) {
        port->status.clear();
        press::Click(177, id);
        EXPECT_TRUE(Has(port->status, word)) << id;
      }
    }
    EXPECT_TRUE(port->shown.empty()) << port->shown.front();
    EXPECT_TRUE(port->asked.empty());
    run->release();
    ASSERT_TRUE(apptest::WaitForRun());
    if (QWidget* chooser = DialogTable[177].window()) chooser->hide();
  }
}

}  // namespace
