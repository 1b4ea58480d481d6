// Helpers of the job window tests: one program per suite with the example
// job and its two decay cases in its folder, the wait for a job's end, and
// the job list's rows.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "../editors/editor_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/message_port.h"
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

// Holds the thread that calls wait() until release() (at once after it).
class ThreadHold {
 public:
  void wait() {
    std::unique_lock lock(m_);
    if (released_) return;
    held_ = true;
    wake_.wait(lock, [this] { return released_; });
  }
  bool held() {
    std::lock_guard lock(m_);
    return held_;
  }
  void release() {
    {
      std::lock_guard lock(m_);
      released_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable wake_;
  bool held_ = false, released_ = false;
};

// The window's progress dialog, holding the job's thread at the first update
// of bar BAR in run HOLDRUN until the test lets it go (0: never): the run's
// own bar (1023) during the run, the job's bar (1019) as the job tells the
// run it is about to begin, its step's case prepared (the run before over).
class HoldingProgress final : public solvarion::ui::DesktopProgressPort {
 public:
  explicit HoldingProgress(int holdRun, int bar = 1023) : holdRun_(holdRun), bar_(bar) {}
  void putInt(int control, int value) override {
    solvarion::ui::DesktopProgressPort::putInt(control, value);
    if (control != bar_ || solvarion::JobCurrentStep.load() != holdRun_) return;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    hold_.wait();
  }
  bool held() { return hold_.held(); }
  void release() { hold_.release(); }

 private:
  int holdRun_, bar_;
  ThreadHold hold_;
};

// The window's progress dialog, holding a case run's worker at its bar's
// first update until the test lets it go.
class HeldRunProgress final : public solvarion::ui::DesktopProgressPort {
 public:
  void putInt(int control, int value) override {
    solvarion::ui::DesktopProgressPort::putInt(control, value);
    if (control != 1023 || QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    hold_.wait();
  }
  bool held() { return hold_.held(); }
  void release() { hold_.release(); }

 private:
  ThreadHold hold_;
};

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
