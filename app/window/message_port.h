// Message boxes, queries, status bar and progress dialog for the engine's
// routines on the desktop. Calls from the worker thread are carried to the
// user-interface thread (blocking for boxes and queries); no widget is
// touched from the worker.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "engine/base/messages.h"

namespace solvarion::ui {

class DesktopMessagePort : public MessagePort {
 public:
  void show(Box kind, const std::string& caption, const std::string& text) override;
  char ask(Buttons buttons, bool defaultYes, const std::string& caption, const std::string& text) override;
  char askAll(const std::string& text) override;
  void setStatusText(int part, const std::string& text) override;
  void waitCursor(bool on) override;
};

class DesktopProgressPort : public ProgressPort {
 public:
  bool hasWindow() const override;
  void open() override;
  void hideWindow() override;
  void close() override;
  void putText(int control, const std::string& text) override;
  void putInt(int control, int value) override;
  void setEnabled(int control, bool enabled) override;

  // What the worker put and the window has not shown yet (shared with the
  // window thread's posted showing, which may outlive the port).
  struct Puts;

 private:
  std::shared_ptr<Puts> puts_;
  // Whether the engine opened the dialog and has not closed it: read by the
  // worker at every progress call, so it never waits for the window thread.
  std::atomic<bool> open_{false};

 public:
  DesktopProgressPort();
};

// While it lives, a question the desktop port asks on the user-interface
// thread is about a state that may end while it is open (a run that
// finishes): the question closes by itself once HOLDS turns false, and
// ended() then says so (the answer read is then no answer of the user's).
class QuestionWhile {
 public:
  explicit QuestionWhile(std::function<bool()> holds);
  ~QuestionWhile();
  QuestionWhile(const QuestionWhile&) = delete;
  QuestionWhile& operator=(const QuestionWhile&) = delete;
  bool ended() const { return ended_; }

 private:
  friend class DesktopMessagePort;
  std::function<bool()> holds_;
  QuestionWhile* outer_;
  bool ended_ = false;
};

// Installs both ports.
void InstallDesktopPorts();

// The question the query dialog 163 shows (put by askAll before it runs).
extern std::string QueryQuestion;

// Runs F on the user-interface thread and waits for it (at once when called
// there).
void RunOnUiThread(const std::function<void()>& f, bool wait = true);

}  // namespace solvarion::ui
