// Status bar and tool bar of the main window.
#include "app/window/status_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <mutex>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/shown_text.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/shell_images.h"
#include "engine/base/common.h"

namespace solvarion::ui {

std::string SaveButtonTip;

namespace {

struct StatusState {
  std::mutex mutex;
  std::array<std::string, 4> texts;  // parts 1..3
  std::array<bool, 4> kept{};        // a word told to the user stands
  QPointer<QStatusBar> bar;
  std::array<QPointer<QLabel>, 4> labels;
  int firstWidth = 0;   // the first part's width as created
  int secondWidth = 0;  // the second part's width as created
};
StatusState& Status() {
  static StatusState s;
  return s;
}

struct ToolButtonDef {
  int command;       // 0: separator
  const char* tip;
};
constexpr std::array<ToolButtonDef, 10> ButtonDefs = {{
    {30022, "New case"},
    {30002, "Load case"},
    {30005, "Save case as"},
    {0, " "},
    {30023, "Graphics details (ALT+G)"},
    {1013, "Analyze (CTRL+F5)"},
    {0, " "},
    {30021, "Setup page and print font"},
    {30018, "Print last result (CTRL+P)"},
    {30028, "Nothing to save"},
}};

struct ToolState {
  QPointer<QToolBar> bar;
  std::array<QPointer<QAction>, 11> actions;  // 1..10
  std::array<std::string, 11> tips;
};
ToolState& Tools() {
  static ToolState t;
  return t;
}

QIcon ButtonIcon(int button) {
  QStyle* st = QApplication::style();
  switch (button) {
    case 1: return st->standardIcon(QStyle::SP_FileIcon);
    case 2: return st->standardIcon(QStyle::SP_DialogOpenButton);
    case 3: return st->standardIcon(QStyle::SP_DialogSaveButton);
    case 5: return ToolbarBitmap(159);
    case 6: return ToolbarBitmap(114);
    case 8: return ToolbarBitmap(113);
    case 9: return QIcon::fromTheme("document-print", PrinterIcon());
    case 10: return st->standardIcon(QStyle::SP_DialogSaveButton);
    default: return {};
  }
}

// The tip is the button's tool tip; the tip without its key, "(CTRL+F5)",
// is its name, which the icon-only button does not show but gives to
// screen readers and accessibility tools.
void NameButton(QAction* action, const std::string& tip) {
  const std::string name = Trim(tip.substr(0, tip.find(" (")));
  action->setText(QString::fromLatin1(name.c_str()));
  action->setToolTip(QString::fromLatin1(tip.c_str()));
}

void ShowPart(int part) {
  auto& s = Status();
  if (part < 1 || part > 3 || !s.labels[part]) return;
  std::string text;
  {
    std::lock_guard lock(s.mutex);
    text = s.texts[part];
  }
  s.labels[part]->setText(ShownText(text));
  FitStatusParts();
  s.labels[part]->repaint();  // shown at once, also during a long step
}

}  // namespace

void CREATESTATUSBAR(int parts, const int* rightEdges, int id) {
  auto& s = Status();
  DialogObject& main = MainDialog();
  if (!main.window()) return;
  if (!s.bar) {
    s.bar = new QStatusBar(main.window());
    s.bar->setObjectName("StatusBar" + QString::number(id));
    s.bar->setSizeGripEnabled(true);
    DlgAddBar(main, s.bar, false);
    int left = 0;
    for (int p = 1; p <= std::min(parts, 3); ++p) {
      auto* label = new QLabel(s.bar);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (rightEdges[p - 1] < 0) {
        // The last part takes the rest of the bar and cuts a long text (a
        // deep settings path) instead of widening the window for it.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        s.bar->addWidget(label, 1);
      } else {
        label->setFixedWidth(rightEdges[p - 1] - left);
        if (p == 1) s.firstWidth = rightEdges[0];
        if (p == 2) s.secondWidth = rightEdges[1] - left;
        s.bar->addWidget(label);
        left = rightEdges[p - 1];
      }
      s.labels[p] = label;
    }
  }
  {
    std::lock_guard lock(s.mutex);
    s.texts[1] = "Ready";
  }
  for (int p = 1; p <= 3; ++p) ShowPart(p);
}

void FitStatusParts() {
  auto& s = Status();
  if (QLabel* first = s.labels[1]; first && s.firstWidth > 0)
    first->setFixedWidth(std::max(s.firstWidth, first->sizeHint().width()));
  // The second part (the file and what became of it) shows its text whole
  // in the bar's font at every window font size, leaving the last part a
  // share of the bar; a long path is cut rather than widening the window.
  // The last part's text ("Simulation completed - see Report") is kept
  // whole too: on a narrow window the second part gives way first.
  if (QLabel* second = s.labels[2]; second && s.secondWidth > 0) {
    const int third = s.labels[3] && !s.labels[3]->text().isEmpty() ? s.labels[3]->sizeHint().width() + 30 : 0;
    const int room = s.bar ? s.bar->width() - (s.labels[1] ? s.labels[1]->width() : 0) - std::max(120, third) : 0;
    const int wanted = std::max(s.secondWidth, second->sizeHint().width());
    second->setFixedWidth(std::max(std::min(s.secondWidth, 120), std::min(wanted, room)));
  }
}

void SetStatusPart(int part, std::string_view text) {
  if (part < 1 || part > 3) return;
  auto& s = Status();
  const QCoreApplication* app = QCoreApplication::instance();
  const bool fromWork = app && QThread::currentThread() != app->thread();
  {
    std::lock_guard lock(s.mutex);
    if (s.kept[part] && fromWork) return;
    // The text it shows already (every run of a job says "Simulating ..."):
    // the worker does not wait for the window to paint it again.
    if (fromWork && s.texts[part] == Trim(std::string(text))) return;
    s.kept[part] = false;
    s.texts[part] = Trim(std::string(text));
  }
  // The widget is written on the user-interface thread; the worker waits.
  RunOnUiThread([part] { ShowPart(part); }, true);
}

void KeepStatusWord(int part) {
  if (part < 1 || part > 3) return;
  std::lock_guard lock(Status().mutex);
  Status().kept[part] = true;
}

std::string StatusPartText(int part) {
  if (part < 1 || part > 3) return {};
  std::lock_guard lock(Status().mutex);
  return Status().texts[part];
}

QStatusBar* StatusBarWindow() { return Status().bar.data(); }
QToolBar* ToolBarWindow() { return Tools().bar.data(); }

void BUILDTOOLBAR() {
  auto& t = Tools();
  DialogObject& main = MainDialog();
  if (!main.window() || t.bar) return;
  t.bar = new QToolBar(main.window());
  t.bar->setObjectName("ToolBar202");
  t.bar->setIconSize(QSize(16, 15));
  t.bar->setMovable(false);
  DlgAddBar(main, t.bar, true);
  // The buttons' tips show also while the window is not the active one (a
  // window manager that gives it no focus, a dialog of another program).
  t.bar->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
  for (int i = 1; i <= 10; ++i) {
    const ToolButtonDef& def = ButtonDefs[i - 1];
    t.tips[i] = def.tip;
    if (def.command == 0) {
      t.actions[i] = t.bar->addSeparator();
      continue;
    }
    QAction* a = t.bar->addAction(ButtonIcon(i), QString());
    NameButton(a, def.tip);
    const int command = def.command;
    // A click is the menu command of the same id.
    QObject::connect(a, &QAction::triggered, a, [command] { DLGSENDEVENT(MainDialog(), command, dlg_click); });
    t.actions[i] = a;
  }
}

void TOOLBARTIPTEXT(int button, std::string_view text) {
  if (button < 1 || button > 10) return;
  auto& t = Tools();
  t.tips[button] = Trim(std::string(text));
  if (t.actions[button] && ButtonDefs[button - 1].command != 0) NameButton(t.actions[button], t.tips[button]);
}

std::string ToolbarTipText(int button) {
  if (button < 1 || button > 10) return {};
  const auto& t = Tools();
  return t.tips[button].empty() ? std::string(ButtonDefs[button - 1].tip) : t.tips[button];
}

int ToolbarCommand(int button) { return button >= 1 && button <= 10 ? ButtonDefs[button - 1].command : 0; }

}  // namespace solvarion::ui
