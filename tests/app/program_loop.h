// Running the program's own message loop in a test, as the program runs it.
#pragma once
#include <QCoreApplication>
#include <QTimer>

#include <functional>

#include "app/window/shell.h"

namespace apptest {

// Runs BODY inside the program's own message loop (RunMessageLoop): the
// Exit BODY gives (or a stop signal it raises) ends that loop as it ends the
// program's, and the process is left ready for the next start. False when
// the program did not end within a minute after BODY.
inline bool RunProgramUntilItEnds(const std::function<void()>& body) {
  bool late = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    late = true;
    QCoreApplication::exit(1);
  });
  QTimer::singleShot(0, qApp, [&] {
    body();
    watchdog.start(60000);
  });
  solvarion::ui::RunMessageLoop();
  return !late;
}

}  // namespace apptest
