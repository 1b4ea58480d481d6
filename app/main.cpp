// The desktop program's entry: start-up, the message loop, release.
#include <QApplication>

#include "app/shell/guarded_application.h"
#include "app/shell/message_port.h"
#include "app/shell/shell.h"

int main(int argc, char** argv) {
  solvarion::ui::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("Solvarion");
  // The program ends only through its exit command.
  QApplication::setQuitOnLastWindowClosed(false);
  solvarion::ui::InstallDesktopPorts();
  if (!solvarion::ui::StartUp(QApplication::applicationFilePath().toStdString())) {
    solvarion::ui::ShutDown();
    return 0;
  }
  int code = solvarion::ui::RunMessageLoop();
  solvarion::ui::ShutDown();
  return code;
}
