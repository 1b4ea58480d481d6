// A command that stops a run asks first ("A simulation is running. ..."). A
// run that ends while that question is open closes it, and the command goes
// on as if there had been no run to stop: the question never stays to claim
// a run that is over. The run is held by its progress until the question is
// up; the questions are the program's own boxes, answered with their
// buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/dialogs/dialog_table.h"
#include "app/window/message_port.h"
#include "engine/base/messages.h"

using namespace solvarion::ui;
namespace sv = solvarion;

namespace {


// What the user meets after the command is given, as the boxes come: the run
// question (the run is let go once it is up), then the save question,
// answered Cancel with its button so that the program goes on. A run
// question still up once the run has ended is answered No after a limit
// (recorded), so that a fault fails the test rather than hanging it; any
// other box is closed with its default button (recorded).
class Questions {
 public:
  explicit Questions(jobtest::HeldRunProgress& progress) : progress_(progress) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(10);
  }
  std::vector<std::string> seen;
  bool runQuestionOutlivedTheRun = false;

 private:
  void look() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    const std::string text = box->text().toStdString();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    if (text.rfind("A simulation is running.", 0) == 0) {
      progress_.release();
      if (RunBusy()) return;
      if (!ended_.isValid()) ended_.start();
      if (ended_.elapsed() < 10000) return;
      runQuestionOutlivedTheRun = true;
      QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    } else if (QAbstractButton* cancel = box->button(QMessageBox::Cancel);
               cancel && text.rfind("Do you want to save", 0) == 0) {
      timer_.stop();
      QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (box->defaultButton()) {
      QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    }
  }
  jobtest::HeldRunProgress& progress_;
  QTimer timer_;
  QElapsedTimer ended_;
};

// A command that stops a run: how the user gives it, and the questions.
struct StoppingCommand {
  const char* name;
  int menu;  // 0: the main window's close box
  const char* runQuestion;
  const char* saveQuestionEnd;
};

const StoppingCommand StoppingCommands[] = {
    {"Exit", 30001, "A simulation is running.\nDo you want to stop it and leave Solvarion?", "before leaving?"},
    {"CloseBox", 0, "A simulation is running.\nDo you want to stop it and leave Solvarion?", "before leaving?"},
    {"StartWithoutIniFile", 30027, "A simulation is running.\nDo you want to stop it and start without the ini-file?",
     "before starting without the ini-file?"},
};

class RunEndsWhileAsked : public jobtest::JobWindowSuite,
                          public ::testing::WithParamInterface<StoppingCommand> {
 protected:
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
    sv::SetMessagePort(nullptr);
    apptest::Record();
    CaseChanged = false;
  }
};

}  // namespace

TEST_P(RunEndsWhileAsked, TheQuestionClosesAndTheCommandGoesOn) {
  const StoppingCommand& c = GetParam();
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  apptest::ShowTab(111);
  press::Type(111, 1027, "3");
  ASSERT_TRUE(CaseChanged);

  sv::SetMessagePort(std::make_shared<DesktopMessagePort>());
  const auto progress = std::make_shared<jobtest::HeldRunProgress>();
  sv::SetProgressPort(progress);
  press::Menu(1013);  // Go
  ASSERT_TRUE(RunBusy());
  ASSERT_TRUE(apptest::SpinUntil([&] { return progress->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(progress->held()) << "the run ended before the command";

  Questions q(*progress);
  if (c.menu) press::Menu(c.menu);
  else press::CloseBox();

  // The run question came, closed by itself once the run had ended, and the
  // command went on to the save question (Cancel: the program goes on with
  // the edit).
  ASSERT_FALSE(q.seen.empty());
  EXPECT_EQ(q.seen.front(), c.runQuestion);
  EXPECT_FALSE(q.runQuestionOutlivedTheRun) << "the question stayed after the run had ended";
  ASSERT_EQ(q.seen.size(), 2u) << q.seen.back();
  EXPECT_EQ(q.seen[1].rfind("Do you want to save the case file", 0), 0u) << q.seen[1];
  EXPECT_NE(q.seen[1].find(c.saveQuestionEnd), std::string::npos) << q.seen[1];
  EXPECT_FALSE(RunBusy());
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_TRUE(MainWindow()->isVisible());
  EXPECT_TRUE(CaseChanged);
}

INSTANTIATE_TEST_SUITE_P(RunStop, RunEndsWhileAsked, ::testing::ValuesIn(StoppingCommands),
                         [](const ::testing::TestParamInfo<StoppingCommand>& i) { return std::string(i.param.name); });
