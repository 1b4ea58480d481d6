// SIGTERM, SIGHUP and SIGINT to the window act as its close box: raised in
// the process through the installed handler, a changed case is offered for
// saving (Cancel keeps the program and the edit), an unchanged window just
// ends, and a second signal while the first is handled ends the program at
// once with 128 + the signal's number.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/dialog_table.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "program_loop.h"
#include "case/case_document.h"
#include "desktop/close_signals.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

constexpr int CloseSignalsTaken[] = {SIGTERM, SIGHUP, SIGINT};

bool Ended() { return !ui::MainWindow() || !ui::MainWindow()->isVisible(); }

// The save question, answered by a function of the test.
class AnsweringPort final : public apptest::RecordingPort {
 public:
  std::function<char()> answering;
  char ask(Buttons b, bool yes, const std::string& caption, const std::string& text) override {
    apptest::RecordingPort::ask(b, yes, caption, text);
    return answering ? answering() : answer;
  }
};

class CloseSignalsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("closesignals", saved_, dir_));
    port_ = std::make_shared<AnsweringPort>();
    sv::SetMessagePort(port_);
    signals_ = std::make_unique<ui::CloseSignals>();
  }
  void TearDown() override {
    signals_.reset();
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  std::filesystem::path dir_;
  ui::SettingsRecord saved_;
  std::shared_ptr<AnsweringPort> port_;
  std::unique_ptr<ui::CloseSignals> signals_;
};

std::string SignalName(const ::testing::TestParamInfo<int>& i) {
  return i.param == SIGTERM ? "TERM" : i.param == SIGHUP ? "HUP" : "INT";
}

}  // namespace

// With an edit not saved: the save question comes as at Exit, and Cancel
// keeps the program and the edit. Before, the signal ended the program at
// once and the edit was lost.
TEST_P(CloseSignalsTest, AChangedCaseIsOfferedForSavingAndCancelKeepsIt) {
  sv::CaseChanged = true;
  port_->answer = 'C';
  ASSERT_EQ(::raise(GetParam()), 0);
  ASSERT_TRUE(apptest::SpinUntil([this] { return !port_->asked.empty(); })) << "the signal asked nothing";
  EXPECT_EQ(port_->asked.front().rfind("Do you want to save", 0), 0u) << port_->asked.front();
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(sv::CaseChanged);
  // Kept, the program takes the next signal as a first one again.
  port_->asked.clear();
  ASSERT_EQ(::raise(GetParam()), 0);
  ASSERT_TRUE(apptest::SpinUntil([this] { return !port_->asked.empty(); }));
  EXPECT_FALSE(Ended());
}

// Nothing changed: the window just ends, as its close box ends it.
TEST_P(CloseSignalsTest, AnUnchangedWindowEnds) {
  EXPECT_TRUE(apptest::RunProgramUntilItEnds([this] { ASSERT_EQ(::raise(GetParam()), 0); }));
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
}

// A second signal while the save question of the first is open ends the
// program at once, with 128 + the signal's number.
TEST_P(CloseSignalsTest, ASecondSignalWhileTheFirstIsHandledEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam();
  EXPECT_EXIT(
      {
        sv::CaseChanged = true;
        port_->answering = [signal] {
          ::raise(signal);
          return 'C';
        };
        ::raise(signal);
        apptest::SpinUntil([] { return false; }, 10000);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + signal), "");
}

// Once the first signal has ended the program (nothing changed), what is
// left to do on the way out can hold it no longer: a second signal ends it
// at once. Before, the first close counted as over and the second one was
// taken as a first one again, by an event loop that no longer ran.
TEST_P(CloseSignalsTest, ASecondSignalOnceTheProgramEndsEndsItAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam();
  EXPECT_EXIT(
      {
        if (!apptest::RunProgramUntilItEnds([signal] { ::raise(signal); }) || !Ended()) std::_Exit(2);
        ::raise(signal);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + signal), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignalsTest, ::testing::ValuesIn(CloseSignalsTaken), SignalName);
