#include "app/window/check_wait.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <optional>

#include "app/window/window_waits.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

constexpr const char* CommandWaitsText = "the command given waits for the check's verdict";

class CheckWaitDialog final : public CaseCheckWaitPort {
 public:
  bool waiting(std::chrono::milliseconds elapsed) override {
    // A check of another thread (a job's) has no window to keep; a check
    // begun while the events of another one are served waits plainly.
    if (!qApp || QThread::currentThread() != qApp->thread() || serving_) return true;
    // A command that ends or resets the program (Exit, the close box, the
    // session's end, Start without ini-file) is given again after the
    // check. A load's check (of a case file) has nothing of the user's
    // waiting for it: the command ends it at once. A change's waits for the
    // verdict, which the check's time limit bounds, so that the change the
    // user confirmed is taken or refused as ever first; the progress shows
    // at once and says that the command waits.
    if (!busy_) {
      if (CheckOfCaseFile())
        busy_.emplace("the case is being checked", [this] { ended_ = true; });
      else
        busy_.emplace("the case is being checked", [this] { commandWaits_ = true; });
    }
    if (ended_) return false;
    if (!dialog_ && (elapsed.count() >= CheckProgressDelayMs || commandWaits_)) {
      dialog_ = std::make_unique<QProgressDialog>("Checking the case ...", "Cancel", 0, 0, QApplication::activeWindow());
      dialog_->setWindowTitle("Solvarion");
      dialog_->setMinimumDuration(0);
      dialog_->setAutoReset(false);
      dialog_->setAutoClose(false);
      // Escape, wherever the focus is, cancels as Cancel does: the progress
      // must not go and leave the check on unseen.
      QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
      dialog_->show();
      dialog_->raise();
      dialog_->activateWindow();
      inputToIt_.emplace(dialog_.get());
    }
    // Before the progress shows, the window only paints: a click now must
    // not start another command on the case being checked. Once it shows,
    // it takes the user's input alone.
    if (commandWaits_ && dialog_ && !told_) {
      told_ = true;
      SETSTATUSTEXT(3, std::string("Please wait: ") + CommandWaitsText);
    }
    serving_ = true;
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    serving_ = false;
    return !ended_ && !(dialog_ && dialog_->wasCanceled());
  }
  void done() override {
    if (!qApp || QThread::currentThread() != qApp->thread() || serving_) return;
    inputToIt_.reset();
    dialog_.reset();
    busy_.reset();
    // The word goes with the wait; the command then acts.
    if (told_) SETSTATUSTEXT(3, "");
    ended_ = commandWaits_ = told_ = false;
  }

 private:
  std::optional<WindowWait> busy_;
  std::unique_ptr<QProgressDialog> dialog_;
  std::optional<InputToProgressAlone> inputToIt_;
  bool serving_ = false;
  bool ended_ = false;         // a command that ends the program ended the check
  bool commandWaits_ = false;  // such a command waits for the verdict
  bool told_ = false;          // and the user is told so
};

}  // namespace

std::shared_ptr<CaseCheckWaitPort> MakeCheckWaitPort() { return std::make_shared<CheckWaitDialog>(); }

}  // namespace solvarion::ui
