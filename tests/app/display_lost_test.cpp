// The window system can end the program from inside its event loop: when
// the display goes away, Qt calls exit(1) with the windows still open. The
// program then ends with that status, not with a crash in what exit() runs
// (the program's static objects and exit handlers). The same exit() is made
// here on the offscreen platform, in a child process.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "engine/base/messages.h"

namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

// Where the program is when its display goes away.
struct LostDisplayCase {
  const char* name;
  bool caseChanged;   // an edit not saved
  bool questionOpen;  // a question of the program's own is open
};

const LostDisplayCase LostDisplayCases[] = {
    {"Idle", false, false},
    {"WithAnEdit", true, false},
    {"WhileAQuestionIsOpen", true, true},
};

class DisplayLostTest : public ::testing::TestWithParam<LostDisplayCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(apptest::StartProgram("displaylost", saved_, dir_)); }
  void TearDown() override {
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  std::filesystem::path dir_;
  ui::SettingsRecord saved_;
};

// Runs in the child: the program's loop, and inside it (or inside the
// question's own loop) the exit() the window system makes.
[[noreturn]] void EndFromInsideTheLoop(const LostDisplayCase& c) {
  sv::CaseChanged = c.caseChanged;
  if (c.questionOpen) {
    sv::SetMessagePort(std::make_shared<ui::DesktopMessagePort>());
    QTimer::singleShot(0, qApp, [] {
      QTimer::singleShot(0, qApp, [] { std::exit(1); });
      (void)sv::ASK_NY("Do you want to go on?");
    });
  } else {
    QTimer::singleShot(0, qApp, [] { std::exit(1); });
  }
  ui::RunMessageLoop();
  std::_Exit(3);  // the loop ended otherwise
}

std::string CaseName(const ::testing::TestParamInfo<LostDisplayCase>& i) { return i.param.name; }

}  // namespace

TEST_P(DisplayLostTest, ExitFromInsideTheEventLoopEndsWithItsStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndFromInsideTheLoop(GetParam()), ::testing::ExitedWithCode(1), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, DisplayLostTest, ::testing::ValuesIn(LostDisplayCases), CaseName);
