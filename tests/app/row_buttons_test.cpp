// The buttons of the main window's row below the tabs belong to pages: the
// Graphics Output page's "Colours and lines" and "Refresh" are not left on
// the page that comes after it, whoever changes the page.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "window_press.h"

namespace fs = std::filesystem;
namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

class RowButtons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("rowbuttons", saved_, dir_)); }
  static void TearDownTestSuite() {
    sv::CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  void TearDown() override { ui::SetFileChooser({}); }
  static bool Shown(int id) {
    QWidget* w = ui::MainDialog().widget(id);
    return w && w->isVisible();
  }
  static inline fs::path dir_;
  static inline ui::SettingsRecord saved_;
};

}  // namespace

TEST_F(RowButtons, NewJobFromTheGraphicsPageLeavesNoneOfItsButtons) {
  const fs::path file = dir_ / "first-case.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", file, fs::copy_options::overwrite_existing);
  press::LoadCase(file);
  press::Tab(112);
  ASSERT_TRUE(apptest::SpinUntil([] { return Shown(1537); })) << "the graph page shows no Colours and lines";
  apptest::Record()->answer = 'Y';  // the present case begins the job
  ui::SetFileChooser([file](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return file.string();
  });
  press::Menu(1046);
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::TimerPending(ui::TimerProc::G); }));
  ASSERT_NE(ui::ShownTab(), ui::TabOf(112));
  for (int id : {1537, 1073, 1152, 1153}) EXPECT_FALSE(Shown(id)) << id << " stays on tab " << ui::ShownTab();
}
