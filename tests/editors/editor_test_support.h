// Helpers of the editor tests: a message port that answers queries from a
// script, and a driver that answers the modal dialogs the editors open, in
// turn, through the dialog layer (puts, then a button event).
#pragma once
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "engine/base/messages.h"

namespace edtest {

using solvarion::ui::DialogObject;

// Records messages; questions take their answers from ANSWERS in turn
// ("C" when the script has run out).
class ScriptedPort : public apptest::RecordingPort {
 public:
  char ask(Buttons b, bool d, const std::string& c, const std::string& text) override {
    RecordingPort::ask(b, d, c, text);
    return next();
  }
  char askAll(const std::string& text) override {
    RecordingPort::askAll(text);
    return next();
  }
  std::deque<char> answers;

 private:
  char next() {
    if (answers.empty()) return 'C';
    const char a = answers.front();
    answers.pop_front();
    return a;
  }
};

inline std::shared_ptr<ScriptedPort> Script(std::deque<char> answers = {}) {
  auto port = std::make_shared<ScriptedPort>();
  port->answers = std::move(answers);
  solvarion::SetMessagePort(port);
  return port;
}

// What to do with one modal dialog when it is up.
using Step = std::function<void(DialogObject&)>;

// Answers the next modal dialogs with STEPS, one step per dialog shown (a
// dialog shown again after a refusal takes the next step). Steps left over
// when the editor returns are counted in Left().
class ModalDriver {
 public:
  explicit ModalDriver(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
    active_ = this;
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  ~ModalDriver() {
    if (active_ == this) active_ = nullptr;
  }
  std::size_t left() const { return steps_.size(); }
  int shown() const { return shown_; }
  std::vector<int> templates;  // the dialogs answered, in turn

 private:
  void poll() {
    if (active_ != this) return;  // the newest driver answers
    for (auto& [id, obj] : solvarion::ui::DialogTable.all()) {
      QWidget* w = obj->window();
      if (!obj->isModal() || !w || !w->isVisible() || w->property("answered").toBool()) continue;
      w->setProperty("answered", true);
      ++shown_;
      templates.push_back(id);
      if (steps_.empty()) {
        solvarion::ui::DLGSENDEVENT(*obj, 2, solvarion::ui::dlg_click);
        return;
      }
      Step s = std::move(steps_.front());
      steps_.pop_front();
      s(*obj);
      return;
    }
  }
  static inline ModalDriver* active_ = nullptr;
  std::deque<Step> steps_;
  QTimer timer_;
  int shown_ = 0;
};

// Steps: put texts (control id, text), then press button BUTTON.
inline Step Fill(std::vector<std::pair<int, std::string>> texts, int button = 1) {
  return [texts, button](DialogObject& d) {
    for (const auto& [id, text] : texts) solvarion::ui::DLGPUTTEXT(d, id, text);
    solvarion::ui::DLGSENDEVENT(d, button, solvarion::ui::dlg_click);
  };
}
inline Step Press(int button) { return Fill({}, button); }

// The file dialogs answer with P (every time), or with FILES in turn ("" once
// they have run out: the dialog cancelled).
inline void ChooseFile(const std::filesystem::path& p) {
  solvarion::ui::SetFileChooser(
      [p](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return p.string(); });
}
inline void ChooseFiles(std::vector<std::filesystem::path> files) {
  auto left = std::make_shared<std::vector<std::filesystem::path>>(std::move(files));
  solvarion::ui::SetFileChooser([left](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    if (left->empty()) return std::string();
    const std::string p = left->front().string();
    left->erase(left->begin());
    return p;
  });
}

using apptest::WaitForRun;

// The rows of list LIST as the dialog layer holds them.
inline std::vector<std::string> Items(DialogObject& d, int list) {
  std::vector<std::string> out;
  int n = 0;
  solvarion::ui::DLGREADINT(d, list, n, solvarion::ui::dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    solvarion::ui::DLGREADTEXT(d, list, t, i);
    out.push_back(t);
  }
  return out;
}
inline std::vector<std::string> Items(int page, int list) { return Items(solvarion::ui::DialogTable[page], list); }

// The text of control ID; whether it is checked; whether it is enabled.
inline std::string Text(DialogObject& d, int id) {
  std::string t;
  solvarion::ui::DLGREADTEXT(d, id, t);
  return t;
}
inline std::string Text(int page, int id) { return Text(solvarion::ui::DialogTable[page], id); }
inline bool Checked(DialogObject& d, int id) {
  bool on = false;
  solvarion::ui::DLGREADLOGICAL(d, id, on);
  return on;
}
inline bool Enabled(int page, int id) {
  bool on = false;
  solvarion::ui::DLGREADLOGICAL(solvarion::ui::DialogTable[page], id, on, solvarion::ui::dlg_enabled);
  return on;
}

// The lines of file P; whether LINES holds L.
inline std::vector<std::string> FileLines(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
inline bool Has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// Selects exactly the rows POSITIONS (1-based) of list LIST of PAGE.
inline void Select(int page, int list, std::vector<int> positions) {
  for (int i = 1; i <= 60; ++i) solvarion::ui::DLGPUTLOGICAL(solvarion::ui::DialogTable[page], list, false, i);
  for (int n : positions) solvarion::ui::DLGPUTLOGICAL(solvarion::ui::DialogTable[page], list, true, n);
}

// A click on line ROW (1-based) of list LIST of PAGE, as the mouse gives it.
inline void ClickRow(int page, int list, int row) {
  auto* view = qobject_cast<QAbstractItemView*>(solvarion::ui::DialogTable[page].widget(list));
  ASSERT_NE(view, nullptr);
  const QRect r = view->visualRect(view->model()->index(row - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  apptest::Spin(20);
}

// Sends the keys of TEXT to W one by one, as the keyboard would.
inline void TypeKeys(QWidget* w, const std::string& text) {
  if (!w) return;
  for (char ch : text) {
    const QString t(QChar::fromLatin1(ch));
    const int key = QChar::fromLatin1(ch).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
    QCoreApplication::sendEvent(w, &release);
  }
}

}  // namespace edtest
