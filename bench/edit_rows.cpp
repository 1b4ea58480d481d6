// The edits of the Reaction System page timed through the shown widgets.
#include "edit_rows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEventLoop>
#include <QTabBar>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/check_wait.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/messages.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
namespace ui = solvarion::ui;
using Clock = std::chrono::steady_clock;

constexpr int Page = 105, List = 1012, Librarian = 121;

// The user's presses and the window's words, in time: the longest wait from
// a press to the next word is the row's figure; the checks of the case made
// during a wait are told apart from the window's own share of it.
class Watch {
 public:
  void pressed() {
    since_ = Clock::now();
    checks_ = 0;
  }
  void checked(double ms) { checks_ += ms; }
  void said() {
    if (since_ == Clock::time_point{}) return;
    const double wait = std::chrono::duration<double, std::milli>(Clock::now() - since_).count();
    if (wait > longest_) {
      longest_ = wait;
      checksOfLongest_ = checks_;
    }
    own_ = std::max(own_, wait - checks_);
    since_ = {};
  }
  double longest() const { return longest_; }
  double checksOfLongest() const { return checksOfLongest_; }
  double own() const { return own_; }
  void reset() { *this = Watch(); }

 private:
  Clock::time_point since_{};
  double checks_ = 0;
  double longest_ = -1, checksOfLongest_ = -1, own_ = -1;
};

Watch& TheWatch() {
  static Watch w;
  return w;
}

// Questions are answered from a script (Yes when it has run out), at once:
// the answer is a press of the user.
class AnsweringPort : public solvarion::MessagePort {
 public:
  void show(Box, const std::string&, const std::string& text) override { heard(text); }
  char ask(Buttons, bool, const std::string&, const std::string& text) override { return answer(text); }
  char askAll(const std::string& text) override { return answer(text); }
  void setStatusText(int, const std::string&) override {}
  std::deque<char> answers;
  std::string last;

 private:
  void heard(const std::string& text) {
    TheWatch().said();
    last = text;
  }
  char answer(const std::string& text) {
    heard(text);
    const char a = answers.empty() ? 'Y' : answers.front();
    if (!answers.empty()) answers.pop_front();
    TheWatch().pressed();
    return a;
  }
};

// The window's wait for a check, timed: from the check's start (the first
// wait tells how long ago that was) to its end.
class TimedCheckPort final : public solvarion::CaseCheckWaitPort {
 public:
  bool waiting(std::chrono::milliseconds elapsed) override {
    if (!start_) start_ = Clock::now() - elapsed;
    return window_->waiting(elapsed);
  }
  void done() override {
    if (start_) TheWatch().checked(std::chrono::duration<double, std::milli>(Clock::now() - *start_).count());
    start_.reset();
    window_->done();
  }

 private:
  std::shared_ptr<solvarion::CaseCheckWaitPort> window_ = ui::MakeCheckWaitPort();
  std::optional<Clock::time_point> start_;
};

void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Fills each modal dialog that shows with the next texts and presses its
// button: OK (1) when there are texts, else Cancel (2).
class DialogAnswers {
 public:
  explicit DialogAnswers(std::vector<std::vector<std::pair<int, std::string>>> steps)
      : steps_(steps.begin(), steps.end()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(2);
  }

 private:
  void poll() {
    for (auto& [id, obj] : ui::DialogTable.all()) {
      QWidget* w = obj->window();
      if (!obj->isModal() || !w || !w->isVisible() || w->property("answered").toBool()) continue;
      w->setProperty("answered", true);
      TheWatch().said();
      if (steps_.empty()) {
        ui::DLGSENDEVENT(*obj, 2, ui::dlg_click);
        return;
      }
      const auto texts = std::move(steps_.front());
      steps_.pop_front();
      for (const auto& [control, text] : texts) ui::DLGPUTTEXT(*obj, control, text);
      TheWatch().pressed();
      ui::DLGSENDEVENT(*obj, 1, ui::dlg_click);
      return;
    }
  }
  std::deque<std::vector<std::pair<int, std::string>>> steps_;
  QTimer timer_;
};

bool Press(int page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(ui::DialogTable[page].widget(id));
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  b->click();
  return true;
}

bool SelectRow(int row) {
  auto* v = qobject_cast<QAbstractItemView*>(ui::DialogTable[Page].widget(List));
  if (!v || !v->model() || row > v->model()->rowCount()) return false;
  v->clearSelection();
  v->setCurrentIndex(v->model()->index(row - 1, 0));
  Spin(150);  // the page follows the selection (its buttons, the formula)
  return true;
}

// The page's own refresh after the change (a timer of 100 ms) is part of
// the answer: run at once, it ends the wait.
void Settle() {
  if (ui::TimerPending(ui::TimerProc::F)) ui::TickNow(ui::TimerProc::F);
  TheWatch().said();
}

