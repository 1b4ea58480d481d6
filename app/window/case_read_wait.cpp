#include "app/window/case_read_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/program_paths.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/window_waits.h"
#include "case/case_document.h"
#include "case/kept_window_calls.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

// The progress dialog of a run, for the read: the user's input goes to its
// Stop alone.
// A read has no share done nor time left to show: the bars, the percent
// and the times are hidden while it lasts.
constexpr int RunOnlyControls[] = {1023, 1410, 1300, 1301, 1019};

QWidget* ShowReadProgress(const std::string& path) {
  PROGRESS(0, 0);
  DialogObject& d = ProgressDialog();
  for (int id : RunOnlyControls)
    if (QWidget* w = d.widget(id)) w->hide();
  const PathPartsRecord parts = SplitPath(path);
  DLGPUTTEXT(d, 1020, "Loading Case file [" + Trim(parts.Name) + Trim(parts.Extension) + "]");
  QWidget* w = d.window();
  if (w) {
    w->show();
    w->raise();
    w->activateWindow();
  }
  return w;
}

void HideReadProgress() {
  DialogObject& d = ProgressDialog();
  if (QWidget* w = d.window()) {
    w->hide();
  }
  DLGPUTTEXT(d, 1020, " ");
  // A run shows them as it needs them (the job's bar 1019 only in a job).
  for (int id : {1023, 1410, 1300, 1301})
    if (QWidget* w = d.widget(id)) w->show();
  PROGRESS(-1, -1);
}

// The progress dialog as a read found it shown (a job's, whose check of its
// steps reads them): the read's own progress gives it back so, Stop and all,
// when it closes; a dialog not shown is not kept.
class ShownProgress {
 public:
  ShownProgress() {
    DialogObject& d = ProgressDialog();
    QWidget* w = d.window();
    if (!w || !w->isVisible()) return;
    shown_ = true;
    DLGREADTEXT(d, 1020, text_);
    for (int id : Kept)
      if (QWidget* c = d.widget(id)) visible_.emplace_back(id, c->isVisible());
  }
  void restore() const {
    if (!shown_) return;
    PROGRESS(0, 0);
    DialogObject& d = ProgressDialog();
    DLGPUTTEXT(d, 1020, text_);
    for (const auto& [id, visible] : visible_)
      if (QWidget* c = d.widget(id)) c->setVisible(visible);
    if (QWidget* w = d.window()) w->show();
  }

 private:
  static constexpr int Kept[] = {1023, 1410, 1300, 1301, 1019, 1488};
  bool shown_ = false;
  std::string text_;
  std::vector<std::pair<int, bool>> visible_;
};

class CaseReadWait final : public CaseReadPort {
 public:
  explicit CaseReadWait(std::shared_ptr<ReadLatch> latch) : latch_(std::move(latch)) {}
  void read(const std::string& path, const std::function<void()>& read) override {
    // A read of another thread (a run's, a job's) has no window to keep.
    if (!qApp || QThread::currentThread() != qApp->thread() || reading_) {
      read();
      return;
    }
    reading_ = true;
    // Outside a run the read may be stopped: the run flags tell the reader
    // (and every command of the window that the case is being worked on).
    // A read within a run is read whole.
    const bool stoppable = !RunActive;
    const bool stopBefore = StopRequest;
    if (stoppable) {
      StopRequest = false;
      RunActive = true;
    }
    KeptWindowCalls calls(true);
    std::atomic<bool> finished{false};
    // The reader's end wakes the wait at once (a job checks hundreds of
    // small cases: a tick's wait each would outlast their reads). It
    // outlives the reader, which is joined before it goes.
    QEventLoop loop;
    std::thread reader([&] {
      ThreadCaseWindowHooks hooks(calls);
      if (latch_) latch_->pass(path);
      read();
      finished = true;
      QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    {
      TimersHeld held;  // the file watch, the run poll: nothing acts on the case meanwhile
      // A command that ends the program (Exit, the main window's close box
      // as the window manager or the session's end gives it) stops a load
      // (a read within a run is waited for) and is done again after it.
      WindowWait busy(stoppable ? "a case is being loaded" : "a case is being read",
                      [stoppable] {
                        if (stoppable) StopRequest = true;
                      });
      wait(loop, finished, stoppable, path);
    }
    reader.join();
    if (stoppable) {
      RunActive = false;
      StopRequest = stopBefore;
    }
    reading_ = false;
    calls.doAll(CaseWindow());
  }

 private:
  // Serves the window's events until FINISHED: before the progress shows,
  // everything but the user's input (a click now must not start another
  // command on the case being read); then, the dialog taking the user's
  // input alone, all.
  static void wait(QEventLoop& loop, const std::atomic<bool>& finished, bool stoppable, const std::string& path) {
    QElapsedTimer clock;
    clock.start();
    // Its window may be gone (ended otherwise than by the read's end).
    QPointer<QWidget> dialog;
    std::optional<InputToProgressAlone> inputToIt;
    std::optional<ShownProgress> before;
    bool shown = false;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      const bool due = stoppable && !shown && clock.elapsed() >= ReadProgressDelayMs;
      // The dialog closed otherwise than by the read's end stops the read.
      const bool gone = shown && (!dialog || !dialog->isVisible());
      if (gone) StopRequest = true;
      if (finished || due || gone) loop.quit();
    });
    tick.start();
    while (!finished) {
      if (stoppable && !shown && clock.elapsed() >= ReadProgressDelayMs) {
        before.emplace();
        dialog = ShowReadProgress(path);
        inputToIt.emplace(dialog);
        shown = true;
      }
      const bool modal = dialog && dialog->isVisible();
      loop.exec(modal ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    inputToIt.reset();
    if (shown) {
      HideReadProgress();
      before->restore();
    }
  }

  std::shared_ptr<ReadLatch> latch_;
  bool reading_ = false;
};

}  // namespace

void ReadLatch::open() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
  }
  opened_.notify_all();
}

int ReadLatch::arrived() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(arrived_.size());
}

int ReadLatch::reads(const std::string& name) const {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(std::count_if(arrived_.begin(), arrived_.end(), [&](const std::string& path) {
    return std::filesystem::path(path).filename() == name;
  }));
}

bool ReadLatch::holding() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return waiting_ > 0;
}

void ReadLatch::pass(const std::string& path) {
  std::unique_lock<std::mutex> hold(lock_);
  arrived_.push_back(path);
  ++waiting_;
  opened_.wait(hold, [this] { return open_; });
  --waiting_;
}

std::shared_ptr<CaseReadPort> MakeCaseReadWait(std::shared_ptr<ReadLatch> latch) {
  return std::make_shared<CaseReadWait>(std::move(latch));
}

}  // namespace solvarion::ui
