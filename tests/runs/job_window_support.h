// Helpers of the job window tests: one program per suite with the example
// job and its two decay cases in its folder, the wait for a job's end, and
// the job list's rows.
#pragma once
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <string>

#include "../editors/editor_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"

namespace jobtest {

// A run or a job is under way, or its end has not been handled yet.
inline bool JobBusy() {
  return solvarion::ui::RunBusy() || solvarion::ui::TimerPending(solvarion::ui::TimerProc::JobPoll);
}

// Runs the event loop until the job's end has been handled (at most 60 s).
inline bool WaitForJob() {
  QElapsedTimer clock;
  clock.start();
  while (JobBusy() && clock.elapsed() < 60000) apptest::Spin(20);
  return !JobBusy();
}

// The text of control ID of dialog PAGE, trailing blanks removed.
inline std::string Field(int page, int id) {
  std::string t;
  solvarion::ui::DLGREADTEXT(solvarion::ui::DialogTable[page], id, t);
  return solvarion::Trim(t);
}

// Selects row ROW of the job list (1: the header, 2: step 1).
inline void SelectRow(int row) {
  solvarion::ui::DLGPUTINT(solvarion::ui::DialogTable[154], 1479, row, solvarion::ui::dlg_current);
}

// The program started once per suite in a fresh folder holding the example
// job (decay-job.slj) and its cases (decay-fast.slc, decay-slow.slc).
class JobWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("jobwindow", saved_, dir_));
    for (const char* f : {"decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
      std::filesystem::copy_file(std::filesystem::path(SOLVARION_EXAMPLES) / f, dir_ / f);
  }
  static void TearDownTestSuite() {
    WaitForJob();
    solvarion::ui::CaseChanged = false;
    solvarion::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    solvarion::ClearJob();
  }
  void TearDown() override {
    WaitForJob();
    solvarion::ui::SetFileChooser({});
  }
  static inline std::filesystem::path dir_;
  static inline solvarion::ui::SettingsRecord saved_;
};

}  // namespace jobtest
