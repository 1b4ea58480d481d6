#include "app/window/check_wait.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <optional>

#include "app/window/window_waits.h"

namespace solvarion::ui {

namespace {

class CheckWaitDialog final : public CaseCheckWaitPort {
 public:
  bool waiting(std::chrono::milliseconds elapsed) override {
    // A check of another thread (a job's) has no window to keep; a check
    // begun while the events of another one are served waits plainly.
    if (!qApp || QThread::currentThread() != qApp->thread() || serving_) return true;
    // A command that ends or resets the program (Exit, the close box, the
    // session's end, Start without ini-file) waits for the verdict, which
    // the check's time limit bounds, and is given again after it: the
    // change the user confirmed is taken or refused as ever first. Only
    // Cancel, the user's own choice, cancels the check.
    if (!busy_) busy_.emplace("the case is being checked", nullptr);
    if (!dialog_ && elapsed.count() >= CheckProgressDelayMs) {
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
    serving_ = true;
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    serving_ = false;
    return !(dialog_ && dialog_->wasCanceled());
  }
  void done() override {
    if (!qApp || QThread::currentThread() != qApp->thread() || serving_) return;
    inputToIt_.reset();
    dialog_.reset();
    busy_.reset();
  }

 private:
  std::optional<WindowWait> busy_;
  std::unique_ptr<QProgressDialog> dialog_;
  std::optional<InputToProgressAlone> inputToIt_;
  bool serving_ = false;
};

}  // namespace

std::shared_ptr<CaseCheckWaitPort> MakeCheckWaitPort() { return std::make_shared<CheckWaitDialog>(); }

}  // namespace solvarion::ui