std::string CaseText(int n) {
  std::string text = "$IDENTIFICATION\n Large case of " + std::to_string(n) + " reactions\n\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= n; ++i) text += "RE" + std::to_string(i) + ": A" + std::to_string(i) + " = B" + std::to_string(i) + "; A=0.5\n";
  text += "\n$CONCENTRATIONS\n";
  for (int i = 1; i <= n; ++i) text += "CON(A" + std::to_string(i) + ") = 1.0\n";
  text += "\n$INTEGRATION\nTSTART = 0\nTEND = 2\nEPS = 1.0E-6\n\n$GRAPHICS\nPE1: A1\nPE2: B1\nPLOT(TIME; PE1, PE2)\n\n$ENDDATA\n";
  return text;
}

// A library of 100 reactions numbered past the case, every REFUSED-th (0:
// none) written as the run refuses it.
fs::path Library(const fs::path& folder, int n, int refused) {
  const fs::path file = folder / ("library-" + std::to_string(refused) + ".sta");
  std::ofstream out(file);
  out << "$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= 100; ++i)
    out << "RE" << n + 1000 + i << ": P" << (refused ? "B" : "A") << i << (refused && i % refused == 0 ? " + = Q" : " = Q") << i << "; A=1\n";
  return file;
}

}  // namespace

std::vector<EditRow> MeasureEdits(const fs::path& folder, int n) {
  std::vector<EditRow> rows;
  const fs::path file = folder / "edits.slc";
  std::ofstream(file) << CaseText(n);
  solvarion::SetCaseCheckWaitPort(std::make_shared<TimedCheckPort>());
  auto port = std::make_shared<AnsweringPort>();
  solvarion::SetMessagePort(port);
  ui::SetFileChooser([file](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return file.string(); });
  ui::SOLVARIONCASEFILE(ui::MainDialog(), 30002, ui::dlg_click);
  ui::SetFileChooser({});
  Spin(300);
  auto* tabs = ui::MainDialog().widget(1011) ? ui::MainDialog().widget(1011)->findChild<QTabBar*>() : nullptr;
  if (!solvarion::CaseLoaded || !tabs) {
    rows.push_back({"edits", -1, "", "the case did not load"});
    return rows;
  }
  tabs->setCurrentIndex(ui::TabOf(Page) - 1);
  Spin(300);
  if (ui::TimerPending(ui::TimerProc::F)) ui::TickNow(ui::TimerProc::F);

  // One edit: ROW selected (0: none), BUTTON pressed, the dialogs answered
  // with TEXTS, the questions with ANSWERS.
  const auto edit = [&](const std::string& label, int row, int page, int button,
                        std::vector<std::vector<std::pair<int, std::string>>> texts, std::deque<char> answers,
                        const std::function<void()>& before = {}) {
    EditRow r{label + ", " + std::to_string(n) + " reactions", -1, "", ""};
    std::fprintf(stderr, "%s ...\n", r.label.c_str());
    if (row > 0 && !SelectRow(row)) r.problem = "no row " + std::to_string(row);
    if (before) before();
    port->answers = std::move(answers);
    port->last.clear();
    TheWatch().reset();
    DialogAnswers dialogs(std::move(texts));
    TheWatch().pressed();
    if (r.problem.empty() && !Press(page, button)) r.problem = "the button is not there or greyed";
    Settle();
    r.answerMs = TheWatch().longest();
    r.checkMs = TheWatch().checksOfLongest();
    r.ownMs = TheWatch().own();
    r.outcome = port->last.empty() ? "taken" : port->last.substr(0, port->last.find('\r'));
    if (!port->last.empty()) std::fprintf(stderr, "  %s\n", port->last.substr(0, 400).c_str());
    rows.push_back(std::move(r));
    Spin(50);
  };
  const std::string next = std::to_string(n + 1);
  edit("Add taken", 0, Page, 1042, {{{1080, next}, {1074, "A1 = C1"}, {1075, "1"}}}, {});
  edit("Add refused", 0, Page, 1042, {{{1080, std::to_string(n + 2)}, {1074, "A1 + = C1"}, {1075, "1"}}}, {});
  edit("Edit taken", 500, Page, 1039, {{{1075, "2"}}}, {});
  edit("Edit refused", 500, Page, 1039, {{{1074, "A500 + = B500"}}}, {});
  edit("Insert taken", 500, Page, 1072, {{{1074, "X1 = Y1"}, {1075, "1"}}}, {});
  edit("Insert refused", 500, Page, 1072, {{{1074, "X2 + = Y2"}, {1075, "1"}}}, {});
  edit("Remove of one reaction named by a concentration", 700, Page, 1070, {}, {'Y', 'Y'});
  edit("Remove of one reaction named by a plot", 1, Page, 1070, {}, {'Y', 'Y'});
  for (int refused : {0, 10}) {
    const fs::path lib = Library(folder, n, refused);
    edit(refused ? "Accept all of 100, 10 refused" : "Accept all of 100 taken", 0, Librarian, 5, {}, {}, [&] {
      ui::SetFileChooser([lib](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return lib.string(); });
      Press(Page, 1071);
      ui::SetFileChooser({});
      Spin(100);
    });
  }
  ui::CaseChanged = false;
  solvarion::SetCaseCheckWaitPort(ui::MakeCheckWaitPort());
  return rows;
}

}  // namespace bench
