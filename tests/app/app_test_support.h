// Shared helpers of the desktop tests: one QApplication for the process, a
// message port that records instead of showing boxes, fresh temp folders.
#pragma once
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "engine/base/messages.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"

namespace apptest {

// Drawn off screen (QT_QPA_PLATFORM=offscreen), the program sees three
// screens side by side: a large first one, then 1024 x 768 and 800 x 600
// (tests/data/screens/offscreen.json); a test moves the main window onto
// the screen it needs.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  // Once, through the platform's name: the program's arguments stay its own.
  static QApplication* app = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SOLVARION_TEST_DATA "/screens/offscreen.json");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Records every message; queries answer with a preset letter.
class RecordingPort : public solvarion::MessagePort {
 public:
  void show(Box, const std::string& caption, const std::string& text) override {
    std::lock_guard lock(mutex);
    shown.push_back(text);
    captions.push_back(caption);
  }
  char ask(Buttons, bool, const std::string&, const std::string& text) override {
    std::lock_guard lock(mutex);
    asked.push_back(text);
    return answer;
  }
  char askAll(const std::string& text) override {
    std::lock_guard lock(mutex);
    asked.push_back(text);
    return answer;
  }
  void setStatusText(int part, const std::string& text) override {
    std::lock_guard lock(mutex);
    status.push_back(std::to_string(part) + ":" + text);
  }
  std::vector<std::string> shown, captions, asked, status;
  char answer = 'N';
  std::mutex mutex;
};

// Installs a fresh recording port and returns it.
inline std::shared_ptr<RecordingPort> Record() {
  auto port = std::make_shared<RecordingPort>();
  solvarion::SetMessagePort(port);
  return port;
}

// A fresh empty folder under the system's temp folder, removed at exit.
inline std::filesystem::path TempDir(const std::string& tag) {
  struct Folders {
    std::vector<std::filesystem::path> made;
    ~Folders() {
      std::error_code ec;
      for (auto& p : made) std::filesystem::remove_all(p, ec);
    }
  };
  static Folders folders;
  static std::mt19937_64 rng{std::random_device{}()};
  auto dir = std::filesystem::temp_directory_path() / ("solvarion_" + tag + "_" + std::to_string(rng()));
  std::filesystem::create_directories(dir);
  folders.made.push_back(dir);
  return dir;
}

// Runs the event loop for MS milliseconds.
inline void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The pixels of the picture shown in label W that are not white; -1 when W
// is no label.
inline int InkOf(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  if (!label) return -1;
  const QImage image = label->pixmap().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return ink;
}

// Runs the event loop until DONE holds (checked every 10 ms), at most
// LIMIT ms: timers of the program fire late on a loaded machine.
template <class Done>
inline bool SpinUntil(Done done, int limit = 10000) {
  for (int waited = 0; !done(); waited += 10) {
    if (waited >= limit) return false;
    Spin(10);
  }
  return true;
}

// Runs the event loop until the window's deferred drawing and layout have
// run (the timers that redraw a drawn area or lay the window out), then
// handles what they posted: an event that restarts such a timer pushes the
// drawing later than any fixed pause on a loaded machine.
inline bool WaitForRedraw(int limit = 10000) {
  using solvarion::ui::TimerPending;
  using solvarion::ui::TimerProc;
  Spin(10);  // what is posted already, which may start such a timer
  const bool done = SpinUntil(
      [] {
        for (TimerProc p : {TimerProc::G, TimerProc::P, TimerProc::E, TimerProc::R, TimerProc::A, TimerProc::F,
                            TimerProc::Resize})
          if (TimerPending(p)) return false;
        return true;
      },
      limit);
  Spin(10);
  return done;
}

// Runs the event loop until the tab switch that a load or New starts (the
// first tab shown a moment later) has run: late on a loaded machine, it
// would otherwise switch the tab in the middle of what the test does next.
inline bool WaitForTabSwitch() {
  return SpinUntil([] { return !solvarion::ui::TimerPending(solvarion::ui::TimerProc::J); });
}

// The progress of a check of the case ("Checking the case ..."), when it
// shows.
inline QProgressDialog* CheckProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && p->labelText() == "Checking the case ...")
      return p;
  return nullptr;
}

// Waits (a minute at most) until the run started with Go has ended.
inline bool WaitForRun() {
  QElapsedTimer clock;
  clock.start();
  while (solvarion::ui::RunBusy() && clock.elapsed() < 60000) Spin(20);
  return !solvarion::ui::RunBusy();
}

// Runs the case at PATH on this thread the way every run of the program
// goes: from the flags a run starts from (a Stop pressed in an earlier test
// does not reach it) to the end its starter gives it.
inline solvarion::RunOutcome RunCaseHere(const std::string& path) {
  solvarion::BeginRun();
  solvarion::RunOutcome outcome = solvarion::RunCaseOnWorker(path);
  solvarion::RunActive = false;
  return outcome;
}

// Shows tab page PAGE (its template number); the start-up's own deferred
// steps may still switch tabs on a busy machine, so the switch is repeated
// until it holds.
inline void ShowTab(int page) {
  for (int i = 0; i < 50; ++i) {
    solvarion::ui::SelectTab(solvarion::ui::TabOf(page));
    Spin(20);
    int tab = 0;
    solvarion::ui::DLGREADINT(solvarion::ui::MainDialog(), 1011, tab, solvarion::ui::dlg_current);
    if (tab == solvarion::ui::TabOf(page)) return;
  }
}

// The whole file as bytes.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the event loop until the deferred start-up that StartUp schedules
// (settings and case, then the first tab selected) has run: on a loaded
// machine it takes longer than a fixed pause, and its tab selection would
// otherwise come in the middle of the first test.
inline bool WaitForStartUp() {
  using solvarion::ui::TimerPending;
  using solvarion::ui::TimerProc;
  const bool done = SpinUntil([] { return !TimerPending(TimerProc::I) && !TimerPending(TimerProc::J); }, 60000);
  Spin(20);  // what the start-up posted (the empty-case notice) is handled
  return done;
}

// Starts the program once for a suite: in the fresh folder DIR (named after
// TAG), with a recording port, the settings from before kept in SAVED.
// False when the start failed.
inline bool StartProgram(const std::string& tag, solvarion::ui::SettingsRecord& saved, std::filesystem::path& dir) {
  App();
  saved = solvarion::ui::Settings;
  Record();
  dir = TempDir(tag);
  // The first start's empty-case notice comes at once and into the recording
  // port: on a loaded machine a delayed one would land in a later test.
  const int delay = solvarion::ui::EmptyCaseWarningDelayMs;
  solvarion::ui::EmptyCaseWarningDelayMs = 0;
  const bool started = solvarion::ui::StartUp((dir / "solvarion").string()) && WaitForStartUp();
  if (started) WaitForRedraw();
  solvarion::ui::EmptyCaseWarningDelayMs = delay;
  return started;
}

// Ends the program of StartProgram; the suites after it start from SAVED.
inline void StopProgram(const solvarion::ui::SettingsRecord& saved) {
  if (solvarion::ui::MainWindow()) solvarion::ui::EXITCOMMAND();
  solvarion::ui::ShutDown();
  solvarion::ui::Settings = saved;
}

}  // namespace apptest
