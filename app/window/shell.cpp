// Start-up of the desktop program, the main dialog's handler, the message
// loop with its key filters, and the exit command.
#include "app/window/shell.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "app/bindings/bindings.h"
#include "app/dialogs/dialog_template.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/instance_lock.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/blocked_commands.h"
#include "app/window/fonts.h"
#include "app/window/row_buttons.h"
#include "app/window/shell_images.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

std::array<int, 15> TabIndex{};

const std::array<const char*, 15> TabTexts = {
    "Identification", "Reaction System", "Concentrations", "Integration Parameters",
    "Output Control", "Text Output", "Graphics Setup", "Graphics Output",
    "Exchange Equations", "Symbolic Constants", "Refreshable Parameters", "Miscellaneous",
    "Tabular Data", "Irradiation", "Isotopes"};

namespace {

InstanceLock& TheInstanceLock() {
  static InstanceLock lock;
  return lock;
}

bool IsLibrarian(int id) {
  for (int l : LibrarianTemplates())
    if (l == id) return true;
  return false;
}

// The accelerator keys of the main dialog, then the message filter.
class ShellEventFilter : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && IsKeyTarget(target)) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (int command = AcceleratorOf(key); command != 0 && ACCELCHAR(command, target)) return true;
    }
    return CHECKMESSAGE(target, event) || DLGFILTERMESSAGE(target, event);
  }

 private:
  // A key event reaches the filter once per widget it propagates to; take
  // it where it starts.
  static bool IsKeyTarget(QObject* target) {
    QWidget* focus = QApplication::focusWidget();
    return target == (focus ? focus : static_cast<QObject*>(QApplication::activeWindow()));
  }
};

}  // namespace

int AcceleratorOf(const QKeyEvent* key) {
  const DialogTemplate* t = LoadedTemplate(101);
  if (!t) return 0;
  QKeySequence pressed(key->keyCombination());
  // Alt with a character ("Alt and the character +") whatever the shift state.
  QKeySequence pressedText;
  if (!key->text().isEmpty() && (key->modifiers() & Qt::AltModifier))
    pressedText = QKeySequence(QStringLiteral("Alt+") + key->text());
  for (const Accelerator& a : t->accelerators) {
    QKeySequence want(QString::fromLatin1(a.keys.c_str()));
    if (want == pressed || (!pressedText.isEmpty() && want == pressedText)) return a.command;
  }
  return 0;
}

