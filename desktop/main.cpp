// The desktop program's entry: start-up, the message loop, release.
#include <QApplication>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/window/guarded_application.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "desktop/close_signals.h"
#include "engine/run/stop_signals.h"

namespace {

constexpr const char* Usage =
    "usage: solvarion [CASE]\n"
    "Opens the desktop workbench for reaction kinetics, with CASE (a .slc case\n"
    "file) loaded when given, otherwise the last case or a new one. It needs a\n"
    "display; without one, run a case with the headless runner:\n"
    "  solvarion-run CASE | JOB.slj   (solvarion-run --help tells more)\n"
    "Options:\n"
    "  -h, --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is opened: also without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
  }
  // A closed pipe or a file size limit fails a write (told like a full
  // disk), never ends the program with the user's work.
  solvarion::IgnoreWriteSignals();
  // Made before any number is formatted; it keeps numbers in the "C"
  // convention whatever the user's locale (guarded_application.h).
  solvarion::ui::GuardedApplication app(argc, argv);
  // The arguments as given (the window system's options taken out): a path
  // keeps its bytes, whatever their encoding.
  solvarion::ui::SetCommandLine(std::vector<std::string>(argv, argv + argc));
  QApplication::setApplicationName("Solvarion");
  // The program ends only through its exit command.
  QApplication::setQuitOnLastWindowClosed(false);
  solvarion::ui::InstallDesktopPorts();
  // The program's own path as the file system's bytes (Qt's would turn a
  // folder name that is no UTF-8 into U+FFFD, and the settings beside the
  // program would be looked for in a folder that is not there).
  std::error_code ec;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || program.empty()) program = QFile::encodeName(QApplication::applicationFilePath()).toStdString();
  if (!solvarion::ui::StartUp(program)) {
    solvarion::ui::ShutDown();
    return 0;
  }
  // SIGTERM, SIGHUP and SIGINT close the window as its close box does: the
  // user's edits are offered for saving, never dropped.
  const solvarion::ui::CloseSignals closeSignals;
  int code = solvarion::ui::RunMessageLoop();
  solvarion::ui::ShutDown();
  return code;
}