namespace {

void FailStartUp() {
  if (QWidget* splash = SplashDialog().window()) splash->hide();
  QMessageBox::critical(MainWindow(), "Error", "Error initializing application Solvarion", QMessageBox::Ok);
}

bool FolderWritable(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

// ---- Small shared services ----

const std::vector<int>& LibrarianTemplates() {
  static const std::vector<int> templates{121, 122, 123, 145, 147, 166, 169, 170, 172, 173, 177};
  return templates;
}

int TabOf(int pageTemplate) {
  for (std::size_t i = 0; i < PageTemplates.size(); ++i)
    if (PageTemplates[i] == pageTemplate) return TabIndex[i];
  return 0;
}

void SelectTab(int tab) {
  HideOtherPagesButtons(tab);
  DLGPUTINT(MainDialog(), 1011, tab, dlg_current);
}

void HideOtherPagesButtons(int tab) {
  for (int button : {1039, 1537, 1152, 1153, 1073}) {
    const bool own = (tab == TabOf(112) && button != 1039) || (tab == TabOf(105) && button == 1073) ||
                     (tab == TabOf(107) && button == 1039);
    if (!own) DLGPUTLOGICAL(MainDialog(), button, false, dlg_visible);
  }
}

int ShownTab() {
  int tab = 0;
  DLGREADINT(MainDialog(), 1011, tab, dlg_current);
  return tab;
}

// ---- Program paths and the single instance ----

bool SetModulePaths(const std::string& programFile) {
  // The folder's name is the file system's bytes: one that is no UTF-8 (a
  // Latin-1 "caf\xE9") would not survive a QString.
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string f = fs::absolute(fs::path(programFile), ec).lexically_normal().parent_path().string();
  if (ec || !FolderWritable(f)) {
    // A read-only program folder: settings and log go to the user's folder.
    f = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).toStdString();
    fs::create_directories(f, ec);
    f = fs::absolute(fs::path(f), ec).lexically_normal().string();
  }
  if (f.empty() || f.back() != '/') f += '/';
  ModulePaths.ProgramFolder = f;
  ModulePaths.LogFile = f + "Solvarion.log";
  ModulePaths.SettingsFile = f + "Solvarion.ini";
  PathParts = SplitPath(programFile);
  return true;
}

// Locks, then opens the log, so that a refused second copy never touches it.
bool OpenLogFile() {
  if (!TheInstanceLock().acquire(LockFileFor(ModulePaths.LogFile))) return false;
  // The log stays readable from outside while the program runs.
  CH(LogUnit).flushEachLine(true);
  return CH(LogUnit).open(ModulePaths.LogFile, false);
}

// ---- Start-up ----

namespace {
// The splash reads as a title card: a white panel, the program's name large.
void DressSplash(DialogObject& splash) {
  if (QWidget* panel = splash.widget(1002)) {
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
  }
  if (QWidget* name = splash.widget(1001)) {
    QFont big = name->font();
    big.setPointSize(22);
    big.setBold(true);
    name->setFont(big);
  }
  if (QWidget* subtitle = splash.widget(1003)) {
    QFont italic = subtitle->font();
    italic.setItalic(true);
    subtitle->setFont(italic);
  }
}
}  // namespace

bool StartUp(const std::string& programFile) {
  SetModulePaths(programFile);
  // Every control is drawn (and measured by the layout) in the window's
  // family, not in whatever the machine's default sans-serif family is.
  UseWindowFamily();
  if (!OpenLogFile()) {
    WARN("Unable to open the log file - Solvarion may already be running");
    return false;
  }
  // Splash, shown at once and hidden after 3000 ms.
  if (!DLGLOAD(124, SplashDialog())) {
    FailStartUp();
    return false;
  }
  DLGPUTTEXT(SplashDialog(), 1008, "Version 3.90");
  DLGMODELESS(SplashDialog(), 5, nullptr);
  if (QWidget* s = SplashDialog().window()) {
    s->setWindowIcon(ProgramIcon());
    DressSplash(SplashDialog());
  }
  StartTimerProc(TimerProc::S, 3000);

  // Every template with its handlers; the librarians exist hidden.
  for (int id : TemplateIds) {
    if (id == 124) continue;
    DialogObject& d = DialogTable[id];
    if (!DLGLOAD(id, d)) {
      FailStartUp();
      return false;
    }
    if (id == 101) {
      DLGSETHANDLER(d, 101, SOLVARIONSUB);
      DLGSETHANDLER(d, 101, SOLVARIONSUB, dlg_resized);
    }
    BindStartupHandlers(id);
    if (IsLibrarian(id) && !DLGMODELESS(d, 0, nullptr)) {
      FailStartUp();
      return false;
    }
  }

  // The main dialog; its opening creates the fifteen pages.
  if (!DLGMODELESS(MainDialog(), 5, nullptr)) {
    FailStartUp();
    return false;
  }
  SetDefaultOwner(MainWindow());
  MainWindow()->setWindowIcon(ProgramIcon());
  QApplication::setWindowIcon(ProgramIcon());
  DLGSETCAPTION(MainDialog(), "main_title");

  // Tab items: text and bound page.
  DialogObject& main = MainDialog();
  DLGPUTINT(main, 1011, 15, dlg_itemcount);
  for (int i = 0; i < 15; ++i) {
    TabIndex[i] = i + 1;
    DLGPUTTEXT(main, 1011, TabTexts[i], i + 1);
    DLGPUTINT(main, 1011, PageTemplates[i], i + 1);
  }
  DLGSETHANDLER(main, 1011, HandlerOf("CHANGETABSUB"));

  static ShellEventFilter filter;
  qApp->installEventFilter(&filter);
  RefuseCommandsPastModalDialogs();

  StartTimerProc(TimerProc::I, 10);
  return true;
}

int RunMessageLoop() { return QApplication::exec(); }

void ShutDown() {
  // A run still going (the program ended without its exit command) is
  // stopped and its worker joined while the program's state still lives.
  StopRunAndWait();
  KillAllTimers();
  DialogTable.releaseAll();
  TheInstanceLock().release();
}

// The shell's own handlers: the font dialog and the yes/no/all/cancel query.
void RegisterShell() {
  RegisterHandler("SETUPFONTS", SETUPFONTS);
  RegisterHandler("SETUP_YNAC", SETUP_YNAC);
}

// ---- The main dialog's handler ----

void SOLVARIONSUB(DialogObject& dialog, int id, int kind) {
  if (kind == dlg_opened && id == 101) {
    QWidget* tab = dialog.widget(1011);
    auto create = [tab](int page) { DLGMODELESS(DialogTable[page], 0, tab); };
    for (int page : {109, 106, 112, 111}) create(page);
    DialogObject& p111 = DialogTable[111];
    DLGPUTINT(p111, 1119, 3, dlg_itemcount);
    DLGPUTTEXT(p111, 1119, "Standard", 1);
    DLGPUTTEXT(p111, 1119, "Numerical", 2);
    DLGPUTTEXT(p111, 1119, "Ignore exchange equations", 3);
    for (int page : {107, 105, 117, 143, 142, 118, 138, 137, 154, 140, 141}) create(page);
  } else if (kind == dlg_resized) {
    RESIZING();
  } else if (kind == dlg_closed) {
    // The quit message: ends the running message loop (none runs when the
    // shell is driven directly, as the tests do).
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
  }
}

}  // namespace solvarion::ui
